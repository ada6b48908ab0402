#include "DockhavenApp/Panel/PanelHost.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

TEST(MenuPanelDesktop, theHostOpensInsideTheScreenAtTheAnchorAndClosesWhenAnotherWindowTakesTheFocus) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::sharedMissing());
    auto* content = new QLabel(QStringLiteral("panel"));
    content->setFixedSize(400, 300);
    PanelHost host(content);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // An anchor at the top right corner, as a tray there gives.
    host.showAt(QRect(available.right() - 10, available.top(), 24, 24));
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return host.isActiveWindow(); }));
    EXPECT_TRUE(available.contains(host.frameGeometry())) << host.frameGeometry().x() << "," << host.frameGeometry().y();

    QLabel other(QStringLiteral("another window"));
    other.show();
    other.activateWindow();
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !host.isVisible(); }));
}
