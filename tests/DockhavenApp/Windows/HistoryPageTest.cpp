/*
 * Checks the eject history from stored events to what the page draws. The content tests hand
 * events straight to the functions that turn a history into tiles, rows and offenders, with no
 * window involved. The page tests go through Page, which saves a history, has a model load it and
 * puts a page over that model. Changes then reach the page through the model, and a clear waits
 * until the harness runs its workers. Tests that compare dates as text hold a UtcZone for their
 * whole length, since the shown time depends on the local zone.
 */
#include "DockhavenApp/Windows/HistoryDates.h"
#include "DockhavenApp/Windows/HistoryPage.h"
#include "tests/DockhavenApp/Windows/PageFakes.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <ctime>

using namespace ModelHarness;

namespace {

// Dates are shown in local time; the tests pin it to UTC.
struct UtcZone {
    ScopedEnvironment environment;
    // tzset makes the C library read TZ again; without it a zone read earlier in the process could
    // stay in use.
    UtcZone() {
        environment.set("TZ", "UTC");
        ::tzset();
    }
    ~UtcZone() { ::tzset(); }
};

// Year and month are fixed, so day must be 1 to 31: at(19, 13, 25) is Dec 19, 1:25 PM.
QDateTime at(int day, int hour, int minute) {
    return QDateTime(QDate(2024, 12, day), QTime(hour, minute), Qt::UTC);
}

// A fresh id keeps two otherwise equal events apart, as in the Spanish test, which lists the same
// block twice. Status and reason stay at their defaults; refusal() fills them in.
HistoryEvent event(const QString& drive, HistoryEvent::Outcome outcome, QList<HistoryEvent::Culprit> culprits = {},
                   QDateTime date = at(19, 13, 25)) {
    HistoryEvent e;
    e.id = QUuid::createUuid();
    e.date = date;
    e.driveName = drive;
    e.outcome = outcome;
    e.culprits = std::move(culprits);
    return e;
}

HistoryEvent::Culprit culprit(const QString& name, HelperKind kind = HelperKind::app) {
    return {name, kind};
}

// Keeps the order of the tiles: attempts, blocked, repeat offenders. {500, 13, 5} below reads that
// way.
QList<std::int64_t> values(const HistoryContent& content) {
    QList<std::int64_t> out;
    for (const TileValues& tile : content.tiles) {
        out.append(tile.value);
    }
    return out;
}

using Outcome = HistoryEvent::Outcome;

} // namespace

TEST(HistoryPageContent, anEmptyHistoryShowsTheEmptyStateAndNoList) {
    const HistoryContent content = HistoryPageContent::content(History());
    EXPECT_EQ(values(content), QList<std::int64_t>({0, 0, 0}));
    EXPECT_TRUE(content.empty);
    EXPECT_EQ(content.emptyTitle, "No ejects yet");
    EXPECT_TRUE(content.attemptsHeading.isEmpty());
    EXPECT_TRUE(content.clearTitle.isEmpty());
    EXPECT_TRUE(content.events.isEmpty());
    EXPECT_EQ(content.tiles.at(0), (TileValues{0, "Eject attempts", "eject.fill", "accent"}));
    EXPECT_EQ(content.tiles.at(1), (TileValues{0, "Blocked", "lock.fill", "orange"}));
    EXPECT_EQ(content.tiles.at(2), (TileValues{0, "Repeat offenders", "person.2.fill", "purple"}));
}

namespace {

// Takes the reason apart from the status, so a refusal can have a status and no reason. That one
// reads "Refused: the system gave no reason", while a failed event with neither set reads just
// "Refused".
HistoryEvent refusal(std::int32_t status, std::optional<QString> reason) {
    HistoryEvent refused = event("Stick", Outcome::failed);
    refused.status = status;
    refused.reason = std::move(reason);
    return refused;
}

} // namespace

