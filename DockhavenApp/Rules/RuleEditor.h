#pragma once

#include "DockhavenApp/Rules/RuleChoosers.h"
#include "DockhavenApp/Rules/RuleJob.h"
#include "DockhavenApp/Words/DisplayNames.h"
#include "DockhavenKit/Rules/KnownVolume.h"
#include "DockhavenKit/Rules/MountedVolume.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class Card;
class Chip;
class DriveRulesController;
class JobView;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// What the rule editor shows for one known drive, as plain values.
struct RuleEditorLook {
    QString name;
    // "Memory card · 64 GB · EXFAT".
    QString detailLine;
    bool connected = false;
    // The connected chip's text while connected, else empty.
    QString connectedText;
    // "Last connected …" while not connected, else empty.
    QString lastConnected;

    bool runNowEnabled = false;
    QString runNowHelp;
    // Off while the drive's job runs: its copy may still be writing what would be forgotten.
    bool forgetEnabled = true;

    // The segments, in order, and the chosen one.
    QStringList modeTitles;
    int modeIndex = 0;
    QString modeCaption;

    bool showsSteps = false;
    QString stepsHeading;
    bool showsOpenInFinder = false;

    bool openInFinder = false;
    bool copyFiles = false;
    bool openApp = false;
    bool runShortcut = false;
    bool ejectWhenDone = false;

    // The folder with "~" for the home folder, or "No folder chosen".
    QString folderText;
    bool folderChosen = false;
    // The app's display name, or "No app chosen".
    QString appName;
    bool appChosen = false;
    QString shortcutName;
    // "Last copy, …: …"; empty when there is none.
    QString lastCopy;
    bool forgetCopiesEnabled = true;

    // The dialogs' texts.
    QString folderMessage;
    QString appMessage;
    QString forgetTitle;

    friend bool operator==(const RuleEditorLook&, const RuleEditorLook&) = default;
};

namespace RuleEditorContent {

RuleEditorLook look(const KnownVolume& known, const std::optional<MountedVolume>& mounted, bool jobRunning,
                    const QString& homePath,
                    const DisplayNames::DesktopEntryName& entryName = DisplayNames::readDesktopEntryName);

// A date with the abbreviated date style and the short time style of the current locale
// ("Dec 22, 2026, 9:41 AM").
QString dateTime(const QDateTime& date);
// "~" for the home folder at the start of a path.
QString abbreviatedHome(const QString& path, const QString& homePath);
// The caption of a mode.
QString modeCaption(DriveRule::Mode mode);
// The Shortcut card's caption, naming the shortcuts folder.
QString shortcutCaption(const QString& folder, const QString& homePath);

} // namespace RuleEditorContent

// The form of one known drive. Every control writes at once: a copy of the drive's rule as the
// book holds it now, with one field changed, goes to the controller. The editor keeps no rule of
// its own; it follows the book, the connected drives and the jobs, and only the text of the
// endings field stays as the user typed it while the editor lives.
class RuleEditor final : public QWidget {
    Q_OBJECT
public:
    RuleEditor(DriveRulesController& controller, QString id, std::shared_ptr<RuleChoosers> choosers,
               QWidget* parent = nullptr);

    const QString& volumeId() const { return id_; }
    const RuleEditorLook& look() const { return look_; }

    // The controls, for tests.
    QPushButton* runNowButton() const { return runNow_; }
    QPushButton* forgetButton() const { return forget_; }
    QAbstractButton* modeButton(DriveRule::Mode mode) const;
    QCheckBox* openInFinderSwitch() const { return openInFinder_; }
    QCheckBox* copySwitch() const { return copyFiles_; }
    QCheckBox* appSwitch() const { return openApp_; }
    QCheckBox* shortcutSwitch() const { return runShortcut_; }
    QCheckBox* ejectSwitch() const { return ejectWhenDone_; }
    QPushButton* chooseFolderButton() const { return chooseFolder_; }
    QPushButton* chooseAppButton() const { return chooseApp_; }
    QLineEdit* endingsField() const { return endings_; }
    QComboBox* shortcutField() const { return shortcut_; }
    QPushButton* forgetCopiesButton() const { return forgetCopies_; }
    // Hidden while the drive has no job.
    JobView* jobView() const { return jobView_; }
    QWidget* stepsSection() const { return steps_; }

    void chooseFolder();
    void chooseApp();
    void askToForget();

private:
    std::optional<KnownVolume> known() const;
    void refresh();
    void refreshJob();
    void write(const std::function<void(DriveRule&)>& change);
    void applyEndings(const QString& text);
    void loadShortcutNames();
    void checkAppIcon(const QString& path);

    DriveRulesController& controller_;
    QString id_;
    std::shared_ptr<RuleChoosers> choosers_;
    RuleEditorLook look_;
    QString iconPath_;

    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* detail_ = nullptr;
    Chip* chip_ = nullptr;
    QLabel* lastSeen_ = nullptr;
    QPushButton* runNow_ = nullptr;
    QPushButton* forget_ = nullptr;
    JobView* jobView_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QLabel* modeCaption_ = nullptr;
    QWidget* steps_ = nullptr;
    QLabel* stepsHeading_ = nullptr;
    QWidget* finderCard_ = nullptr;
    QCheckBox* openInFinder_ = nullptr;
    QCheckBox* copyFiles_ = nullptr;
    QLabel* folder_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
    QLineEdit* endings_ = nullptr;
    QLabel* lastCopy_ = nullptr;
    QPushButton* forgetCopies_ = nullptr;
    QCheckBox* openApp_ = nullptr;
    QLabel* appIcon_ = nullptr;
    QLabel* appName_ = nullptr;
    QPushButton* chooseApp_ = nullptr;
    QCheckBox* runShortcut_ = nullptr;
    QComboBox* shortcut_ = nullptr;
    QCheckBox* ejectWhenDone_ = nullptr;
};
