#include "DockhavenApp/Shell/AppShell.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QList<QSystemTrayIcon*> shownTrayIcons() {
    QList<QSystemTrayIcon*> shown;
    for (QSystemTrayIcon* icon : QCoreApplication::instance()->findChildren<QSystemTrayIcon*>()) {
        if (icon->isVisible()) {
            shown.append(icon);
        }
    }
    return shown;
}

// A start of the program makes its shell before it knows whether it is the one instance; one
// that then hands its links to the running instance and ends must not have put an icon of its
// own into the tray meanwhile.
TEST(AppShellDesktop, theShellShowsNoTrayIconBeforeItsLaunch) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::sharedMissing());
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    QTemporaryDir home;
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    environment.set("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    environment.set("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());

    AppShell shell;
    EXPECT_TRUE(shownTrayIcons().isEmpty());
}

} // namespace
