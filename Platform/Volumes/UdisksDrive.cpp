/*
 * Asks the udisks2 daemon over the system bus for the drive behind a block device. The kernel name
 * becomes an object path, the block object there names its drive object, and that object's
 * properties are read in one call. Both calls block with a timeout, and a failure at either step
 * ends in none.
 */
#include "Platform/Volumes/UdisksDrive.h"

#include "Platform/Bus/SystemBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QVariantMap>

namespace Platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
// A listing must not hang on a stuck daemon; udisks2 answers property reads at once.
constexpr int callTimeoutMs = 3000;

std::optional<QVariant> property(const QString& path, const QString& interface, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = SystemBus::connection().call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    // Properties.Get wraps its answer in a D-Bus variant, so the value has to be unwrapped once
    // more.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

std::optional<QVariantMap> allProperties(const QString& path, const QString& interface) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("GetAll"));
    call << interface;
    const QDBusMessage reply = SystemBus::connection().call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    QVariantMap map;
    // A map of variants arrives still marshalled as a QDBusArgument and must be streamed out into
    // the QVariantMap.
    reply.arguments().constFirst().value<QDBusArgument>() >> map;
    return map;
}

} // namespace

// Letters, digits and underscores stay, so nvme0n1 is unchanged; any other byte becomes an
// underscore and two lowercase hex digits. It works on encoded bytes, so a non-ASCII character
// gives one escape per byte.
QString UdisksDrive::objectPathElement(const QString& kernelName) {
    QString element;
    for (const char c : QFile::encodeName(kernelName)) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (plain) {
            element.append(QLatin1Char(c));
        } else {
            // Without the unsigned cast a byte such as 0xc3 could be a negative char and would not
            // print as c3.
            element.append(QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')));
        }
    }
    return element;
}

// Makes up to two blocking calls in a row, so a stuck daemon can hold the caller for twice
// callTimeoutMs, six seconds, at worst.
std::optional<UdisksDrive> UdisksDrive::ofBlockDevice(const QString& kernelName) {
    if (kernelName.isEmpty() || !SystemBus::connection().isConnected()) {
        return std::nullopt;
    }
    const QString blockPath = QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + objectPathElement(kernelName);
    const auto drivePath = property(blockPath, QStringLiteral("org.freedesktop.UDisks2.Block"), QStringLiteral("Drive"));
    if (!drivePath) {
        return std::nullopt;
    }
    const QString path = drivePath->value<QDBusObjectPath>().path();
    // D-Bus has no null object path; udisks2 gives "/" for a block device without a drive. A reply
    // of another type converts to an empty path and ends here too.
    if (path.isEmpty() || path == QLatin1String("/")) {
        return std::nullopt;
    }
    const auto values = allProperties(path, QStringLiteral("org.freedesktop.UDisks2.Drive"));
    if (!values) {
        return std::nullopt;
    }
    UdisksDrive drive;
    // A property missing from the reply reads as false or as an empty string and does not fail the
    // whole look-up.
    drive.removable = values->value(QStringLiteral("Removable")).toBool();
    drive.mediaRemovable = values->value(QStringLiteral("MediaRemovable")).toBool();
    drive.ejectable = values->value(QStringLiteral("Ejectable")).toBool();
    drive.connectionBus = values->value(QStringLiteral("ConnectionBus")).toString();
    drive.id = values->value(QStringLiteral("Id")).toString();
    drive.serial = values->value(QStringLiteral("Serial")).toString();
    return drive;
}

} // namespace Platform
