#include "DockhavenApp/Shell/AppShell.h"
#include "DockhavenApp/Shell/WindowOpener.h"

#include "tests/support/ScopedEnvironment.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The shell over a home of its own, so its stored files and settings stay in the test.
class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        environment.setHomeFolders(home.path());
    }
    QTemporaryDir home;
    ScopedEnvironment environment;
};

TEST_F(AppShellTest, theWindowsItOpenedGoWithIt) {
    auto shell = std::make_unique<AppShell>();
    QList<QPointer<QWidget>> windows;
    for (const char* id : {"main", "settings", "help", "welcome"}) {
        shell->windows().open(QString::fromLatin1(id));
        windows.append(shell->windows().window(QString::fromLatin1(id)));
        ASSERT_TRUE(windows.last()) << id;
    }
    shell.reset();
    for (const QPointer<QWidget>& window : windows) {
        EXPECT_TRUE(window.isNull()) << (window ? window->objectName().toStdString() : std::string());
    }
}

} // namespace
