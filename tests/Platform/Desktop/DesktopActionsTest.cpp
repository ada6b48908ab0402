/*
 * Opens folders, links, files and apps through real child processes and checks which program ran
 * with which arguments. Small shell scripts take the place of the openers: the fixture puts their
 * folder first on PATH, each run adds a line to a record file, and runs() parses that file back.
 * Programs start asynchronously, so a test first calls the action, then waitForRuns(), and only
 * then compares. The last test stands apart and loads an app's icon from its entry.
 */
#include "Platform/Desktop/DesktopActions.h"
#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Desktop/DesktopIcons.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>

#include <gtest/gtest.h>

using Platform::DesktopEntry;
using Platform::LinuxDesktopActions;

namespace {

// Stand-ins for xdg-open and gio on a PATH of their own: each run appends its arguments, NUL
// separated, as one line of the record.
class DesktopActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_record = m_dir.path() + QStringLiteral("/record");
        QDir().mkpath(bin());
        // The scripts' folder comes first so that they win over an installed opener. The system
        // folders stay behind it for whatever else has to be found.
        m_environment.set("PATH", QFile::encodeName(bin()) + ":/usr/bin:/bin");
        // The scripts inherit this variable, which is how they know where to write.
        m_environment.set("DOCKHAVEN_RECORD", QFile::encodeName(m_record));
    }

    QString bin() const { return m_dir.path() + QStringLiteral("/bin"); }

    // The script writes its name, then each argument after a byte of value 1, then a newline, so
    // "gio open X" becomes gio, 1, open, 1, X. Spaces inside an argument survive this. An argument
    // holding a newline or byte 1 would not, since runs() splits at both.
    QString writeRecorder(const QString& path, const QByteArray& name) {
        TestFiles::writeAll(path, "#!/bin/sh\n{ printf '" + name + "'; for a in \"$@\"; do printf '\\001%s' \"$a\"; done; "
                                  "printf '\\n'; } >> \"$DOCKHAVEN_RECORD\"\n");
        // A newly written file isn't executable, and without this bit the script couldn't be
        // started.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // The runs recorded so far, each the program's name and then its arguments.
    QList<QStringList> runs() const {
        QList<QStringList> out;
        for (const QByteArray& line : TestFiles::readAll(m_record).split('\n')) {
            // The newline at the end of the record leaves an empty last piece, and a record that
            // can't be read yet comes back as the marker text. Neither is a run.
            if (!line.isEmpty() && line != "<unreadable>") {
                out.append(QString::fromUtf8(line).split(QChar(1)));
            }
        }
        return out;
    }

    // Started programs run in their own time.
    QList<QStringList> waitForRuns(qsizetype count) const {
        // Waits at most about 5 seconds, 500 rounds of 10 ms, and returns early once enough runs
        // are there. On a timeout it returns what it has, so callers check the size before they
        // use an element.
        for (int i = 0; i < 500 && runs().size() < count; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return runs();
    }

    QTemporaryDir m_dir;
    QString m_record;
    ScopedEnvironment m_environment;
    // A connection name that was never connected gives a closed bus, so no file manager can
    // answer. The object is built before SetUp changes PATH, so the tests rely on PATH being read
    // when an action is called.
    LinuxDesktopActions m_actions{QDBusConnection(QStringLiteral("not connected"))};
};

} // namespace

TEST_F(DesktopActionsTest, opensAFolderAsOneAddressWhateverItsNameHolds) {
    writeRecorder(bin() + QStringLiteral("/xdg-open"), "xdg-open");
    // Holds characters a shell would act on, plus a literal %20. In the address its percent sign
    // must be encoded again, giving %2520, or it would read back as a space.
    const QString folder = m_dir.path() + QStringLiteral("/a b$(touch pwned)\"`id`;'%20é");
    QDir().mkpath(folder);
    EXPECT_FALSE(m_actions.openFolder(m_dir.path() + QStringLiteral("/missing")));
    EXPECT_TRUE(m_actions.openFolder(folder));
    EXPECT_TRUE(m_actions.openLink(QUrl(QStringLiteral("https://example.com/a b?q=1"))));
    const QList<QStringList> seen = waitForRuns(2);
    ASSERT_EQ(seen.size(), 2);
    // The two openers run side by side and may record in either order, hence contains() and no
    // fixed position.
    EXPECT_TRUE(seen.contains(QStringList{"xdg-open", QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)}));
    EXPECT_TRUE(seen.contains(QStringList{"xdg-open", "https://example.com/a%20b?q=1"}));
    // Had a shell run the name, touch would have left its file in the working folder, so both
    // likely places are checked.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/pwned")));
}

TEST_F(DesktopActionsTest, withoutXdgOpenGiosOpenerIsUsed) {
    writeRecorder(bin() + QStringLiteral("/gio"), "gio");
    // Drops the system folders so that an installed xdg-open can't be found. The script still
    // starts, because its first line names /bin/sh by full path.
    m_environment.set("PATH", QFile::encodeName(bin()));
    EXPECT_TRUE(m_actions.openFolder(m_dir.path()));
    const QList<QStringList> seen = waitForRuns(1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first(), (QStringList{"gio", "open", QUrl::fromLocalFile(m_dir.path()).toString(QUrl::FullyEncoded)}));
}

