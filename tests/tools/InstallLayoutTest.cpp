/*
 * Installs the build once with cmake and checks the resulting tree: where the files land, and
 * whether the desktop entry and the D-Bus service name the installed program correctly. The
 * suite's set-up runs the install and keeps its result and log in static members, which the tests
 * then only read. The prefix holds characters special to both file formats, so a missing escape
 * shows up as a wrong path.
 */
#include "Platform/Desktop/DesktopEntry.h"

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::DesktopEntry;

namespace {

// `cmake --install` of this build into a temporary prefix whose path needs quoting.
class InstallLayoutTest : public ::testing::Test {
protected:
    // Runs once for all tests of the suite. A failure is only noted here; SetUp turns it into a
    // failure of each test.
    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir;
        // The space calls for quotes, the dollar sign for a backslash, and the percent sign for
        // doubling in a desktop entry's Exec.
        s_prefix = s_folder->filePath(QStringLiteral("pre fix $x 100%"));
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        // The arguments go as a list with no shell between, so the prefix arrives whole despite
        // its space and dollar sign.
        install.start(QStringLiteral(DOCKHAVEN_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(DOCKHAVEN_BINARY_DIR), QStringLiteral("--prefix"), s_prefix});
        // The exit status and code mean something only once the process has finished, hence the
        // order.
        s_installed = install.waitForFinished(120000) && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
        s_log = QString::fromUtf8(install.readAll());
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the installed tree from the disk.
        delete s_folder;
        s_folder = nullptr;
    }
    // A fatal failure here keeps the test body from running, so a broken install shows cmake's log
    // and not a list of missing files.
    void SetUp() override { ASSERT_TRUE(s_installed) << s_log.toStdString(); }
    static QString installed(const QString& path) { return s_prefix + u'/' + path; }

    static inline QTemporaryDir* s_folder = nullptr;
    static inline QString s_prefix;
    static inline bool s_installed = false;
    static inline QString s_log;
};

TEST_F(InstallLayoutTest, everyFileLandsInItsXdgPlace) {
    const QStringList files{
        QStringLiteral("bin/dockhaven-shortcuts"),
        QStringLiteral("share/applications/com.qorvel72.dockhaven.desktop"),
        QStringLiteral("share/dbus-1/services/com.qorvel72.dockhaven.service"),
        QStringLiteral("share/icons/hicolor/scalable/apps/com.qorvel72.dockhaven.svg"),
        QStringLiteral("share/icons/hicolor/symbolic/apps/com.qorvel72.dockhaven-symbolic.svg"),
        QStringLiteral("share/nemo/actions/dockhaven-whats-using.nemo_action"),
        QStringLiteral("share/kio/servicemenus/dockhaven-whats-using.desktop"),
    };
    for (const QString& file : files) {
        EXPECT_TRUE(QFileInfo(installed(file)).isFile()) << file.toStdString();
    }
#ifdef DOCKHAVEN_HAS_PROGRAM
    // Checked only in a build that includes the main program; the files above are expected either
    // way.
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/dockhaven"))).isExecutable());
#endif
}

TEST_F(InstallLayoutTest, theDesktopEntryIsValidAndStartsTheInstalledProgram) {
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        // Skips the whole test, the reading of Exec below included.
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    }
    const QString entryPath = installed(QStringLiteral("share/applications/com.qorvel72.dockhaven.desktop"));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {entryPath});
    ASSERT_TRUE(validate.waitForFinished(30000));
    const QString output = QString::fromUtf8(validate.readAll());
    EXPECT_EQ(validate.exitCode(), 0) << output.toStdString();
    // The validator can print warnings or hints and still exit with 0, so silence is the stricter
    // check.
    EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();

    const std::optional<DesktopEntry> entry = DesktopEntry::read(entryPath);
    ASSERT_TRUE(entry);
    const QString program = installed(QStringLiteral("bin/dockhaven"));
    // A list of one shows that the path was not split at its spaces and that its escapes were
    // undone.
    EXPECT_EQ(DesktopEntry::splitExec(*entry->string(QStringLiteral("Exec"))), QStringList{program});
    EXPECT_EQ(entry->list(QStringLiteral("MimeType")), QStringList{QStringLiteral("x-scheme-handler/dockhaven")});
    // An action has a group of its own, with its own Name and Exec, so the group is passed along
    // with the key.
    const QString action = QStringLiteral("Desktop Action eject-all");
    EXPECT_EQ(entry->string(QStringLiteral("Name"), action), QStringLiteral("Eject All Drives"));
    EXPECT_EQ(DesktopEntry::splitExec(*entry->string(QStringLiteral("Exec"), action)),
              (QStringList{program, QStringLiteral("eject-all")}));
}

TEST_F(InstallLayoutTest, theBusStartsTheInstalledProgram) {
    QFile service(installed(QStringLiteral("share/dbus-1/services/com.qorvel72.dockhaven.service")));
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    // The literal puts two backslashes before each dollar sign, so "$x" is written as "\\$x":
    // reading the file's value takes one away, and splitting the command line takes the other. The
    // percent sign stays single, as it has no special meaning here.
    EXPECT_EQ(QString::fromUtf8(service.readAll()),
              QStringLiteral("[D-BUS Service]\nName=com.qorvel72.dockhaven\nExec=\"") +
                  installed(QStringLiteral("bin/dockhaven")).replace(u'$', QStringLiteral("\\\\$")) + QStringLiteral("\"\n"));
}

} // namespace
