#pragma once

#include "DockhavenApp/Rules/RuleJob.h"
#include "DockhavenApp/Words/DisplayNames.h"

#include <QString>
#include <QWidget>

class Card;
class DriveRulesController;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// What the job view shows of one rule job, as plain values.
struct JobLook {
    bool finished = false;
    // "green" once finished, "blue" while running.
    QString tint;
    // A finished job: its outcome line, or "Done." when it has none, with its symbol.
    QString outcome;
    QString outcomeSymbol;
    // A running job: what it does now ("Starting…" before the first step).
    QString stepWord;
    // Only while the current step is a copy.
    bool showsStop = false;
    QString stopHelp;
    // Only while the job has copy progress.
    bool showsProgress = false;
    // The bar out of 1000.
    int barValue = 0;
    QString progressLine;
    // Empty when the copy counts no bytes.
    QString byteText;

    friend bool operator==(const JobLook&, const JobLook&) = default;
};

namespace JobViewContent {

// The bar's range.
inline constexpr int barMaximum = 1000;

JobLook look(const RuleJob& job, const DisplayNames::DesktopEntryName& entryName = DisplayNames::readDesktopEntryName);

} // namespace JobViewContent

// One rule job inside the rule editor: a blue card while it runs (the step, a copy's progress
// and Stop), a green one with its outcome once it has finished. It shows whichever job it is
// given; the editor hands it each new state of the drive's job.
class JobView final : public QWidget {
    Q_OBJECT
public:
    JobView(DriveRulesController& controller, QWidget* parent = nullptr);

    void showJob(const RuleJob& job);
    const JobLook& look() const { return look_; }

    Card* card() const { return card_; }
    QPushButton* stopButton() const { return stop_; }
    QProgressBar* progressBar() const { return bar_; }

private:
    DriveRulesController& controller_;
    QString volumeId_;
    JobLook look_;
    Card* card_ = nullptr;
    QLabel* outcomeIcon_ = nullptr;
    QLabel* outcome_ = nullptr;
    QWidget* outcomeRow_ = nullptr;
    QWidget* runningRow_ = nullptr;
    QLabel* step_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QLabel* line_ = nullptr;
    QLabel* bytes_ = nullptr;
};
