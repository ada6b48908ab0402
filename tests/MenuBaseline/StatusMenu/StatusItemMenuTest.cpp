/*
 * Checks which entries a StatusItemMenu gives, in what order and with what titles, keys and check
 * mark, and how a key text becomes a QKeySequence. The tests build menus whose callbacks do
 * nothing, call entries() with a flag for the standard settings item and a language code, and
 * compare the answer with a list put together here. In the table test both lists pass through
 * describe(), so a mismatch shows up as readable lines. The remaining tests read the entries or
 * the stored actions directly.
 */
#include "MenuBaseline/StatusMenu/StatusItemMenu.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using Command = StatusItemMenu::Command;
using Entry = StatusItemMenu::Entry;
using Kind = StatusItemMenu::Command::Kind;

namespace {

// Builds one expected entry. Left-out arguments mean an empty key and no check mark, so an entry
// that does have either must say so in its row.
Entry item(Command command, QString title, QString key = {}, bool checked = false) {
    return {command, std::move(title), std::move(key), checked};
}
// For commands that need no index. An action goes through the other overload with
// Command::action(i), because its index is part of what gets compared.
Entry item(Kind kind, QString title, QString key = {}, bool checked = false) {
    return item(Command::of(kind), std::move(title), std::move(key), checked);
}
const Entry separator = Entry::separator();

// The callback is empty because the tests look only at entries and stored fields and run no
// action.
StatusItemMenu::Action action(const QString& title, const QString& key = {}) {
    return {title, key, [] {}};
}

// The menu this program installs: direct, one action, Settings, updates, About, Help and Launch at
// Login, no quit callback.
StatusItemMenu programMenu(bool launchAtLogin) {
    // The state getter copies launchAtLogin. A reference would dangle, because the menu keeps the
    // getter after this function has returned.
    return StatusItemMenu("Dockhaven", StatusItemMenu::Flavour::direct, {}, {action("Eject All", "e")},
                          StatusItemMenu::SettingsRun{[] {}}, [] {}, {},
                          MenuHelp("Dockhaven", std::nullopt, [] {}),
                          StatusItemMenu::LaunchAtLogin{[launchAtLogin] { return launchAtLogin; }, [](bool) {}},
                          {});
}

// Writes one line per entry: kind, index, quoted title, key in brackets, then " checked" if set.
// The Eject All entry ends in: 0 "Eject All" [e]. Comparing these strings makes order, separators
// and every printed field count at once.
std::string describe(const QList<Entry>& entries) {
    std::string text;
    for (const Entry& entry : entries) {
        // A separator has no command, so it must be handled before the lines below dereference
        // one.
        if (!entry.command) {
            text += "---\n";
            continue;
        }
        // The index is printed for every kind, not just for actions, so an entry with the right
        // title but a wrong index still fails.
        text += toString(entry.command->kind).toStdString() + " " + std::to_string(entry.command->index) + " \""
                + entry.title.toStdString() + "\" [" + entry.keyEquivalent.toStdString() + "]"
                + (entry.checked ? " checked" : "") + "\n";
    }
    return text;
}

} // namespace

// Each row asks one menu for its entries with its own settings flag and language. Sections that
// end up empty take their separator with them, so an expected list never holds two separators in a
// row.
TEST(StatusItemMenuTest, theEntriesOfEachShapeOfMenu) {
    struct Case {
        const char* what;
        StatusItemMenu menu;
        bool standardSettingsExists;
        QString language;
        QList<Entry> expected;
    };
    StatusItemMenu four;
    four.appName = "Tideway";
    four.actions = {action("One", "1"), action("Two"), action("Three"), action("Four")};

    // An update callback is passed on purpose: the appStore flavour must leave the entry out all
    // the same. With SettingsNone the middle section is then empty, and a single separator stands
    // between Open and About.
    StatusItemMenu appStore("Tideway", StatusItemMenu::Flavour::appStore, {}, {}, StatusItemMenu::SettingsNone{},
                            [] {}, {}, std::nullopt, std::nullopt, {});
    // Has no update callback, so the settings entry is the only thing that can fill the middle
    // section. The same menu serves two rows, which differ only in standardSettingsExists.
    StatusItemMenu standard("Tideway", StatusItemMenu::Flavour::direct, {}, {}, StatusItemMenu::SettingsStandard{},
                            {}, {}, std::nullopt, std::nullopt, {});
    // The help has its own app name and a shortcut. The expected entry takes the name ("Tideway
    // Pro Help") but leaves the key empty.
    StatusItemMenu helpOnly("Tideway", StatusItemMenu::Flavour::direct, {}, {}, StatusItemMenu::SettingsNone{}, {}, {},
                            MenuHelp("Tideway Pro", QKeySequence("Ctrl+?"), [] {}), std::nullopt, {});

    // Action titles come from the caller and are not translated, so "Eject All" stays as it is in
    // the Spanish row. Two rows take their expected list from entries() itself and so only prove
    // that two calls agree: the one with run settings and the one for "fr". Their English texts
    // are pinned down by the rows that spell them out for the same menus.
    const QList<Case> cases = {
        {"this program's menu, Launch at Login off", programMenu(false), false, "en",
         {item(Kind::open, "Open Dockhaven"), item(Command::action(0), "Eject All", "e"), separator,
          item(Kind::settings, "Settings…", ","), item(Kind::checkForUpdates, "Check for Updates…"), separator,
          item(Kind::about, "About Dockhaven"), item(Kind::help, "Dockhaven Help"),
          item(Kind::launchAtLogin, "Launch at Login"), separator, item(Kind::quit, "Quit Dockhaven", "q")}},
        {"this program's menu in Spanish, Launch at Login on", programMenu(true), false, "es",
         {item(Kind::open, "Abrir Dockhaven"), item(Command::action(0), "Eject All", "e"), separator,
          item(Kind::settings, "Ajustes…", ","), item(Kind::checkForUpdates, "Buscar actualizaciones…"), separator,
          item(Kind::about, "Acerca de Dockhaven"), item(Kind::help, "Ayuda de Dockhaven"),
          item(Kind::launchAtLogin, "Abrir al iniciar sesión", {}, true), separator,
          item(Kind::quit, "Salir de Dockhaven", "q")}},
        {"four actions set field by field: all four shown (only the initialiser drops)", four, false, "en",
         {item(Kind::open, "Open Tideway"), item(Command::action(0), "One", "1"), item(Command::action(1), "Two"),
          item(Command::action(2), "Three"), separator, item(Kind::about, "About Tideway"), separator,
          item(Kind::quit, "Quit Tideway", "q")}},
        {"app store with an update callback: no update entry, section 2 dropped", appStore, true, "en",
         {item(Kind::open, "Open Tideway"), separator, item(Kind::about, "About Tideway"), separator,
          item(Kind::quit, "Quit Tideway", "q")}},
        {"standard settings without a Ctrl+, item", standard, false, "en",
         {item(Kind::open, "Open Tideway"), separator, item(Kind::about, "About Tideway"), separator,
          item(Kind::quit, "Quit Tideway", "q")}},
        {"standard settings with a Ctrl+, item", standard, true, "en",
         {item(Kind::open, "Open Tideway"), separator, item(Kind::settings, "Settings…", ","), separator,
          item(Kind::about, "About Tideway"), separator, item(Kind::quit, "Quit Tideway", "q")}},
        {"run settings are shown whatever the menu bar holds", programMenu(false), true, "en",
         programMenu(false).entries(false, "en")},
        {"help titled by its own app name, without its shortcut", helpOnly, false, "en",
         {item(Kind::open, "Open Tideway"), separator, item(Kind::about, "About Tideway"),
          item(Kind::help, "Tideway Pro Help"), separator, item(Kind::quit, "Quit Tideway", "q")}},
        {"an unsupported language reads English", helpOnly, false, "fr",
         helpOnly.entries(false, "en")},
    };
    // A failing row does not stop the loop, and c.what tells which one it was.
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.menu.entries(c.standardSettingsExists, c.language)), describe(c.expected)) << c.what;
    }
}

