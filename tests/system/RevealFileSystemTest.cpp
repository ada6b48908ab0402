/*
 * Checks that revealing a file arrives at the session bus's file manager as a single D-Bus call
 * carrying the file's encoded address. The test starts a private desktop, puts a recording object
 * on its bus under the file manager's name, then hands that desktop's bus to the desktop actions
 * and compares what was recorded.
 */
#include "Platform/Desktop/DesktopActions.h"

#include "tests/support/TestFiles.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDBusConnection>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file manager on the private session bus that only notes what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry per call, so the final comparison also shows how many calls had come in.
    QList<QStringList> shown;
    QStringList startupIds;

public Q_SLOTS:
    // D-Bus finds this slot by its name and argument types, so neither can change without the call
    // going unanswered.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        shown.append(uris);
        startupIds.append(startupId);
    }
};

} // namespace

TEST(RevealFile, asksTheFileManagerOnTheSessionBusToShowTheFileByItsAddress) {
    const VirtualDesktop::Options options{.windowManager = false};
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
    QString error;
    const std::unique_ptr<VirtualDesktop> desktop = VirtualDesktop::start(options, &error);
    ASSERT_TRUE(desktop) << error.toStdString();

    FakeFileManager fileManager;
    QDBusConnection service = QDBusConnection::connectToBus(desktop->sessionBusAddress(), QStringLiteral("file-manager"));
    // The object goes up before the name is claimed, so a caller that sees the name also finds the
    // object.
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    QTemporaryDir dir;
    // The space and the é need percent encoding: they must arrive as %20 and, from the two UTF-8
    // bytes, %C3%A9.
    const QString file = dir.path() + QStringLiteral("/a b/\u00e9.txt");
    TestFiles::writeAll(file, "x");
    Platform::LinuxDesktopActions actions(desktop->sessionBus());
    // A missing file must be refused without a call; one sent anyway would add a second entry to
    // the list compared below.
    EXPECT_FALSE(actions.revealFile(dir.path() + QStringLiteral("/a b/gone.txt")));
    EXPECT_TRUE(actions.revealFile(file));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown, QList<QStringList>{QStringList{QStringLiteral("file://") + dir.path() + QStringLiteral("/a%20b/%C3%A9.txt")}});
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}

#include "RevealFileSystemTest.moc"
