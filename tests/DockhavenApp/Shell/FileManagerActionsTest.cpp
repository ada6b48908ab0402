#include "DockhavenApp/Shell/FileManagerActions.h"

#include "Platform/Desktop/DesktopEntry.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::DesktopEntry;

namespace {

class FileManagerActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // Points the user's data folder into the temporary one, so userDataFolder() leads there
        // and the real home isn't touched. The folder is checked first because every path below is
        // built on it.
        m_environment.set("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        // A program folder whose name holds what each format must quote.
        const QString programFolder =
            m_folder.filePath(QStringLiteral("My \"Apps\" $HOME `id` 100% back\\slash it's; a&b | c"));
        ASSERT_TRUE(QDir().mkpath(programFolder));
        m_program = programFolder + QStringLiteral("/dock haven");
        m_record = m_folder.filePath(QStringLiteral("arguments"));
        // The stand-in program writes its arguments, one to a line, where the test reads them.
        QFile program(m_program);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        // The quoted "$@" keeps each argument whole, so an argument split or expanded on the way
        // shows up as different lines. The output path comes from the environment, which leaves
        // the argument list free for what is being tested.
        program.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$DOCKHAVEN_TEST_RECORD\"\n");
        program.close();
        // The script starts this file as a program, which needs the execute bit.
        ASSERT_TRUE(QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QString dataHome() const { return m_folder.filePath(QStringLiteral("data")); }

    QTemporaryDir m_folder;
    ScopedEnvironment m_environment;
    QString m_program;
    QString m_record;
};

TEST_F(FileManagerActionsTest, theScriptRunsTheProgramWithTheFilesAfterTheEndOfOptions) {
    // The folder comes from userDataFolder() here, while the script is looked up under dataHome(),
    // so the test also shows that the two agree.
    const FileManagerActions::Outcome outcome = FileManagerActions::install(FileManagerActions::userDataFolder(), m_program);
    ASSERT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join(u' ').toStdString();
    const QString script = dataHome() + QStringLiteral("/nautilus/scripts/What’s Using This?");
    ASSERT_TRUE(QFileInfo(script).isExecutable());

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOCKHAVEN_TEST_RECORD"), m_record);
    run.setProcessEnvironment(environment);
    run.start(script, {QStringLiteral("a b"), QStringLiteral("--eject-all"), QStringLiteral("$(touch x)"),
                       QStringLiteral("new\nline")});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QFile record(m_record);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // Six arguments give seven lines, because the one holding a line break prints as "new" and
    // "line". "--eject-all" comes after "--" and so reaches the program as a file, and "$(touch
    // x)" arrives as text, not run by a shell.
    EXPECT_EQ(QString::fromUtf8(record.readAll()),
              QStringLiteral("whats-using\n--\na b\n--eject-all\n$(touch x)\nnew\nline\n"));
}

TEST_F(FileManagerActionsTest, theExecLinesReadBackAsTheProgramThenWhatsUsingAndTheFiles) {
    FileManagerActions::install(dataHome(), m_program);
    const QString nemo = dataHome() + QStringLiteral("/nemo/actions/dockhaven-whats-using.nemo_action");
    const QString dolphin = dataHome() + QStringLiteral("/kio/servicemenus/dockhaven-whats-using.desktop");
    struct Entry {
        QString path;
        QString group;
    };
    // Both files hold the same kind of keys and differ in the group the action stands in, so one
    // loop can check them.
    for (const Entry& e : {Entry{nemo, QStringLiteral("Nemo Action")}, Entry{dolphin, QStringLiteral("Desktop Action whatsUsing")}}) {
        QFile file(e.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << e.path.toStdString();
        QByteArray text = file.readAll();
        // The reader wants a [Desktop Entry] first; the Nemo file has its own group name.
        if (!text.startsWith("[Desktop Entry]")) {
            // An empty group put in front satisfies the reader and leaves the Nemo group below it
            // unchanged.
            text.prepend("[Desktop Entry]\n");
        }
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(text);
        ASSERT_TRUE(entry) << e.path.toStdString();
        const std::optional<QString> exec = entry->string(QStringLiteral("Exec"), e.group);
        ASSERT_TRUE(exec);
        EXPECT_TRUE(exec->endsWith(QStringLiteral(" whats-using -- %F"))) << exec->toStdString();
        // Splitting must undo the quoting and give back the exact program path. The %F seen at the
        // end of the raw line is absent from the split result, which leaves three items.
        EXPECT_EQ(DesktopEntry::splitExec(*exec), (QStringList{m_program, QStringLiteral("whats-using"), QStringLiteral("--")}));
        // One file carries the name in both languages, and the locale asked for picks between
        // them.
        EXPECT_EQ(entry->localeString(QStringLiteral("Name"), {QStringLiteral("en_US")}, e.group), QStringLiteral("What’s Using This?"));
        EXPECT_EQ(entry->localeString(QStringLiteral("Name"), {QStringLiteral("es_ES")}, e.group), QStringLiteral("¿Qué lo está usando?"));
    }
    // The Dolphin file is expected to have the execute bit and the Nemo file not to, so install()
    // can't treat permissions alike for all its files.
    EXPECT_TRUE(QFileInfo(dolphin).isExecutable());
    EXPECT_FALSE(QFileInfo(nemo).isExecutable());
}

TEST_F(FileManagerActionsTest, installingAgainChangesNothingAndMendsWhatDiffers) {
    // The first install writes the script, the Nemo action and the Dolphin menu; the second finds
    // all three as they should be and writes none.
    EXPECT_EQ(FileManagerActions::install(dataHome(), m_program).written.size(), 3);
    EXPECT_TRUE(FileManagerActions::install(dataHome(), m_program).written.isEmpty());

    const QString nemo = dataHome() + QStringLiteral("/nemo/actions/dockhaven-whats-using.nemo_action");
    QFile::remove(nemo);
    const QString script = dataHome() + QStringLiteral("/nautilus/scripts/What’s Using This?");
    // The script keeps its text and loses only its execute bit, so a comparison of contents alone
    // would miss it. With the Nemo file removed as well, the next install must report exactly
    // these two, script first, and leave the Dolphin file out.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const FileManagerActions::Outcome again = FileManagerActions::install(dataHome(), m_program);
    EXPECT_EQ(again.written, (QStringList{script, nemo}));
    EXPECT_TRUE(QFileInfo(script).isExecutable());

    // A moved program is written into the files.
    EXPECT_EQ(FileManagerActions::install(dataHome(), QStringLiteral("/opt/dockhaven/bin/dockhaven")).written.size(), 3);
    // Without Nautilus (a system-wide install), no script.
    QTemporaryDir share;
    // The last argument leaves out the Nautilus script, so two of the three files are written.
    EXPECT_EQ(FileManagerActions::install(share.path(), m_program, false).written.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(share.filePath(FileManagerActions::nautilusScriptPath())));
}

TEST(FileManagerActionsQuoting, shellQuoting) {
    EXPECT_EQ(FileManagerActions::shellQuoted(QStringLiteral("plain")), QStringLiteral("'plain'"));
    // A single quote can't stand inside single quotes in a shell, so the text is closed, an
    // escaped quote added and the text reopened: 'it' then \' then 's'. An empty string must still
    // give '' or the argument would vanish from the command line.
    EXPECT_EQ(FileManagerActions::shellQuoted(QStringLiteral("it's")), QStringLiteral("'it'\\''s'"));
    EXPECT_EQ(FileManagerActions::shellQuoted(QString()), QStringLiteral("''"));
}

TEST(FileManagerActionsQuoting, anUnwritableFolderIsReported) {
    QTemporaryDir folder;
    // A plain file named "nemo" keeps the folder nemo/actions from being made. That costs one
    // error, and the other two files are still written, so one failure doesn't stop the install.
    QFile blocker(folder.filePath(QStringLiteral("nemo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where a folder should be
    blocker.close();
    const FileManagerActions::Outcome outcome = FileManagerActions::install(folder.path(), QStringLiteral("/usr/bin/dockhaven"));
    EXPECT_EQ(outcome.errors.size(), 1);
    EXPECT_EQ(outcome.written.size(), 2);
}

} // namespace
