/*
 * Covers the login item, which is an autostart entry in the user's config folder: enable() writes
 * it, disable() removes it and isEnabled() judges what is on disk. The fixture moves the config
 * folder to a temporary one, so the real autostart folder stays untouched. Entries are read back
 * through DesktopEntry, which ties the writer to the parser.
 */
#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Desktop/LoginItem.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::DesktopEntry;
using Platform::XdgAutostartLoginItem;

namespace {

class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        m_environment.set("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    }
    // Spelled out here and compared with the class's own path in the first test. A changed name
    // would leave an already written entry behind, where disable() no longer finds it.
    QString entryPath() const { return m_home.path() + QStringLiteral("/autostart/com.qorvel72.dockhaven.desktop"); }

    QTemporaryDir m_home;
    ScopedEnvironment m_environment;
};

} // namespace

TEST_F(LoginItemTest, enableWritesAnEntryWhoseExecReadsBackAsTheProgramPath) {
    // The path needs both quoting and escaping, and nothing has to exist there. Left unescaped, %c
    // would be dropped as a field code and the space would split the path in two.
    const QString program = m_home.path() + QStringLiteral("/a b%c\"d/dockhaven");
    XdgAutostartLoginItem item(program);
    EXPECT_EQ(XdgAutostartLoginItem::entryPath(), entryPath());
    EXPECT_FALSE(item.isEnabled());

    // No value means success, otherwise the result holds the reason. The autostart folder doesn't
    // exist yet, so enable() has to create it.
    EXPECT_EQ(item.enable(), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    const std::optional<DesktopEntry> entry = DesktopEntry::read(entryPath());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->string(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry->string(QStringLiteral("Name")), QStringLiteral("Dockhaven"));
    // A missing Exec turns into an empty line, which splitExec() refuses, so the comparison fails
    // instead of reading an empty optional.
    EXPECT_EQ(DesktopEntry::splitExec(entry->string(QStringLiteral("Exec")).value_or(QString())), QStringList{program});

    EXPECT_EQ(item.disable(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(entryPath()));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.disable(), std::nullopt); // nothing to remove is no failure
}

TEST_F(LoginItemTest, anEntryTurnedOffOrBrokenIsNotEnabled) {
    XdgAutostartLoginItem item(QStringLiteral("/usr/bin/dockhaven"));
    // Either key can turn the entry off, and with neither present it is on. Exec is just
    // "dockhaven" here and not the item's full path, so an entry needn't name this very program to
    // count.
    const struct {
        QByteArray text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=dockhaven\n", true},
        {"[Desktop Entry]\nExec=dockhaven\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=dockhaven\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=dockhaven\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=dockhaven\nX-GNOME-Autostart-enabled=true\n", true},
        {"not an entry\n", false},
    };
    for (const auto& c : cases) {
        // The same item sees each new text, so the state must be read from disk on each call and
        // not remembered.
        TestFiles::writeAll(entryPath(), c.text);
        EXPECT_EQ(item.isEnabled(), c.enabled) << c.text.toStdString();
    }
}

TEST_F(LoginItemTest, aConfigFolderBelowARegularFileFailsWithAReason) {
    TestFiles::writeAll(m_home.path() + QStringLiteral("/file"), "x");
    // A folder can't be created below a regular file, not even by root, so this fails whatever
    // rights the tests run with.
    m_environment.set("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/file/config")));
    XdgAutostartLoginItem item(QStringLiteral("/usr/bin/dockhaven"));
    const std::optional<QString> error = item.enable();
    ASSERT_TRUE(error);
    // The reason must name the folder concerned, so that a user can tell what stands in the way.
    EXPECT_TRUE(error->contains(QStringLiteral("/file/config/autostart"))) << error->toStdString();
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(LoginItemTest, enableReplacesAnEntryTurnedOff) {
    // enable() may not take an existing file as proof that the work is done: Hidden=true would
    // keep the item off, so the old text has to be replaced.
    TestFiles::writeAll(entryPath(), "[Desktop Entry]\nExec=old\nHidden=true\n");
    XdgAutostartLoginItem item(QStringLiteral("/usr/bin/dockhaven"));
    EXPECT_EQ(item.enable(), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
}
