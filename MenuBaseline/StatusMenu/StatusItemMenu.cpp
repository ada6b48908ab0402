/*
 * Turns the plain description of a tray icon's menu into the ordered lines to show. entries()
 * gathers them in four sections, drops the empty ones and puts separators between the rest; it
 * builds no widgets. A line other than a separator carries a Command, by which the controller
 * later finds the callback. install() passes the value to the shared controller, and
 * keySequenceFor turns a line's key into a Qt shortcut.
 */
#include "MenuBaseline/StatusMenu/StatusItemMenu.h"

#include "MenuBaseline/StatusMenu/StatusItemMenuController.h"
#include "MenuBaseline/Texts/MacMenuBaseline.h"
#include "Platform/Desktop/LoginItem.h"

StatusItemMenu::StatusItemMenu(QString appName, Flavour flavour, std::function<void()> open, QList<Action> actions,
                               SettingsItem settings, std::function<void()> checkForUpdates,
                               std::function<void()> about, std::optional<MenuHelp> help,
                               std::optional<LaunchAtLogin> launchAtLogin, std::function<void()> quit)
    : appName(std::move(appName)),
      flavour(flavour),
      open(std::move(open)),
      actions(std::move(actions)),
      settings(std::move(settings)),
      checkForUpdates(std::move(checkForUpdates)),
      about(std::move(about)),
      help(std::move(help)),
      launchAtLogin(std::move(launchAtLogin)),
      quit(std::move(quit)) {
    // this-> is needed: the parameter of the same name has been moved from by now.
    if (this->actions.size() > maxActions) {
        this->actions.resize(maxActions);
    }
}

StatusItemMenu::LaunchAtLogin StatusItemMenu::LaunchAtLogin::mainApp() {
    return {[] { return Platform::XdgAutostartLoginItem().isEnabled(); },
            [](bool on) {
                Platform::XdgAutostartLoginItem item;
                // Failures are not reported here: the check mark shows the state that results.
                (void)(on ? item.enable() : item.disable());
            }};
}

QList<StatusItemMenu::Entry> StatusItemMenu::entries(bool standardSettingsExists, const QString& languageCode) const {
    using Kind = Command::Kind;
    const auto translated = [&](const char* key, const QList<Platform::TextArgument>& arguments = {}) {
        return MacMenuBaseline::text(QString::fromUtf8(key), languageCode, arguments);
    };

    QList<QList<Entry>> sections(4);
    sections[0].append({Command::of(Kind::open), translated("Open %@", {appName}), QString(), false});
    // `actions` is a public field and can be filled without the constructor, so the limit is
    // applied here as well: of five actions, those with index 0 to 2 are listed.
    const int kept = std::min<int>(static_cast<int>(actions.size()), maxActions);
    for (int i = 0; i < kept; ++i) {
        sections[0].append({Command::action(i), actions[i].title, actions[i].keyEquivalent, false});
    }

    // Standard is listed only while the menu bar has an item to trigger; Run is listed even when
    // its callback is empty.
    const bool showsSettings = std::holds_alternative<SettingsRun>(settings)
                               || (std::holds_alternative<SettingsStandard>(settings) && standardSettingsExists);
    if (showsSettings) {
        sections[1].append({Command::of(Kind::settings), translated("Settings…"), QStringLiteral(","), false});
    }
    if (flavour == Flavour::direct && checkForUpdates) {
        sections[1].append({Command::of(Kind::checkForUpdates), translated("Check for Updates…"), QString(), false});
    }

    sections[2].append({Command::of(Kind::about), translated("About %@", {appName}), QString(), false});
    if (help) {
        sections[2].append(
            {Command::of(Kind::help), MacMenuBaseline::helpTitle(help->appName, languageCode), QString(), false});
    }
    if (launchAtLogin) {
        const bool on = launchAtLogin->isOn && launchAtLogin->isOn();
        sections[2].append({Command::of(Kind::launchAtLogin), translated("Launch at Login"), QString(), on});
    }

    sections[3].append({Command::of(Kind::quit), translated("Quit %@", {appName}), QStringLiteral("q"), false});

    QList<Entry> entries;
    for (const QList<Entry>& section : sections) {
        if (section.isEmpty()) {
            continue;
        }
        // A separator goes in front of each listed section but the first. With just Open, About
        // and Quit, the second section is empty and the result is Open, separator, About,
        // separator, Quit: five entries.
        if (!entries.isEmpty()) {
            entries.append(Entry::separator());
        }
        entries.append(section);
    }
    return entries;
}

void StatusItemMenu::install() const {
    StatusItemMenuController::shared().install(*this);
}

QKeySequence keySequenceFor(const QString& keyEquivalent) {
    if (keyEquivalent.size() != 1) {
        return {};
    }
    const QChar key = keyEquivalent.at(0);
    // size() counts UTF-16 units, so a character that needs a surrogate pair has size 2 and is
    // refused above; a lone half is refused here.
    if (!key.isPrint() || key.isSpace() || key.isSurrogate()) {
        return {};
    }
    const int modifiers = key.isUpper() ? (Qt::CTRL | Qt::SHIFT) : Qt::CTRL;
    // Qt's key codes for letters are those of the capitals, so "q" is raised to "Q" (0x51) and
    // gets Ctrl alone, while "Q" adds Shift.
    return QKeySequence(modifiers | key.toUpper().unicode());
}

QString toString(StatusItemMenu::Command::Kind kind) {
    using Kind = StatusItemMenu::Command::Kind;
    switch (kind) {
    case Kind::action: return QStringLiteral("action");
    case Kind::open: return QStringLiteral("open");
    case Kind::settings: return QStringLiteral("settings");
    case Kind::checkForUpdates: return QStringLiteral("checkForUpdates");
    case Kind::about: return QStringLiteral("about");
    case Kind::help: return QStringLiteral("help");
    case Kind::launchAtLogin: return QStringLiteral("launchAtLogin");
    case Kind::quit: return QStringLiteral("quit");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString toString(StatusItemMenu::Flavour flavour) {
    return flavour == StatusItemMenu::Flavour::appStore ? QStringLiteral("appStore") : QStringLiteral("direct");
}
