#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The rule editor's dialogs: a folder to copy into, an app to open, the Forget question. Modal,
// on the main thread; a cancel gives none (or false). The desktop's are `DialogRuleChoosers`;
// tests answer with a fake.
class RuleChoosers {
public:
    virtual ~RuleChoosers() = default;
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& prompt, const QString& message) = 0;
    // The path of the chosen app's .desktop entry.
    virtual std::optional<QString> chooseApp(QWidget* parent, const QString& prompt, const QString& message) = 0;
    virtual bool confirmForget(QWidget* parent, const QString& title, const QString& message,
                               const QString& cancelTitle, const QString& forgetTitle) = 0;
};

// One installed app as the app chooser lists it.
struct InstalledApp {
    QString path;
    QString name;
    // The entry's Icon=, empty when it names none.
    QString icon;
    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

namespace RuleChoices {

// The graphical apps of the applications folders, the first entry of each desktop-file id
// standing, by name (an entry without a name goes by its file name). Reads files: not on the
// main thread.
QList<InstalledApp> installedApps(const QStringList& folders);
QList<InstalledApp> installedApps();

// The user's shortcuts folder: $XDG_CONFIG_HOME/com.qorvel72.dockhaven/shortcuts, with
// ~/.config when XDG_CONFIG_HOME is unset or not absolute; empty when neither is usable.
QString shortcutsFolder();
// Whether a name can name a file in that folder: not empty, no "/" or NUL, not "." or "..",
// not beginning with "-".
bool usableShortcutName(const QString& name);
// The names of the regular executable files in the folder with a usable name, sorted. Reads
// files: not on the main thread.
QStringList shortcutNames(const QString& folder);

} // namespace RuleChoices

// The desktop's dialogs: Qt's folder dialog (it can make folders), a list of the installed apps
// with their names and icons, and a message box whose Forget button is the destructive one.
class DialogRuleChoosers final : public RuleChoosers {
public:
    std::optional<QString> chooseFolder(QWidget* parent, const QString& prompt, const QString& message) override;
    std::optional<QString> chooseApp(QWidget* parent, const QString& prompt, const QString& message) override;
    bool confirmForget(QWidget* parent, const QString& title, const QString& message, const QString& cancelTitle,
                       const QString& forgetTitle) override;
};