TEST_F(DesktopActionsTest, revealWithoutAFileManagerOnTheBusOpensTheFolderAndAMissingPathNothing) {
    writeRecorder(bin() + QStringLiteral("/xdg-open"), "xdg-open");
    const QString file = m_dir.path() + QStringLiteral("/photos/img 1.jpg");
    TestFiles::writeAll(file, "jpeg");
    EXPECT_FALSE(m_actions.revealFile(m_dir.path() + QStringLiteral("/photos/deleted.jpg")));
    EXPECT_FALSE(m_actions.revealFile(QStringLiteral("relative/img.jpg")));
    EXPECT_TRUE(m_actions.revealFile(file));
    const QList<QStringList> seen = waitForRuns(1);
    ASSERT_EQ(seen.size(), 1);
    // The fallback opens the folder that holds the file and not the file itself, which would start
    // an image viewer. A single run also shows that the two refused calls above started nothing.
    EXPECT_EQ(seen.first(),
              (QStringList{"xdg-open", QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/photos")).toString(QUrl::FullyEncoded)}));
}

TEST_F(DesktopActionsTest, opensAnAppFromItsEntryOrItsExecutable) {
    const QString program = writeRecorder(m_dir.path() + QStringLiteral("/my app"), "app");
    const QString entry = m_dir.path() + QStringLiteral("/app.desktop");
    // Two layers of quoting are needed: one for the space in "my app" on the Exec line, and one
    // for the string escapes of the file format. %U stands for addresses, and as none are passed
    // it vanishes, leaving "one arg" as the sole argument.
    TestFiles::writeAll(entry, "[Desktop Entry]\nType=Application\nName=App\nExec="
                                   + DesktopEntry::escapeString(DesktopEntry::quoteExecArgument(program) +
                                                                QStringLiteral(" \"one arg\" %U"))
                                         .toUtf8()
                                   + "\n");
    EXPECT_TRUE(m_actions.openApp(entry));
    EXPECT_TRUE(m_actions.openApp(program));
    const QList<QStringList> seen = waitForRuns(2);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen.contains(QStringList{"app", "one arg"}));
    EXPECT_TRUE(seen.contains(QStringList{"app"}));
}

TEST_F(DesktopActionsTest, startsNothingForABrokenEntryOrAFileThatIsNoProgram) {
    const QString program = writeRecorder(m_dir.path() + QStringLiteral("/tool"), "tool");
    // Each entry fails for one reason: an unclosed quote around a program that does exist, no
    // Exec, a type that isn't an application, a program that isn't there, and text that is no
    // entry.
    const struct {
        QString name;
        QByteArray text;
    } entries[] = {
        {"open-quote.desktop", "[Desktop Entry]\nType=Application\nExec=\"" + QFile::encodeName(program) + "\n"},
        {"no-exec.desktop", "[Desktop Entry]\nType=Application\nName=x\n"},
        {"link.desktop", "[Desktop Entry]\nType=Link\nURL=file:///\n"},
        {"missing-program.desktop", "[Desktop Entry]\nType=Application\nExec=/nonexistent/program\n"},
        {"garbage.desktop", "this is not an entry\n"},
    };
    for (const auto& e : entries) {
        TestFiles::writeAll(m_dir.path() + QLatin1Char('/') + e.name, e.text);
        EXPECT_FALSE(m_actions.openApp(m_dir.path() + QLatin1Char('/') + e.name)) << e.name.toStdString();
    }
    TestFiles::writeAll(m_dir.path() + QStringLiteral("/notes.txt"), "text");
    EXPECT_FALSE(m_actions.openApp(m_dir.path() + QStringLiteral("/notes.txt")));
    EXPECT_FALSE(m_actions.openApp(m_dir.path() + QStringLiteral("/gone")));
    // A folder usually carries the executable bit too, so that bit alone must not make it a
    // program.
    EXPECT_FALSE(m_actions.openApp(m_dir.path()));
    // Whatever ran would have been recorded by now next to this run.
    EXPECT_TRUE(m_actions.openApp(program));
    EXPECT_EQ(waitForRuns(1), QList<QStringList>{QStringList{"tool"}});
}

TEST(DesktopIcons, anAppsIconIsItsEntrysIconFile) {
    QTemporaryDir dir;
    const QString png = dir.path() + QStringLiteral("/icon.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // Icon is an absolute path here, so the result doesn't depend on the icon themes installed.
    TestFiles::writeAll(dir.path() + QStringLiteral("/a.desktop"),
                        "[Desktop Entry]\nType=Application\nExec=true\nIcon=" + QFile::encodeName(png) + "\n");
    EXPECT_FALSE(Platform::DesktopIcons::forApp(dir.path() + QStringLiteral("/a.desktop")).isNull());
}
