/*
 * Starts a D-Bus daemon of its own and checks the signals that LauncherEntryDockTile sends when
 * its badge changes. Two connections to that bus take the parts of application and desktop: the
 * tile sends on one, and the listener records on the other. The listener has to be connected
 * before the first change, as a signal is not kept for later subscribers. Nothing arrives until
 * the event loop runs, so the test makes all changes first and then collects them.
 */
#include "Platform/Session/DockTile.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// A session bus of the test's own.
class PrivateBus {
public:
    PrivateBus() {
        // The daemon stays in the foreground so that QProcess can end it, and prints its address
        // to descriptor 1, where it is read as the first line.
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        // If the daemon doesn't start or stays silent for ten seconds, the address is left empty,
        // which the test checks.
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000)) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// Q_OBJECT in a source file needs the moc include at its end.
class Listener : public QObject {
    Q_OBJECT
public:
    QList<QPair<QString, QVariantMap>> updates;
public slots:
    void update(const QString& app, const QVariantMap& properties) { updates.append({app, properties}); }
};

TEST(LauncherEntryDockTile, PublishesTheBadgeAsALauncherEntryCount) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection sender = QDBusConnection::connectToBus(bus.address(), QStringLiteral("dock-tile-sender"));
    QDBusConnection receiver = QDBusConnection::connectToBus(bus.address(), QStringLiteral("dock-tile-receiver"));
    ASSERT_TRUE(sender.isConnected() && receiver.isConnected());
    Listener listener;
    // Empty service and path match a signal from any sender and object; interface, name and
    // argument types still have to fit.
    ASSERT_TRUE(receiver.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                 QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));

    Platform::LauncherEntryDockTile tile(QStringLiteral("com.qorvel72.dockhaven.desktop"), sender);
    tile.setBadgeLabel(QStringLiteral("1"));
    EXPECT_EQ(tile.badgeLabel(), u"1");
    tile.setBadgeLabel(QStringLiteral("new"));
    tile.setBadgeLabel(std::nullopt);
    EXPECT_FALSE(tile.badgeLabel());

    // Ends early once three updates are in; the ten seconds matter only on failure.
    QDeadlineTimer deadline(10000);
    while (listener.updates.size() < 3 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(listener.updates.size(), 3);
    for (const auto& update : listener.updates) {
        EXPECT_EQ(update.first, u"application://com.qorvel72.dockhaven.desktop");
    }
    EXPECT_EQ(listener.updates[0].second.value(QStringLiteral("count")).toLongLong(), 1);
    EXPECT_EQ(listener.updates[0].second.value(QStringLiteral("count-visible")).toBool(), true);
    // "new" is no number and can't be shown as a count, so the count is hidden, just as it is for
    // the removed label.
    EXPECT_EQ(listener.updates[1].second.value(QStringLiteral("count-visible")).toBool(), false);
    EXPECT_EQ(listener.updates[2].second.value(QStringLiteral("count-visible")).toBool(), false);
    // Qt keeps named connections for the whole process, so both names are released here.
    QDBusConnection::disconnectFromBus(QStringLiteral("dock-tile-sender"));
    QDBusConnection::disconnectFromBus(QStringLiteral("dock-tile-receiver"));
}

} // namespace

#include "DockTileTest.moc"
