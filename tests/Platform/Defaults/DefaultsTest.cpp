/*
 * Checks a key-value store kept in one settings file, by writing through one object and reading
 * through another or by preparing the file's bytes first. Reads come back as an optional, or as a
 * fallback when one is given. Writes report whether the file was saved, and the changed signal
 * follows in either case.
 */
#include "Platform/Defaults/Defaults.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using Platform::Defaults;

namespace {

class DefaultsTest : public ::testing::Test {
protected:
    // The config folder does not exist at first. Tests that skip writeFile therefore rely on the
    // first write to create it.
    QString path() const { return folder.filePath(QStringLiteral("config/defaults.conf")); }
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(folder.filePath(QStringLiteral("config")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir folder;
};

} // namespace

TEST_F(DefaultsTest, valuesSurviveANewObjectAndEveryWriteSaysSo) {
    {
        // The inner scope destroys this object before the next one is made, so the values read
        // below must have come from the file.
        Defaults defaults(path());
        QSignalSpy changed(&defaults, &Defaults::changed);
        EXPECT_TRUE(defaults.setValue(QStringLiteral("hotkeyEnabled"), false));
        EXPECT_TRUE(defaults.setValue(QStringLiteral("mainPage"), QStringLiteral("files")));
        EXPECT_TRUE(defaults.setValue(QStringLiteral("mainPage"), QStringLiteral("files")));
        // The third write repeats the same value and still emits changed: the signal reports
        // writes, not differences.
        ASSERT_EQ(changed.count(), 3);
        EXPECT_EQ(changed.at(2).at(0).toString(), QStringLiteral("mainPage"));
    }
    Defaults again(path());
    EXPECT_EQ(again.boolValue(QStringLiteral("hotkeyEnabled")), std::optional<bool>(false));
    EXPECT_EQ(again.stringValue(QStringLiteral("mainPage")), std::optional<QString>(QStringLiteral("files")));
    EXPECT_EQ(again.boolValue(QStringLiteral("onboarded")), std::nullopt);
    EXPECT_TRUE(again.boolValue(QStringLiteral("onboarded"), true));
}

TEST_F(DefaultsTest, aValueOfAnotherTypeReadsAsAbsent) {
    // The values are read strictly: "true" is a boolean, but "1" and "False" are not, and a
    // serialised variant is not a string. They read as absent and are not converted.
    writeFile("[General]\nhotkeyEnabled=1\nonboarded=true\nshowDiskImages=False\nmainPage=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n");
    Defaults defaults(path());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hotkeyEnabled")), std::nullopt);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("onboarded")), std::optional<bool>(true));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("showDiskImages")), std::nullopt);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("mainPage")), std::nullopt);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("mainPage"), QStringLiteral("drives")), QStringLiteral("drives"));
}

TEST_F(DefaultsTest, anUnparsableFileIsKeptAsideBeforeTheFirstWrite) {
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    const QByteArray garbage("\xff\xfe[General\x00\x01 = = \n[[[\n", 20);
    writeFile(garbage);
    Defaults defaults(path());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("hotkeyEnabled")), std::nullopt);
    EXPECT_TRUE(defaults.setValue(QStringLiteral("hotkeyEnabled"), true));

    // The pattern leaves the end of the name open. Exactly one copy must exist, with the original
    // bytes, while the new value goes to a fresh file at the usual path.
    const QStringList aside = QDir(folder.filePath(QStringLiteral("config")))
                                  .entryList({QStringLiteral("defaults.conf.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(folder.filePath(QStringLiteral("config"))).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    EXPECT_EQ(Defaults(path()).boolValue(QStringLiteral("hotkeyEnabled")), std::optional<bool>(true));
}

TEST_F(DefaultsTest, aFileThatCannotBeWrittenKeepsTheValueForThisRun) {
    // A folder where the file should be makes every write fail, also for root.
    QDir().mkpath(path());
    Defaults defaults(path());
    QSignalSpy changed(&defaults, &Defaults::changed);
    // False means that nothing was saved. The signal is still sent and the value stays readable
    // from memory, so the running program behaves as the user chose.
    EXPECT_FALSE(defaults.setValue(QStringLiteral("onboarded"), true));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("onboarded")), std::optional<bool>(true));
}