TEST(HistoryPageContent, rowsSayHowEachAttemptEndedAndWhatBlockedIt) {
    UtcZone utc;
    struct Case {
        HistoryEvent event;
        QString symbol;
        QString detail;
    };
    // Culprits are listed in the order given and repeats are kept, hence Editor twice. The
    // statuses are written unsigned because they exceed the int32 range, so they need the cast.
    // The last name holds percent signs and tags, which must come through unchanged and not be
    // taken for a format or markup.
    const QList<Case> cases = {
        {event("Stick", Outcome::ejected), "checkmark.circle.fill", "Ejected"},
        {event("Stick", Outcome::unmountedOnly), "checkmark.circle.fill", "Unmounted"},
        {event("Stick", Outcome::forced, {culprit("Editor")}), "checkmark.circle.fill", "Forced: Editor"},
        {event("Stick", Outcome::inUse, {culprit("Editor"), culprit("vim", HelperKind::commandLine), culprit("Editor")}),
         "exclamationmark.triangle.fill", "In use: Editor, vim, Editor"},
        {event("Stick", Outcome::failed), "exclamationmark.triangle.fill", "Refused"},
        {refusal(static_cast<std::int32_t>(0xF8DA0009u),
                 QStringLiteral("Not authorized to perform operation")),
         "exclamationmark.triangle.fill", "Refused: Not authorized to perform operation"},
        {refusal(static_cast<std::int32_t>(0xF8DA0002u), std::nullopt), "exclamationmark.triangle.fill",
         "Refused: the system gave no reason"},
        {event("Stick", Outcome::heldByMacOS, {culprit("100%% & <b>x</b>", HelperKind::fileService)}),
         "exclamationmark.triangle.fill", "System service: 100%% & <b>x</b>"},
    };
    for (const Case& c : cases) {
        const EventRowContent row = HistoryPageContent::eventRow(c.event);
        EXPECT_EQ(row.symbol, c.symbol);
        EXPECT_EQ(row.detail, c.detail);
        // ICU puts a narrow no-break space before the AM/PM marker.
        EXPECT_EQ(row.date, QString::fromUtf8("Dec 19, 1:25\u202FPM"));
        EXPECT_EQ(row.accessibleName, "Stick, " + c.detail + ", " + row.date);
    }
}

// The six apps make 4+3+2+2+1+1 = 13 blocks, G's forced eject is the 14th event, and 486 plain
// ejects fill the list up to 500. The forced eject names a culprit, yet counts neither as a block
// nor toward the offenders.
TEST(HistoryPageContent, listsTheNewest200AndTheFiveWorstOffenders) {
    UtcZone utc;
    QList<HistoryEvent> events;
    // Six apps: A blocks 4 times, B 3, C and D twice (D seen more recently), E and F once.
    const QList<std::pair<QString, int>> blocks = {{"A", 4}, {"B", 3}, {"C", 2}, {"D", 2}, {"E", 1}, {"F", 1}};
    int day = 1;
    for (const auto& [name, count] : blocks) {
        for (int i = 0; i < count; ++i) {
            events.prepend(event("Stick", Outcome::inUse, {culprit(name)}, at(day, 9, 0)));
        }
        // C doesn't move the day on, so C and D both fall on Dec 3 with two blocks each. D is
        // prepended later and so lies nearer the front of the list. The days run A 1, B 2, C and D
        // 3, E 4, F 5.
        if (name != "C") {
            ++day;
        }
    }
    events.prepend(event("Stick", Outcome::forced, {culprit("G")}, at(28, 9, 0)));
    // The fillers go to the back, starting with "Old 14", so G stays first. As plain ejects they
    // raise the first tile and leave the other two alone.
    while (events.size() < 500) {
        events.append(event(QStringLiteral("Old %1").arg(events.size()), Outcome::ejected));
    }
    const HistoryContent content = HistoryPageContent::content(History(events));
    EXPECT_EQ(values(content), QList<std::int64_t>({500, 13, 5}));
    EXPECT_EQ(content.events.size(), 200);
    EXPECT_EQ(content.events.first().detail, "Forced: G");
    EXPECT_EQ(content.offendersHeading, "Repeat offenders");
    QStringList names;
    for (const OffenderRowContent& row : content.offenders) {
        names.append(row.name);
    }
    // E and F tie at one block. F's is from Dec 5 and E's from Dec 4, so F takes the fifth place
    // and E drops out.
    EXPECT_EQ(names, QStringList({"A", "B", "D", "C", "F"}));
    EXPECT_EQ(content.offenders.first().count, "Blocked 4 times");
    EXPECT_EQ(content.offenders.first().kindTitle, "App");
    EXPECT_EQ(content.offenders.first().symbol, "app.fill");
    EXPECT_EQ(content.offenders.first().lastSeen, "Dec 1, 2024");

    // Only successes: no offenders, the blocked tile 0.
    const HistoryContent clean = HistoryPageContent::content(History({event("S", Outcome::ejected), event("S", Outcome::forced)}));
    EXPECT_EQ(values(clean), QList<std::int64_t>({2, 0, 0}));
    EXPECT_TRUE(clean.offendersHeading.isEmpty());
    EXPECT_EQ(clean.attemptsHeading, "Every attempt");
    EXPECT_EQ(clean.clearTitle, "Clear History…");
}

