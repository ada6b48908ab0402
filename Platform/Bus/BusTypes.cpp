#include "Platform/Bus/BusTypes.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

namespace Platform::BusTypes {

namespace {

bool registerAll() {
    // The types a connection's thread makes values of as messages arrive...
    qRegisterMetaType<QDBusMessage>();
    qRegisterMetaType<QDBusError>();
    qRegisterMetaType<QDBusArgument>();
    qRegisterMetaType<QDBusVariant>();
    qRegisterMetaType<QDBusObjectPath>();
    qRegisterMetaType<QDBusSignature>();
    qRegisterMetaType<QDBusUnixFileDescriptor>();
    // ...and the lists of them, which Qt registers the first time it is asked for the signature
    // of one of its own types.
    QDBusMetaType::typeToSignature(QMetaType::fromType<QDBusVariant>());
    return true;
}

} // namespace

void registerEarly() {
    // Once per process; the system bus's accessor calls this on every use.
    [[maybe_unused]] static const bool registered = registerAll();
}

} // namespace Platform::BusTypes