TEST(StatusItemMenuTest, theInitialiserKeepsTheFirstThreeActions) {
    const StatusItemMenu menu("Tideway", StatusItemMenu::Flavour::direct, {},
                              {action("One"), action("Two"), action("Three"), action("Four"), action("Five")},
                              StatusItemMenu::SettingsNone{}, {}, {}, std::nullopt, std::nullopt, {});
    // Has to stop the test on failure, because the next line reads index 2.
    ASSERT_EQ(menu.actions.size(), 3);
    EXPECT_EQ(menu.actions[2].title, "Three");
    QList<Command> commands;
    for (const Entry& entry : menu.entries(false, "en")) {
        // Separators have no command, so that is tested before the kind is read.
        if (entry.command && entry.command->kind == Kind::action) {
            commands.append(*entry.command);
        }
    }
    // The index in a command is the position in menu.actions, so the three kept actions give 0, 1
    // and 2 in that order.
    EXPECT_EQ(commands, QList<Command>({Command::action(0), Command::action(1), Command::action(2)}));
}

TEST(StatusItemMenuTest, theCheckMarkIsAskedEachTimeTheEntriesAreMade) {
    bool on = false;
    int asked = 0;
    StatusItemMenu menu = programMenu(false);
    // Replaces the getter with one that reads and counts through references. Both variables are
    // declared before the menu and so outlive it.
    menu.launchAtLogin = StatusItemMenu::LaunchAtLogin{[&] {
                                                           ++asked;
                                                           return on;
                                                       },
                                                       [](bool) {}};
    const auto checked = [&] {
        for (const Entry& entry : menu.entries(false, "en")) {
            // An entry without a command does not equal any command, so separators need no test of
            // their own.
            if (entry.command == Command::of(Kind::launchAtLogin)) {
                return entry.checked;
            }
        }
        // A missing entry would also read as unchecked; the EXPECT_TRUE below rules that out.
        return false;
    };
    EXPECT_FALSE(checked());
    on = true;
    EXPECT_TRUE(checked());
    // Two lists were made and the getter ran once for each, so the answer is neither cached nor
    // asked for twice.
    EXPECT_EQ(asked, 2);
}

TEST(StatusItemMenuTest, keyEquivalentsAreControlShortcuts) {
    // A capital adds Shift: "E" gives Ctrl+Shift+E while "q" gives plain Ctrl+Q. Empty text, more
    // than one character and white space give an empty sequence. A letter outside ASCII works too,
    // as "é" shows.
    const QList<std::pair<QString, QKeySequence>> cases = {
        {"q", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {",", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"E", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {"1", QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"", QKeySequence()},
        {"qq", QKeySequence()},
        {" ", QKeySequence()},
        {"\n", QKeySequence()},
        {"é", QKeySequence(Qt::CTRL | Qt::Key_Eacute)},
        {"\t", QKeySequence()},
    };
    for (const auto& [key, sequence] : cases) {
        EXPECT_EQ(keySequenceFor(key), sequence) << key.toStdString();
    }
    // PortableText reads the same on every platform and in every locale, which NativeText does not
    // promise.
    EXPECT_EQ(keySequenceFor("q").toString(QKeySequence::PortableText), "Ctrl+Q");
    EXPECT_EQ(keySequenceFor(",").toString(QKeySequence::PortableText), "Ctrl+,");
}
