#pragma once

#include <QString>

#include <optional>

#include <gtest/gtest.h>

// What the system tests need of the machine. Each check gives none when the facility is there,
// else the reason a test cannot run.
namespace SystemFacilities {

// The test account (or root, but not for want of the account), /dev/loop-control, and udisks2
// answering on the system bus.
std::optional<QString> loopDrivesMissing();

// Root started this system test without the test account to run it as (there was none).
std::optional<QString> launchedWithoutAccount();

// This process runs as the test account that scripts/test-services makes.
std::optional<QString> testAccountMissing();

// DOCKHAVEN_REQUIRE_SYSTEM=1: a missing facility fails the test instead of skipping it.
bool required();

} // namespace SystemFacilities

// Skips the test with the reason when a facility is missing, or fails it when the machine is
// required to have every facility.
#define DOCKHAVEN_REQUIRE_FACILITY(missingReason)                                                        \
    do {                                                                                                 \
        const std::optional<QString> dockhavenMissing_ = (missingReason);                                \
        if (dockhavenMissing_) {                                                                         \
            if (SystemFacilities::required()) {                                                          \
                FAIL() << "required system facility missing: " << dockhavenMissing_->toStdString();      \
            }                                                                                            \
            GTEST_SKIP() << dockhavenMissing_->toStdString();                                            \
        }                                                                                                \
    } while (false)
