#include "Platform/Bus/BusTypes.h"

#include <QMetaType>

#include <gtest/gtest.h>

// Each test runs in a process of its own, so nothing here has opened a bus connection yet.
TEST(BusTypes, registersQtsDBusTypesBeforeAnyConnection) {
    const char* names[] = {"QDBusMessage", "QDBusError", "QDBusArgument", "QDBusVariant", "QDBusObjectPath",
                           "QDBusSignature", "QDBusUnixFileDescriptor", "QList<QDBusObjectPath>",
                           "QList<QDBusSignature>", "QList<QDBusUnixFileDescriptor>"};
    for (const char* name : names) {
        ASSERT_FALSE(QMetaType::fromName(name).isValid()) << name << " was registered before the test";
    }
    Platform::BusTypes::registerEarly();
    Platform::BusTypes::registerEarly();
    for (const char* name : names) {
        EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
    }
}
