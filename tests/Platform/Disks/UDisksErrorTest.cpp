/*
 * Feeds D-Bus error names to UDisksDiskActions::dissenterFor and checks the disk status each one
 * becomes. Several names share a status: the three authorization errors read as notPrivileged, and
 * an absent service and a missing reply both read as noResources. NotMounted is the exception that
 * must give no dissenter.
 */
#include "Platform/Disks/UDisksDiskActions.h"
#include "tests/support/QtPrinters.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

using Platform::DiskStatus::busy;
using Platform::DiskStatus::error;
using Platform::DiskStatus::noResources;
using Platform::DiskStatus::notFound;
using Platform::DiskStatus::notPrivileged;

TEST(UDisksErrors, readAsDiskStatuses) {
    struct Case {
        const char* name;
        // Holds nullopt where the error must not count as a refusal at all.
        std::optional<std::int32_t> status;
        bool keepsMessage;
    };
    const Case cases[] = {
        {"org.freedesktop.UDisks2.Error.DeviceBusy", busy, true},
        {"org.freedesktop.UDisks2.Error.NotAuthorized", notPrivileged, true},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", notPrivileged, true},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", notPrivileged, true},
        {"org.freedesktop.UDisks2.Error.NotMounted", std::nullopt, false},
        {"org.freedesktop.DBus.Error.UnknownObject", notFound, true},
        {"org.freedesktop.DBus.Error.UnknownMethod", notFound, true},
        {"org.freedesktop.DBus.Error.ServiceUnknown", noResources, true},
        {"org.freedesktop.DBus.Error.NoReply", noResources, true},
        {"org.freedesktop.UDisks2.Error.Failed", error, true},
        {"org.freedesktop.UDisks2.Error.Cancelled", error, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDBusError dbusError(QDBusMessage::createError(QString::fromLatin1(c.name), QStringLiteral("the text")));
        const std::optional<Platform::Dissenter> dissenter = Platform::UDisksDiskActions::dissenterFor(dbusError);
        // Asserted rather than expected, since the lines below dereference the status as soon as
        // there is a dissenter.
        ASSERT_EQ(dissenter.has_value(), c.status.has_value());
        if (dissenter) {
            EXPECT_EQ(dissenter->status, *c.status);
            // No process is named, even for DeviceBusy; the error's text is passed on unchanged.
            EXPECT_FALSE(dissenter->pid);
            EXPECT_EQ(dissenter->message, QStringLiteral("the text"));
        }
    }
}
