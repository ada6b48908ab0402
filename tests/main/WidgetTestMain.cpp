#include <QApplication>

#include <gtest/gtest.h>

// Widget tests run in a QApplication on the offscreen platform unless the caller chose one
// (the whole-program tests under Xvfb choose xcb), in US English so texts compare as written.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
