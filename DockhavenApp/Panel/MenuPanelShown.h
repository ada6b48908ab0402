#pragma once

#include "DockhavenApp/Rules/RuleJob.h"
#include "DockhavenKit/Eject/DriveReport.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class AppModel;

// A newest result is shown while it is younger than this.
inline constexpr qint64 newestResultSeconds = 600;

// What the menu panel reads of the model and the rules controller, as plain values.
struct MenuPanelFacts {
    qsizetype drives = 0;
    int attention = 0;
    QList<DriveReport> recent;
    // The identifiers of the drives listed now, which are mounted.
    QSet<QString> connected;
    QDateTime now;
    bool ejectingAll = false;
    // The hot key as the desktop names it while it is on and held; empty otherwise.
    QString hotkey;
    bool rulesPaused = false;
    QList<RuleJob> jobs;
    // The sentence of a report (DisplayWords::sentence in the app).
    std::function<QString(const DriveReport&)> sentence;

    static MenuPanelFacts of(const AppModel& model, const QDateTime& now);
};

// One running rule job's line.
struct RuleJobLineShown {
    QString volumeId;
    // "Camera: Copying new files…"
    QString text;
    // Only during the copy step, the one step that reads the stop flag.
    bool stop = false;
    // With a progress value: the bar's fill (0 to 1) and the file line under it.
    std::optional<double> progress;
    QString progressLine;

    friend bool operator==(const RuleJobLineShown&, const RuleJobLineShown&) = default;
};

struct MenuPanelShown {
    QString subtitle;
    // The newest report's sentence while it is younger than 600 seconds.
    std::optional<QString> newestResult;
    bool ejectAllShown = false;
    QString ejectAllText;
    bool ejectAllEnabled = false;
    // "⌃⌥⌘E" in the Linux voice; empty while the hot key is off.
    QString hotkey;
    QList<RuleJobLineShown> jobs;
    QString rulesSymbol;
    QString rulesToolTip;

    friend bool operator==(const MenuPanelShown&, const MenuPanelShown&) = default;
};

MenuPanelShown menuPanelShown(const MenuPanelFacts& facts);

// The running jobs in the panel's order: by volume name, in Unicode scalar order, stable.
QList<RuleJob> runningJobsInOrder(QList<RuleJob> jobs);
RuleJobLineShown ruleJobLineShown(const RuleJob& job);


// What the empty state of a drive list shows, compact in the panel and full on the Drives page.
struct EmptyDrivesShown {
    QString symbol;
    int symbolSize = 0;
    int verticalPadding = 0;
    QString title;
    QString message;
    // Present while disk images or network shares are hidden.
    std::optional<QString> hiddenNote;

    friend bool operator==(const EmptyDrivesShown&, const EmptyDrivesShown&) = default;
};

EmptyDrivesShown emptyDrivesShown(bool compact, bool showDiskImages, bool showNetworkShares);
