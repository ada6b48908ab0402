/*
 * Turns the eject history into plain display values, builds the page's widgets from them, and
 * handles clearing the history. Each change of the model's history leads to render(), which
 * computes fresh content, compares it with what is shown and rebuilds the column only if they
 * differ. Clearing goes from the question to a write on a worker, and the model is emptied only
 * after that write succeeded. The failure text and the clearing flag live in the page, not in the
 * model, so they survive rebuilds.
 */
#include "DockhavenApp/Windows/HistoryPage.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Windows/HistoryDates.h"
#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace HistoryPageContent {

namespace {

// A forced eject and a mere unmount count as success here; every other outcome gets the orange
// warning symbol in eventRow().
bool isSuccess(HistoryEvent::Outcome outcome) {
    return outcome == HistoryEvent::Outcome::ejected || outcome == HistoryEvent::Outcome::unmountedOnly
           || outcome == HistoryEvent::Outcome::forced;
}

} // namespace

OffenderRowContent offenderRow(const Offender& offender) {
    OffenderRowContent row;
    row.name = offender.name;
    row.kindTitle = DisplayWords::title(offender.kind);
    row.symbol = DisplayWords::symbol(offender.kind);
    row.count = Localized::format("Blocked %lld times", {offender.count});
    row.lastSeen = HistoryDates::day(offender.lastSeen);
    row.accessibleName = QStringList{row.name, row.kindTitle, row.count, row.lastSeen}.join(QStringLiteral(", "));
    return row;
}

// The detail line grows in steps: the outcome's label, then a reason for a failed eject that has a
// status, then the culprits' names. With label "L" and culprits A and B it reads "L: A, B"; with a
// reason R as well it reads "L: R: A, B".
EventRowContent eventRow(const HistoryEvent& event) {
    EventRowContent row;
    row.id = event.id;
    const bool success = isSuccess(event.outcome);
    row.symbol = success ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
    row.tint = success ? QStringLiteral("green") : QStringLiteral("orange");
    row.driveName = event.driveName;
    row.detail = DisplayWords::label(event.outcome);
    // The status is optional and is dereferenced in the next line, so this test has to come first.
    if (event.outcome == HistoryEvent::Outcome::failed && event.status) {
        row.detail += QStringLiteral(": ") + DisplayWords::failureReason(*event.status, event.reason);
    }
    if (!event.culprits.isEmpty()) {
        QStringList names;
        for (const HistoryEvent::Culprit& culprit : event.culprits) {
            names.append(culprit.name);
        }
        row.detail += QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    row.date = HistoryDates::moment(event.date);
    row.accessibleName = QStringList{row.driveName, row.detail, row.date}.join(QStringLiteral(", "));
    return row;
}

// Computes all that the page displays without touching a widget, which lets render() compare two
// states by value. The tiles and the failure are filled in before the check for an empty history,
// so they are present in both cases.
HistoryContent content(const History& history, const QString& failure) {
    HistoryContent shown;
    shown.title = Localized::text("History");
    // The third tile counts this same list, which was requested with the limit maxOffenders, so
    // its number agrees with the rows listed below it and is not a total over the whole history.
    const QList<Offender> offenders = history.offenders(maxOffenders);
    shown.tiles = {
        {static_cast<std::int64_t>(history.events.size()), Localized::text("Eject attempts"), QStringLiteral("eject.fill"),
         QStringLiteral("accent")},
        {history.blockedCount(), Localized::text("Blocked"), QStringLiteral("lock.fill"), QStringLiteral("orange")},
        {static_cast<std::int64_t>(offenders.size()), Localized::text("Repeat offenders"), QStringLiteral("person.2.fill"),
         QStringLiteral("purple")},
    };
    shown.failure = failure;
    shown.empty = history.events.isEmpty();
    // The early return leaves the headings, the rows and the clear title empty; fillColumn() stops
    // at the same point, so an empty history offers no Clear button.
    if (shown.empty) {
        shown.emptySymbol = QStringLiteral("clock.arrow.circlepath");
        shown.emptyTitle = Localized::text("No ejects yet");
        shown.emptyText = Localized::text("Every eject is listed here, with what blocked it, so you can see "
                                          "which app keeps holding your drives.");
        return shown;
    }
    if (!offenders.isEmpty()) {
        shown.offendersHeading = Localized::text("Repeat offenders");
        for (const Offender& offender : offenders) {
            shown.offenders.append(offenderRow(offender));
        }
    }
    shown.attemptsHeading = Localized::text("Every attempt");
    shown.clearTitle = Localized::text("Clear History…");
    // Takes rows from the front of the list, up to maxRows. With 250 events the page lists 200
    // rows, while the first tile still says 250.
    for (qsizetype index = 0; index < history.events.size() && index < maxRows; ++index) {
        shown.events.append(eventRow(history.events.at(index)));
    }
    return shown;
}

// The order of the buttons matters: clearChosen() recognises the second one by its index.
AlertDescription clearQuestion() {
    AlertDescription look;
    look.message = Localized::text("Clear the eject history?");
    look.informative = Localized::text("The list of ejects and what blocked them is deleted from this computer.");
    look.buttons = {{Localized::text("Cancel"), true, false, true}, {Localized::text("Clear History"), false, true, false}};
    return look;
}

bool clearChosen(const AlertAnswer& answer) {
    // Indexes start at 0, so 1 is Clear History. Any other value, Cancel's 0 included, leaves the
    // history alone.
    return answer.button == 1;
}

QString failureText(const QString& path, const QString& error) {
    return Localized::format("The history wasn’t cleared: Dockhaven couldn’t write %@ (%@). The list and its "
                             "file are as they were.",
                             {path, error});
}

} // namespace HistoryPageContent