TEST(HistoryPageContent, speaksSpanishWithSpanishDates) {
    UtcZone utc;
    SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    // Two blocks by the same app are needed to reach the plural, "2 veces".
    const HistoryContent content =
        HistoryPageContent::content(History({event("Lápiz", Outcome::inUse, {culprit("Editor")}),
                                             event("Lápiz", Outcome::inUse, {culprit("Editor")})}));
    EXPECT_EQ(content.tiles.at(0).label, "Intentos de expulsión");
    EXPECT_EQ(content.tiles.at(1).label, "Bloqueadas");
    EXPECT_EQ(content.offenders.first().count, "Bloqueó 2 veces");
    EXPECT_EQ(content.attemptsHeading, "Todos los intentos");
    // Comparing with HistoryDates alone would also pass if both fell back to English, so the
    // 24-hour time and the Spanish month are looked for separately.
    EXPECT_EQ(content.events.first().date, HistoryDates::moment(at(19, 13, 25)));
    EXPECT_TRUE(content.events.first().date.contains("13:25")) << content.events.first().date.toStdString();
    EXPECT_TRUE(content.events.first().date.contains("dic")) << content.events.first().date.toStdString();
    const AlertDescription question = HistoryPageContent::clearQuestion();
    EXPECT_EQ(question.message, "¿Borrar el historial de expulsiones?");
    EXPECT_EQ(question.informative, "La lista de expulsiones y de lo que las bloqueó se elimina de este ordenador.");
    EXPECT_EQ(HistoryPageContent::content(History()).emptyTitle, "Aún no hay expulsiones");
}

namespace {

// Members are destroyed in reverse order, so the page goes before the model it refers to, and both
// go before the harness and fakes they were built from.
struct Page {
    Harness h;
    PageFakes fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<HistoryPage> page;

    Page() {
        // The file has to be written before h.model() is called, because the model takes its
        // history from there. What save() returns tests false when the write succeeded.
        History history({event("Stick", Outcome::inUse, {culprit("Editor")})});
        QDir().mkpath(QFileInfo(h.historyPath()).path());
        EXPECT_FALSE(History::save(h.historyPath(), history));
        model = h.model();
        EXPECT_EQ(model->history(), history);
        page = std::make_unique<HistoryPage>(*model, fakes.services(h.workers));
    }
    // Looked up afresh on each call: a redraw replaces the button, and an empty history has none,
    // which gives null.
    QPushButton* clearButton() const { return named<QPushButton>(page.get(), "Clear History…"); }
};

} // namespace

TEST(HistoryPage, clearsOnlyAfterAskingAndOnceTheEmptyHistoryIsWritten) {
    Page p;
    ASSERT_NE(p.clearButton(), nullptr);
    p.fakes.alerts->answers = {0};  // Cancel
    p.clearButton()->click();
    // A cancel must not even queue a write; looking at the history alone would miss one still
    // waiting.
    EXPECT_EQ(p.h.workers->pending(), 0);
    EXPECT_EQ(p.model->history().events.size(), 1);
    ASSERT_EQ(p.fakes.alerts->asked.size(), 1);
    EXPECT_EQ(p.fakes.alerts->asked.first(), HistoryPageContent::clearQuestion());
    const QList<AlertButton> buttons = {{"Cancel", true, false, true}, {"Clear History", false, true, false}};
    EXPECT_EQ(p.fakes.alerts->asked.first().buttons, buttons);
    EXPECT_EQ(p.fakes.alerts->asked.first().message, "Clear the eject history?");

    p.fakes.alerts->answers = {1};  // Clear History
    p.clearButton()->click();
    // Confirming just queues the write. The model keeps its event until the workers have run, so a
    // write that fails leaves nothing to restore.
    EXPECT_EQ(p.model->history().events.size(), 1);
    p.h.workers->runAll();
    EXPECT_TRUE(p.model->history().events.isEmpty());
    EXPECT_TRUE(p.page->shown().empty);
    EXPECT_EQ(History::load(p.h.historyPath()), History());
    EXPECT_EQ(p.clearButton(), nullptr);
}

