/*
 * Turns the state of one rule job into plain display values and puts them on a card in the rule
 * editor. look() chooses the texts and what is visible from the job, without touching a widget.
 * The constructor builds the rows once, and showJob() keeps the newest look and fills, shows or
 * hides those rows from it. Nothing here listens to the controller, so the view changes when
 * showJob() is called. The way back is the Stop button, which hands the controller the volume id
 * that showJob() last stored.
 */
#include "DockhavenApp/Rules/JobView.h"

#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenApp/Words/RuleWords.h"
#include "Platform/Desktop/Symbols.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace JobViewContent {

// The presence of results decides that a job is finished, and it is tested first: a step or
// progress still held by a finished job is ignored, and its progress and Stop fields keep their
// defaults.
JobLook look(const RuleJob& job, const DisplayNames::DesktopEntryName& entryName) {
    JobLook look;
    if (job.results) {
        look.finished = true;
        look.tint = QStringLiteral("green");
        look.outcome = RuleWords::jobOutcomeLines(job.volume, *job.results, entryName);
        if (look.outcome.isEmpty()) {
            look.outcome = Localized::text("Done.");
        }
        look.outcomeSymbol = QStringLiteral("checkmark.circle.fill");
        return look;
    }
    look.tint = QStringLiteral("blue");
    look.stepWord = job.current ? RuleWords::progressWord(*job.current, entryName) : Localized::text("Starting…");
    // Among the job's actions it is the copy that polls the stop flag while it works, so Stop is
    // offered for that step alone.
    if (job.current && job.current->which() == RuleStep::Case::copy) {
        look.showsStop = true;
        look.stopHelp = Localized::text("Stop after this file; what’s copied stays, the rest are copied next time");
    }
    if (job.progress) {
        const CopyProgress& progress = *job.progress;
        look.showsProgress = true;
        // Clamped before scaling, so a fraction outside 0 to 1 still lands inside the bar's range.
        // For example, 0.3456 gives 345.6 and rounds to 346, while 1.2 gives 1000.
        look.barValue = static_cast<int>(std::lround(std::clamp(progress.fraction(), 0.0, 1.0) * barMaximum));
        look.progressLine = RuleWords::line(progress);
        if (progress.bytesTotal != 0) {
            look.byteText = RuleWords::byteProgress(progress.bytesDone, progress.bytesTotal);
        }
    }
    return look;
}

} // namespace JobViewContent

namespace {

// QLabel by default guesses whether its text is rich text. These labels show step, outcome and
// file wording that may hold angle brackets, and the plain format keeps such characters as they
// are.
QLabel* plainLabel(QWidget* parent = nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Scales the font the label has at the time of the call, so 10 pt becomes 8.5 pt; a second call on
// the same label would shrink it again.
void makeCaption(QLabel* label) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
}

} // namespace

// Creates the running and the finished rows side by side and leaves it to showJob() to pick
// between them. Widgets made here without a parent get one through the layouts they are added to.
JobView::JobView(DriveRulesController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new Card(tintColor(Tint::blue));
    outer->addWidget(card_);
    auto* content = new QWidget;
    card_->addRow(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    setAccessibleName(Localized::text("Rule job"));

    outcomeRow_ = new QWidget;
    auto* outcomeLayout = new QHBoxLayout(outcomeRow_);
    outcomeLayout->setContentsMargins(0, 0, 0, 0);
    outcomeIcon_ = plainLabel();
    outcomeIcon_->setAccessibleName(QString());
    outcomeLayout->addWidget(outcomeIcon_, 0, Qt::AlignTop);
    outcome_ = plainLabel();
    outcome_->setWordWrap(true);
    outcomeLayout->addWidget(outcome_, 1);
    layout->addWidget(outcomeRow_);

    runningRow_ = new QWidget;
    auto* runningLayout = new QHBoxLayout(runningRow_);
    runningLayout->setContentsMargins(0, 0, 0, 0);
    step_ = plainLabel();
    QFont semibold = step_->font();
    semibold.setWeight(QFont::DemiBold);
    step_->setFont(semibold);
    runningLayout->addWidget(step_);
    runningLayout->addStretch(1);
    stop_ = new QPushButton(Localized::text("Stop"));
    stop_->setAccessibleName(Localized::text("Stop"));
    // The volume id is read at the click, not when the button is made, so one button serves
    // whichever job was shown last.
    connect(stop_, &QPushButton::clicked, this, [this] { controller_.stopJob(volumeId_); });
    runningLayout->addWidget(stop_);
    layout->addWidget(runningRow_);

    bar_ = new QProgressBar;
    bar_->setRange(0, JobViewContent::barMaximum);
    bar_->setTextVisible(false);
    bar_->setAccessibleName(Localized::text("Copy progress"));
    layout->addWidget(bar_);

    progressRow_ = new QWidget;
    auto* progressLayout = new QHBoxLayout(progressRow_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    line_ = plainLabel();
    makeCaption(line_);
    line_->setMinimumWidth(40);
    // Ignoring the text's own width keeps a long file name from widening the card; the label takes
    // the space left beside the byte count, down to its minimum of 40.
    line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progressLayout->addWidget(line_, 1);
    bytes_ = plainLabel();
    makeCaption(bytes_);
    // Digits of one width, so the count does not jitter as it grows.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font comes with its own size, so the caption size that makeCaption() has
    // just set is carried over to it.
    fixed.setPointSizeF(bytes_->font().pointSizeF());
    bytes_->setFont(fixed);
    progressLayout->addWidget(bytes_);
    layout->addWidget(progressRow_);
}

void JobView::showJob(const RuleJob& job) {
    volumeId_ = job.volume.id;
    look_ = JobViewContent::look(job);
    card_->setTint(tintColor(look_.finished ? Tint::green : Tint::blue));

    outcomeRow_->setVisible(look_.finished);
    runningRow_->setVisible(!look_.finished);
    // look() never asks for progress on a finished job, so the bar and its row disappear together
    // with the running row.
    bar_->setVisible(look_.showsProgress);
    progressRow_->setVisible(look_.showsProgress);
    // Returning early leaves old texts in the hidden running widgets; they are set again before
    // they matter, when the next running job is shown.
    if (look_.finished) {
        outcome_->setText(look_.outcome);
        Platform::Symbols::show(outcomeIcon_, look_.outcomeSymbol, 16, QColor(0x34, 0xa8, 0x53));
        setAccessibleDescription(look_.outcome);
        return;
    }
    step_->setText(look_.stepWord);
    stop_->setVisible(look_.showsStop);
    stop_->setToolTip(look_.stopHelp.toHtmlEscaped());
    setAccessibleDescription(look_.stepWord);
    if (look_.showsProgress) {
        bar_->setValue(look_.barValue);
        bar_->setAccessibleDescription(look_.progressLine);
        // The line is cut to the label's width at this moment, and a label not yet laid out may
        // report very little, so at least 200 is assumed: a width of 40 is treated as 200. Cutting
        // in the middle keeps both ends of the line readable.
        line_->setText(fontMetrics().elidedText(look_.progressLine, Qt::ElideMiddle, std::max(line_->width(), 200)));
        line_->setToolTip(look_.progressLine.toHtmlEscaped());
        bytes_->setText(look_.byteText);
        bytes_->setVisible(!look_.byteText.isEmpty());
    }
}
