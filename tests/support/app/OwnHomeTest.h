#pragma once

#include "tests/support/ScopedEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A test whose program runs over a home of its own (HOME and the XDG folders), so what the app
// stores and reads of its settings stays in the test.
class OwnHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        environment.setHomeFolders(home.path());
    }

    QTemporaryDir home;
    ScopedEnvironment environment;
};