TEST(HistoryPage, aHistoryThatCannotBeWrittenStaysAndThePageSaysSo) {
    Page p;
    // A file where the history's folder goes: nothing can be written inside it.
    const QString folder = QFileInfo(p.h.historyPath()).path();
    // The folder has to go first, since a file can't be opened for writing at the path of a
    // directory.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    p.fakes.alerts->answers = {1};
    p.clearButton()->click();
    p.h.workers->runAll();
    // The model follows the disk: the empty history was never written, so the event stays in both
    // the model and the page.
    EXPECT_EQ(p.model->history().events.size(), 1);
    EXPECT_FALSE(p.page->shown().empty);
    EXPECT_TRUE(p.page->shown().failure.startsWith("The history wasn’t cleared: Dockhaven couldn’t write " + p.h.historyPath()))
        << p.page->shown().failure.toStdString();
    QLabel* failure = p.page->findChild<QLabel*>("clearFailure");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), p.page->shown().failure);
    // The failed write must not have removed the blocking file to make room for the folder.
    EXPECT_TRUE(QFileInfo(folder).isFile());
}

TEST(HistoryPage, aNewAttemptShowsAtTheTopAtOnce) {
    Page p;
    History history = p.model->history();
    history.record(event("Card", Outcome::ejected));
    // No workers are run after this: setHistory alone has to bring the page up to date.
    p.model->setHistory(history);
    ASSERT_EQ(p.page->shown().events.size(), 2);
    EXPECT_EQ(p.page->shown().events.first().driveName, "Card");
    EXPECT_EQ(p.page->findChildren<QWidget*>("event").size(), 2);
}

TEST(HistoryPage, sectionHeadingsAreHeadingsToAScreenReader) {
    // The single blocked eject that Page starts with, having a culprit, is enough to bring up both
    // headings.
    Page p;
    for (const QString title : {"Repeat offenders", "Every attempt"}) {
        const QLabel* heading = nullptr;
        for (const QLabel* label : p.page->findChildren<QLabel*>()) {
            if (label->text() == title) {
                heading = label;
            }
        }
        ASSERT_NE(heading, nullptr) << title.toStdString();
        // The query takes a non-const object, hence the cast; the label itself isn't changed.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(heading));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Heading);
        EXPECT_EQ(accessible->text(QAccessible::Name), title);
    }
}

TEST(HistoryPage, aRedrawKeepsTheScrollPositionAndTheFocus) {
    Page p;
    History history = p.model->history();
    // With the event already there this makes 61 rows, far taller than the 400 pixel page. The
    // maximum must be above 500, or setValue would clamp and the later check would compare with a
    // position never reached.
    for (int i = 0; i < 60; ++i) {
        history.record(event(QStringLiteral("Drive %1").arg(i), Outcome::ejected));
    }
    p.model->setHistory(history);
    p.page->resize(600, 400);
    p.page->show();
    QScrollBar* bar = p.page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 500);
    bar->setValue(500);
    QPushButton* clear = p.clearButton();
    clear->setFocus();
    // focusWidget() tells which child holds the focus within its window even while that window
    // isn't active, so the test doesn't depend on the desktop activating it.
    ASSERT_EQ(p.page->window()->focusWidget(), clear);

    history.record(event("Card", Outcome::ejected));
    p.model->setHistory(history);
    ASSERT_EQ(p.page->shown().events.first().driveName, "Card");
    // What is kept is the bar's value, not the row at the top of the view: the new row above
    // pushes the others down.
    EXPECT_EQ(bar->value(), 500);
    EXPECT_NE(p.clearButton(), clear);  // the content was made anew
    EXPECT_EQ(p.page->window()->focusWidget(), p.clearButton());
}
