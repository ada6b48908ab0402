#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test program runs inside a QCoreApplication, so D-Bus calls, child processes and
// queued signals behave as they do in the program.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
