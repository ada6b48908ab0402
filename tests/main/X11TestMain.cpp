/*
 * Starts a virtual desktop, then runs the tests in a QGuiApplication on it, or offscreen when
 * there is none. main owns the desktop; desktop() and missing() read it through the two file-level
 * variables, which main fills before the tests run.
 */
#include "tests/main/X11TestMain.h"

#include "tests/support/desktop/VirtualDesktop.h"

#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

namespace {
VirtualDesktop* theDesktop = nullptr;
QString theReason;
} // namespace

namespace X11TestMain {
VirtualDesktop* desktop() {
    return theDesktop;
}
std::optional<QString> missing() {
    if (theDesktop) {
        return std::nullopt;
    }
    return theReason;
}
} // namespace X11TestMain

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    }
    std::unique_ptr<VirtualDesktop> desktop;
    theReason = QStringLiteral("the virtual desktop is not started while listing tests");
    if (!listing) {
        const VirtualDesktop::Options options{};
        if (const std::optional<QString> missing = VirtualDesktop::missing(options)) {
            theReason = *missing;
        } else if (!(desktop = VirtualDesktop::start(options, &theReason))) {
            theReason = QStringLiteral("the virtual desktop did not start: ") + theReason;
        }
    }
    // Either branch must come before the QGuiApplication, which reads its platform and display
    // from the environment when constructed.
    if (desktop) {
        desktop->applyToThisProcess();
        theDesktop = desktop.get();
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The inner scope destroys the application first, while the desktop it is connected to still
    // exists.
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    theDesktop = nullptr;
    return result;
}
