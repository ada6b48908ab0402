#include "tests/support/desktop/VirtualDesktop.h"

#include <QApplication>

#include <gtest/gtest.h>

// The tests under tests/desktop/ run in a QApplication on a virtual desktop of their own (Xvfb,
// a session bus, openbox and trayer as the tray), started before the application so that Qt
// connects to it. Where the desktop cannot run, the application is made offscreen and the
// tests skip through VirtualDesktop::sharedMissing().
int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    }
    std::unique_ptr<VirtualDesktop> desktop;
    if (!listing) {
        const VirtualDesktop::Options options{.tray = true};
        QString reason;
        if (const std::optional<QString> missing = VirtualDesktop::missing(options)) {
            reason = *missing;
        } else if (!(desktop = VirtualDesktop::start(options, &reason))) {
            reason = QStringLiteral("the virtual desktop did not start: ") + reason;
        }
        if (desktop) {
            desktop->applyToThisProcess();
        }
        VirtualDesktop::setShared(desktop.get(), reason);
    }
    if (!desktop) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    VirtualDesktop::setShared(nullptr, QStringLiteral("the virtual desktop has ended"));
    return result;
}