// The signal is connected before the first render(), and that call fills the column once without
// waiting for a change.
HistoryPage::HistoryPage(AppModel& model, PageServices services, QWidget* parent)
    : PageScroll(parent), model_(model), services_(PageServices::filled(std::move(services))) {
    setObjectName(QStringLiteral("history"));
    setAccessibleName(Localized::text("History"));
    connect(&model_, &AppModel::historyChanged, this, &HistoryPage::render);
    render();
}

void HistoryPage::render() {
    const HistoryContent content = HistoryPageContent::content(model_.history(), failure_);
    // The count check lets the first call through even if the content happened to match. The
    // clearing flag is not part of the content, so a change of that flag alone does not get past
    // this comparison.
    if (content == shown_ && column()->count() > 0) {
        return;
    }
    shown_ = content;
    refill([&](QVBoxLayout* column) { fillColumn(column, content); });
}

// Adds the widgets from top to bottom: tiles, failure, then either the empty notice or the
// offenders and attempts. It reads the given content and, for the Clear button, the clearing flag,
// so both must be up to date before the column is refilled.
void HistoryPage::fillColumn(QVBoxLayout* column, const HistoryContent& content) {
    QWidget* host = column->parentWidget();
    column->addWidget(PageParts::tileRow(content.tiles, host));
    if (!content.failure.isEmpty()) {
        auto* row = new QWidget(host);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(PageParts::symbol(QStringLiteral("exclamationmark.triangle.fill"), 16,
                                            PageParts::tintColor(QStringLiteral("orange")), row));
        QLabel* text = PageParts::text(content.failure, row);
        text->setObjectName(QStringLiteral("clearFailure"));
        layout->addWidget(text, 1);
        column->addWidget(row);
    }
    if (content.empty) {
        auto* empty = new QWidget(host);
        auto* layout = new QVBoxLayout(empty);
        layout->setContentsMargins(0, 40, 0, 40);
        layout->setSpacing(8);
        layout->addWidget(PageParts::symbol(content.emptySymbol, 40, PageParts::tintColor(QStringLiteral("secondary")), empty),
                          0, Qt::AlignHCenter);
        QLabel* title = PageParts::heading(content.emptyTitle, empty);
        title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        QLabel* text = PageParts::caption(content.emptyText, empty);
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text);
        column->addWidget(empty);
        return;
    }
    // The heading doubles as the switch for this section: content() sets it only when there is at
    // least one offender.
    if (!content.offendersHeading.isEmpty()) {
        column->addWidget(PageParts::heading(content.offendersHeading, host));
        for (const OffenderRowContent& offender : content.offenders) {
            auto* row = new QWidget(host);
            row->setObjectName(QStringLiteral("offender"));
            row->setAccessibleName(offender.accessibleName);
            // A plain child widget doesn't paint its palette's window colour by itself; without
            // this the faint purple fill set below would not show.
            row->setAutoFillBackground(true);
            QPalette palette = row->palette();
            QColor fill = PageParts::tintColor(QStringLiteral("purple"));
            fill.setAlphaF(0.07);
            palette.setColor(QPalette::Window, fill);
            row->setPalette(palette);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(10, 10, 10, 10);
            layout->setSpacing(10);
            layout->addWidget(PageParts::symbol(offender.symbol, 18, PageParts::tintColor(QStringLiteral("secondary")), row));
            auto* names = new QVBoxLayout;
            names->setSpacing(1);
            QLabel* name = PageParts::text(offender.name, row);
            QFont bold = name->font();
            bold.setWeight(QFont::DemiBold);
            name->setFont(bold);
            names->addWidget(name);
            names->addWidget(PageParts::caption(offender.kindTitle, row));
            // The stretch of 1 gives the names the spare width and pushes the count and the date
            // to the right edge.
            layout->addLayout(names, 1);
            layout->addWidget(PageParts::text(offender.count, row));
            layout->addWidget(PageParts::caption(offender.lastSeen, row));
            column->addWidget(row);
        }
    }
    auto* headingRow = new QWidget(host);
    auto* headingLayout = new QHBoxLayout(headingRow);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->addWidget(PageParts::heading(content.attemptsHeading, headingRow), 1);
    auto* clearButton = new QPushButton(content.clearTitle, headingRow);
    clearButton->setAccessibleName(content.clearTitle);
    // Evaluated only when the column is built, so the button reflects the flag as it was at the
    // last rebuild. That is why askToClear() tests the flag again, and why clear() forces a
    // rebuild once the write has ended.
    clearButton->setEnabled(!clearing_);
    connect(clearButton, &QPushButton::clicked, this, &HistoryPage::askToClear);
    headingLayout->addWidget(clearButton);
    column->addWidget(headingRow);
    for (const EventRowContent& event : content.events) {
        auto* row = new QWidget(host);
        row->setObjectName(QStringLiteral("event"));
        row->setAccessibleName(event.accessibleName);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(10);
        layout->addWidget(PageParts::symbol(event.symbol, 16, PageParts::tintColor(event.tint), row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel* name = PageParts::text(event.driveName, row);
        QFont bold = name->font();
        bold.setWeight(QFont::DemiBold);
        name->setFont(bold);
        texts->addWidget(name);
        texts->addWidget(PageParts::caption(event.detail, row));
        layout->addLayout(texts, 1);
        layout->addWidget(PageParts::caption(event.date, row));
        column->addWidget(row);
        // A divider follows each row, the last one included.
        auto* divider = new QFrame(host);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        column->addWidget(divider);
    }
}

void HistoryPage::askToClear() {
    // Stops a second request while a write is still running, whatever state the button was drawn
    // in.
    if (clearing_) {
        return;
    }
    // The question's modal loop may outlive the page (its window closed meanwhile).
    const QPointer<HistoryPage> self(this);
    const AlertAnswer answer = services_.alerts->present(HistoryPageContent::clearQuestion(), window());
    // The pointer is tested first, because once the page is gone neither its members nor clear()
    // may be touched.
    if (!self || !HistoryPageContent::clearChosen(answer)) {
        return;
    }
    clear();
}

// Takes one of two ways. Without a live model or a path there is nothing to write, so the model is
// emptied at once. Otherwise an empty history is saved first and the model follows only on
// success, which keeps the list and the file in step when the write fails.
void HistoryPage::clear() {
    const QString path = model_.historyURL();
    if (!model_.isLive() || path.isEmpty()) {
        failure_.clear();
        model_.clearHistory();
        render();
        return;
    }
    // Set before the work starts, so that a request arriving before the result is turned away.
    clearing_ = true;
    // The outer function does the disk write and uses only the copied path; it captures the page
    // merely to hand it on. Members are changed in the function it returns, which is applied
    // afterwards on the main thread.
    services_.workers->start(this, [this, path]() -> ModelWorkers::Apply {
        const std::optional<QString> error = History::save(path, History());
        return [this, path, error] {
            // Reset before anything below can render, since fillColumn() reads it to enable the
            // button.
            clearing_ = false;
            if (error) {
                // The text stays on the page through later history changes, until a clearing
                // succeeds.
                failure_ = HistoryPageContent::failureText(path, *error);
            } else {
                failure_.clear();
                model_.clearHistory();
            }
            // Default content has no title, so it never equals what content() returns, and
            // render() is sure to rebuild. Without this, a second failure with the same text would
            // compare equal and the button would not be refreshed.
            shown_ = {};
            render();
        };
    });
}
