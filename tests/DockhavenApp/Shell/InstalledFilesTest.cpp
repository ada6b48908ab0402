#include "DockhavenApp/Shell/InstalledFiles.h"

#include "DockhavenApp/Shell/FileManagerActions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The user-level copies a start of the program keeps, beside an installed copy in a system
// data folder.
namespace {

const QString installedProgram = QStringLiteral("/usr/bin/dockhaven");
const QString entry = QStringLiteral("applications/com.qorvel72.dockhaven.desktop");
const QString service = QStringLiteral("dbus-1/services/com.qorvel72.dockhaven.service");
const QString nemo = QStringLiteral("nemo/actions/dockhaven-whats-using.nemo_action");
const QString dolphin = QStringLiteral("kio/servicemenus/dockhaven-whats-using.desktop");
const QString nautilus = QStringLiteral("nautilus/scripts/What’s Using This?");

class InstalledFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_user = m_folder.filePath(QStringLiteral("home/.local/share"));
        m_system = m_folder.filePath(QStringLiteral("usr/share"));
        // A build copy of the program lies in a folder of its own, which may go away.
        m_build = m_folder.filePath(QStringLiteral("work/build/bin/dockhaven"));
    }

    void installSystemCopy() {
        ASSERT_EQ(InstalledFiles::install(m_system, installedProgram, false), std::nullopt);
    }

    InstalledFiles::UserOutcome start(const QString& program) {
        return InstalledFiles::installForUser(
            m_user, {m_folder.filePath(QStringLiteral("nowhere")), m_system}, program);
    }

    QString user(const QString& path) const { return m_user + u'/' + path; }
    QStringList users(const QStringList& paths) const {
        QStringList full;
        for (const QString& path : paths) {
            full.append(user(path));
        }
        return full;
    }
    bool userHas(const QString& path) const { return QFileInfo::exists(user(path)); }

    QTemporaryDir m_folder;
    QString m_user;
    QString m_system;
    QString m_build;
};

TEST_F(InstalledFilesTest, withoutAnInstalledCopyAStartWritesEveryFileOnceNamingItself) {
    InstalledFiles::UserOutcome first = start(m_build);
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.join(u'\n').toStdString();
    EXPECT_EQ(first.written, users({entry, service, nautilus, nemo, dolphin}));
    // The Exec lines quote the program's path.
    const QByteArray program = QFile::encodeName(m_build);
    const QByteArray exec = "Exec=\"" + program + "\"";
    const QByteArray entryText = TestFiles::readAll(user(entry));
    EXPECT_TRUE(entryText.startsWith("[Desktop Entry]\nType=Application\nName=Dockhaven\n"))
        << entryText.toStdString();
    EXPECT_TRUE(entryText.contains("\n" + exec + " %u\n")) << entryText.toStdString();
    EXPECT_TRUE(entryText.contains("\n" + exec + " eject-all\n")) << entryText.toStdString();
    EXPECT_EQ(TestFiles::readAll(user(service)),
              "[D-BUS Service]\nName=com.qorvel72.dockhaven\n" + exec + "\n");
    EXPECT_EQ(TestFiles::readAll(user(nautilus)),
              "#!/bin/sh\n# Dockhaven: what holds the selected files or folders.\nexec '" + program +
                  "' whats-using -- \"$@\"\n");
    EXPECT_TRUE(QFileInfo(user(nautilus)).isExecutable());
    const InstalledFiles::UserOutcome again = start(m_build);
    EXPECT_TRUE(again.written.isEmpty());
    EXPECT_TRUE(again.removed.isEmpty());
}

// The installed copy runs, then a build copy, then the installed one again: neither leaves a
// user-level entry, bus file or action in front of the installed ones; only the Nautilus
// script, which Nautilus reads from the user's folder alone, is the user's.
TEST_F(InstalledFilesTest,
       anInstalledCopyAndABuildCopyRunOneAfterTheOtherAndNothingShadowsTheInstalledFiles) {
    installSystemCopy();
    for (const QString& program : {installedProgram, m_build, installedProgram}) {
        SCOPED_TRACE(program.toStdString());
        const InstalledFiles::UserOutcome outcome = start(program);
        EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join(u'\n').toStdString();
        for (const QString& path : {entry, service, nemo, dolphin}) {
            EXPECT_FALSE(userHas(path)) << path.toStdString();
        }
        EXPECT_EQ(TestFiles::readAll(user(nautilus)), FileManagerActions::nautilusScript(program));
    }
}

// A build copy ran before the program was installed: its copies, whichever program they name,
// would now stand in front of the installed files, and go. A copy the user wrote stays.
TEST_F(InstalledFilesTest, copiesOfOursGoOnceAnInstalledCopyIsThereAndTheUsersOwnStay) {
    ASSERT_EQ(start(m_build).written.size(), 5);
    const QString gone = m_folder.filePath(QStringLiteral("deleted build/bin/dockhaven"));
    TestFiles::writeAll(user(service), InstalledFiles::busService(gone));
    const QByteArray handMade = InstalledFiles::desktopEntry(m_build) + "NoDisplay=true\n";
    TestFiles::writeAll(user(entry), handMade);
    installSystemCopy();

    const InstalledFiles::UserOutcome outcome = start(installedProgram);
    EXPECT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join(u'\n').toStdString();
    EXPECT_EQ(outcome.removed, users({service, nemo, dolphin}));
    EXPECT_EQ(TestFiles::readAll(user(entry)), handMade);
    EXPECT_EQ(TestFiles::readAll(user(nautilus)), FileManagerActions::nautilusScript(installedProgram));
}

// After an uninstall the user-level copies that name the removed program are replaced by
// copies naming the program that runs now.
TEST_F(InstalledFilesTest, copiesNamingAProgramThatIsGoneAreReplaced) {
    const QString removed = QStringLiteral("/opt/dockhaven's old/bin/dockhaven");
    ASSERT_EQ(start(removed).written.size(), 5);
    const InstalledFiles::UserOutcome outcome = start(m_build);
    EXPECT_EQ(outcome.written.size(), 5);
    EXPECT_EQ(TestFiles::readAll(user(entry)), InstalledFiles::desktopEntry(m_build));
    EXPECT_EQ(TestFiles::readAll(user(service)), InstalledFiles::busService(m_build));
    EXPECT_EQ(TestFiles::readAll(user(dolphin)), FileManagerActions::dolphinServiceMenu(m_build));
}

TEST(InstalledFilesFolders, theSystemDataFoldersAreXdgDataDirsElseTheStandardOnes) {
    struct Case {
        const char* value;
        QStringList folders;
    };
    const QList<Case> cases{
        {"/a/share:/b/share", {QStringLiteral("/a/share"), QStringLiteral("/b/share")}},
        {"relative:/b::", {QStringLiteral("/b")}},
        {"", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment folders("XDG_DATA_DIRS", c.value);
        EXPECT_EQ(InstalledFiles::systemDataFolders(), c.folders) << c.value;
    }
}

} // namespace
