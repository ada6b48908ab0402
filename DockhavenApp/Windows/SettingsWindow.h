#pragma once

#include "Platform/Desktop/HotkeyRegistering.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class QCheckBox;
class QLabel;
class QTabWidget;
class QToolButton;

namespace Platform {
class Defaults;
}

struct SettingsTabLook {
    QString tag;
    QString title;
    QString symbol;
    friend bool operator==(const SettingsTabLook&, const SettingsTabLook&) = default;
};

// One link of the Automation tab: the link, verbatim, what it does, and its Copy button's name.
struct LinkRowLook {
    QString url;
    QString text;
    QString copyName;
    friend bool operator==(const LinkRowLook&, const LinkRowLook&) = default;
};

// What the settings window shows, as plain values.
struct SettingsLook {
    QString windowTitle;
    QList<SettingsTabLook> tabs;

    QString launchAtLogin;
    QString drivesHeader;
    QString showDiskImages;
    QString showNetworkShares;
    QString drivesFooter;

    QString keyboardHeader;
    // The switch as it reads before the desktop names the key it gave.
    QString hotkey;
    // Under the switch while it is on and the key could not be had.
    QString hotkeyUnavailable;
    QString linksHeader;
    QList<LinkRowLook> links;
    QString linksFooter;
    QString fileManagerHeader;
    QString fileManagerText;
    QString fileManagerNote;

    // The four paragraphs; the first in the primary style.
    QStringList privacy;

    friend bool operator==(const SettingsLook&, const SettingsLook&) = default;
};

namespace SettingsContent {

inline constexpr const char* tabKey = "settingsTab";
inline const QString hotkeyText = QString::fromLatin1(Platform::hotkeyName);

// The hot key's switch, naming `key` as the desktop names it; without a name, a key the desktop
// bound without saying which.
QString hotkeyLabel(const QString& key);

// The files the Privacy tab names, shown with "~" for the home folder.
SettingsLook look(const QString& historyPath, const QString& rulesPath, const QString& homePath);

// The tab of a stored tag: General for none and for a tag that is none of the four.
int tabIndex(const std::optional<QString>& tag);

} // namespace SettingsContent

// The settings window: General, Automation, Privacy and More Apps, opening on the tab last chosen
// ("settingsTab"). Every toggle acts through the app model at once; closing changes nothing.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    // Builds the More Apps tab's content; the app's other-apps view when none is given.
    using MoreAppsFactory = std::function<QWidget*()>;

    SettingsWindow(AppModel& model, Platform::Defaults* defaults, MoreAppsFactory moreApps = {},
                   QWidget* parent = nullptr);

    const SettingsLook& look() const { return look_; }
    QTabWidget* tabs() const { return tabs_; }
    QCheckBox* launchAtLoginBox() const { return launch_; }
    QCheckBox* diskImagesBox() const { return diskImages_; }
    QCheckBox* networkSharesBox() const { return networkShares_; }
    QCheckBox* hotkeyBox() const { return hotkey_; }
    QLabel* hotkeyNote() const { return hotkeyNote_; }
    QList<QToolButton*> copyButtons() const { return copyButtons_; }

    // Empties the clipboard and puts the link on it as plain text, nothing else.
    static void copyLink(const QString& url);

private:
    QWidget* generalTab();
    QWidget* automationTab();
    QWidget* privacyTab();
    void syncFromModel();

    QPointer<AppModel> model_;
    QPointer<Platform::Defaults> defaults_;
    SettingsLook look_;
    QTabWidget* tabs_ = nullptr;
    QCheckBox* launch_ = nullptr;
    QCheckBox* diskImages_ = nullptr;
    QCheckBox* networkShares_ = nullptr;
    QCheckBox* hotkey_ = nullptr;
    QLabel* hotkeyNote_ = nullptr;
    QList<QToolButton*> copyButtons_;
};
