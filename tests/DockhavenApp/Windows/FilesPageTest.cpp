/*
 * Checks the page that tells which processes use a file or folder, from its texts up to the
 * running widget. The content tests call plain functions on results built by hand with groupOf and
 * fiveTargets. The page tests use Page, which joins a model, fakes and real files: a test makes a
 * file, adds a fake process that holds it and drops its URL. The lookup then waits in the workers
 * until runAll is called. A release needs three steps in order: the click, sendPostedEvents to
 * bring up the question, and runAll to carry it out.
 */
#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Views/GroupCard.h"
#include "DockhavenApp/Views/ViewText.h"
#include "DockhavenApp/Windows/FilesPage.h"
#include "DockhavenApp/Windows/LookupResultsView.h"
#include "DockhavenApp/Words/LookupWords.h"
#include "DockhavenKit/Lookup/GroupPolicy.h"
#include "Platform/DeviceNumber.h"
#include "tests/DockhavenApp/Windows/PageFakes.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

using namespace ModelHarness;
using State = FilesPageContent::State;

// The home folder is replaced only where it ends at a path separator: /home/alice/x begins with
// the letters of /home/al but lies in another folder. A slash at the end of the home makes no
// difference, and a home of "/" or an empty one leaves the path alone.
TEST(AbbreviateHome, replacesOnlyAWholeLeadingHomeFolder) {
    struct Case {
        QString path;
        QString home;
        QString shown;
    };
    const QList<Case> cases = {
        {"/home/al/x", "/home/al", "~/x"},
        {"/home/alice/x", "/home/al", "/home/alice/x"},
        {"/home/al", "/home/al", "~"},
        {"/home/al/x", "/home/al/", "~/x"},
        {"/srv/home/al/x", "/home/al", "/srv/home/al/x"},
        {"/x", "/", "/x"},
        {"/x", "", "/x"},
        {"/home/al~/x", "/home/al", "/home/al~/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(abbreviateHome(c.path, c.home), c.shown) << c.path.toStdString() << " " << c.home.toStdString();
    }
}

TEST(FilesPageContent, theStateFollowsTheModel) {
    struct Case {
        bool result;
        bool busy;
        State state;
        bool compact;
    };
    // All four combinations of having a result and being busy. Together they pick the state, while
    // the compact drop zone depends on the result alone.
    for (const Case& c : QList<Case>{{false, false, State::idle, false},
                                     {false, true, State::firstLookup, false},
                                     {true, false, State::result, true},
                                     {true, true, State::recheck, true}}) {
        const FilesPageContent content =
            FilesPageContents::content(c.result, c.busy, std::nullopt, false, Platform::FileManager::nemo);
        EXPECT_EQ(content.state, c.state);
        EXPECT_EQ(content.compactDrop, c.compact);
    }
    // The note and the targeted flag are passed through as given; the texts below are those of the
    // roomy idle page.
    const FilesPageContent idle =
        FilesPageContents::content(false, false, QString("Gone."), true, Platform::FileManager::nemo);
    EXPECT_EQ(idle.note, QString("Gone."));
    EXPECT_TRUE(idle.targeted);
    EXPECT_EQ(idle.inviteTitle, "What’s using this file?");
    EXPECT_EQ(idle.chooseTitle, "Choose a File or Folder…");
    EXPECT_TRUE(idle.inviteText.startsWith("Drop a file or folder here from the file manager"));
    EXPECT_EQ(idle.fileManagerHint, "In the file manager: right-click it, then What’s Using This?");
    EXPECT_EQ(idle.dropAccessibleName, "Drop a file or folder to see what’s using it");
    EXPECT_EQ(FilesPageContents::content(false, true, std::nullopt, false, Platform::FileManager::nemo)
                  .checkingText,
              "Checking…");
    EXPECT_EQ(
        FilesPageContents::content(true, false, std::nullopt, false, Platform::FileManager::nemo).compactText,
        "Drop another file or folder here");
    EXPECT_EQ(
        FilesPageContents::content(true, false, std::nullopt, false, Platform::FileManager::nemo).chooseTitle,
        "Choose…");
}

namespace {

// A group of one holder, which shares the group's name and kind. The pid is the same in each
// group, so groups are told apart by the name in their id. `system` marks the holder as named by
// the system.
HolderGroup groupOf(const QString& name, HelperKind kind, std::uint32_t uid, QList<Hold> holds, bool system = false) {
    HolderGroup g;
    g.id = "pid:" + name;
    g.name = name;
    g.kind = kind;
    Holder h;
    h.pid = 7;
    h.name = name;
    h.uid = uid;
    h.kind = kind;
    h.holds = std::move(holds);
    h.namedByMacOS = system;
    g.holders = {h};
    return g;
}

// Files f0 to f4 and no groups, which is a finished lookup that found nothing. The 312 processes
// checked come back in the third tile and in the note under the results.
LookupResult fiveTargets() {
    LookupResult r;
    for (int i = 0; i < 5; ++i) {
        r.targets.append(LookupTarget{QStringLiteral("/home/al/f%1").arg(i), false, 1, std::uint64_t(i)});
    }
    r.checked = 312;
    return r;
}

} // namespace

TEST(LookupContent, theHeaderNamesTheTargetsAndCountsTheResult) {
    LookupResult r = fiveTargets();
    const LookupHeaderContent unused = LookupContent::header(r, false, "/home/al");
    EXPECT_EQ(unused.title, "5 items");
    // Only the first three of the five paths are listed; the title gives the full count.
    EXPECT_EQ(unused.paths, "~/f0, ~/f1, ~/f2");
    // With nobody using the files the first tile is green; the same tile turns orange below, once
    // there is a group.
    EXPECT_EQ(unused.tiles,
              QList<TileValues>({{0, "Using it", "lock.fill", "green"},
                                 {0, "Files held", "doc.fill", "accent"},
                                 {312, "Processes checked", "checkmark.shield.fill", "secondary"}}));
    EXPECT_TRUE(unused.checkAgainEnabled);
    EXPECT_FALSE(unused.busy);

    // One group with two holds, a file and a folder: the first tile counts groups (1) and the
    // second counts holds (2).
    r.groups = {groupOf("vim", HelperKind::commandLine, me, {{HoldKind::openFile, "/home/al/f0", false},
                                                             {HoldKind::currentFolder, "/home/al", false}})};
    const LookupHeaderContent busy = LookupContent::header(r, true, "/home/al");
    EXPECT_EQ(busy.tiles.at(0), (TileValues{1, "Using it", "lock.fill", "orange"}));
    EXPECT_EQ(busy.tiles.at(1).value, 2);
    // A lookup already runs, so asking for another one is switched off.
    EXPECT_FALSE(busy.checkAgainEnabled);
    EXPECT_TRUE(busy.busy);
    EXPECT_EQ(busy.clearTitle, "Clear");
}

TEST(LookupContent, theResultsSplitTheUsersGroupsFromTheSystems) {
    LookupResult r = fiveTargets();
    // Becomes the number of system processes in the note below, next to the 312 that were checked.
    r.hidden = 9;
    const LookupResultsContent unused = LookupContent::results(r, me);
    EXPECT_TRUE(unused.unused);
    EXPECT_EQ(unused.unusedTitle, "Nothing of yours is using it");
    EXPECT_TRUE(unused.sections.isEmpty());
    EXPECT_TRUE(unused.truncatedNote.isEmpty());
    EXPECT_EQ(unused.checkedNote, "Checked 312 of your processes. The system doesn’t let apps look inside "
                                  "its own 9 system processes; if "
                                  "the Trash or an app still says it’s in use and nothing here has it, one "
                                  "of those does, and it usually "
                                  "lets go within a minute.");

    const HolderGroup mine = groupOf("vim", HelperKind::commandLine, me, {{HoldKind::openFile, "/home/al/f0", false}});
    const HolderGroup indexer = groupOf("tracker", HelperKind::spotlight, 0, {{HoldKind::openFile, "/home/al/f1", false}}, true);
    // Guards the fixture: if the policy did not class this group as the system's own, the checks
    // on sections would prove nothing.
    ASSERT_TRUE(GroupPolicy::isMacOSOwn(indexer, me));
    r.groups = {indexer};
    r.truncated = true;
    const LookupResultsContent systemOnly = LookupContent::results(r, me);
    // A system group alone is enough for the result not to count as unused, although nothing of
    // the user's is involved.
    EXPECT_FALSE(systemOnly.unused);
    ASSERT_EQ(systemOnly.sections.size(), 1);
    EXPECT_EQ(systemOnly.sections.first().title, "System services");
    EXPECT_TRUE(systemOnly.sections.first().leftAlone);
    EXPECT_EQ(systemOnly.truncatedNote, "Long lists are cut to the first 100 files per app (2,000 in all).");

    // The system's group is put first on purpose. The sections still begin with the user's, and
    // they refer to groups by index into r.groups: 1 for vim, 0 for the indexer.
    r.groups = {indexer, mine};
    const LookupResultsContent both = LookupContent::results(r, me);
    ASSERT_EQ(both.sections.size(), 2);
    EXPECT_EQ(both.sections.at(0).title, "Apps and programs");
    EXPECT_EQ(both.sections.at(0).groups, QList<qsizetype>({1}));
    EXPECT_EQ(both.sections.at(0).tint, "orange");
    EXPECT_EQ(both.sections.at(1).groups, QList<qsizetype>({0}));
    EXPECT_EQ(both.sections.at(0).accessibleName, "Apps and programs, 1");
}

TEST(LookupContent, speaksSpanish) {
    SpanishWords spanish;
    // Without the translation the calls would answer in English and each comparison below would
    // fail, so the test stops here with the real cause.
    ASSERT_TRUE(spanish.isInstalled());
    LookupResult r = fiveTargets();
    const LookupHeaderContent header = LookupContent::header(r, false, "/home/al");
    EXPECT_EQ(header.tiles.at(0).label, "Lo usan");
    EXPECT_EQ(header.tiles.at(1).label, "Archivos retenidos");
    EXPECT_EQ(header.checkAgainTitle, "Volver a comprobar");
    EXPECT_EQ(LookupContent::results(r, me).unusedTitle, "Nada tuyo lo está usando");
    EXPECT_EQ(FilesPageContents::content(false, false, std::nullopt, false, Platform::FileManager::nemo)
                  .inviteTitle,
              "¿Qué está usando este archivo?");
    // No holds are needed: the group alone makes the section appear.
    r.groups = {groupOf("vim", HelperKind::commandLine, me, {})};
    EXPECT_EQ(LookupContent::results(r, me).sections.first().title, "Apps y programas");
}

TEST(LookupContent, theIconOfAVanishedTargetIsTheGenericOneOfItsKind) {
    EXPECT_EQ(LookupContent::iconFacts(std::nullopt).iconName, "unknown");
    EXPECT_EQ(LookupContent::iconFacts(LookupTarget{"/nonexistent/dockhaven/f", true, 1, 2}).iconName, "folder");
    EXPECT_EQ(LookupContent::iconFacts(LookupTarget{"/nonexistent/dockhaven/f", false, 1, 2}).iconName, "text-x-generic");
    // The root folder exists, so its icon comes from the real entry. The folder above does not
    // exist and gets the generic name instead.
    EXPECT_EQ(LookupContent::iconFacts(LookupTarget{"/", true, 1, 2}).iconName, "inode-directory");
}

namespace {

// The members are initialised in the order they are declared: the model needs the harness, and the
// page needs the model and the fakes. Destruction runs the other way, so the page goes before the
// model it refers to. The model and the page are held by pointer so that a test can destroy either
// one early.
struct Page {
    Harness h;
    PageFakes fakes;
    std::unique_ptr<AppModel> model = h.model();
    std::unique_ptr<FilesPage> page = std::make_unique<FilesPage>(*model, fakes.services(h.workers));

    // Opening for writing creates an empty file, and the local QFile closes it on return.
    QString make(const QString& name) {
        const QString path = h.folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // Adds a fake process named proc<pid> that has the file open. The device and file numbers are
    // read with stat, so the file must exist before this is called. The name decides the button
    // texts: pid 31 gives "Stop proc31…".
    void hold(std::int32_t pid, const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        h.source->addSimple(pid, QStringLiteral("proc%1").arg(pid), QStringLiteral("/usr/bin/proc%1").arg(pid),
                            {VnodeRef{path, Platform::encodeDevice(info.st_dev), false, info.st_ino}}, me);
    }
    // A drag from a file manager: enter, then drop; whether each was accepted.
    std::pair<bool, bool> drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The events go to the viewport, which is where a scroll area takes its drags.
        QCoreApplication::sendEvent(page->viewport(), &enter);
        const bool entered = enter.isAccepted();
        // Read between the two events, because the drop ends the targeted state.
        targetedWhileHovering = page->shown().targeted;
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page->viewport(), &dropped);
        return {entered, dropped.isAccepted()};
    }
    bool targetedWhileHovering = false;
};

} // namespace

TEST(FilesPage, aDroppedFileIsLookedUpAndItsHolderShown) {
    Page p;
    EXPECT_EQ(p.page->shown().state, State::idle);
    const QString path = p.make("report.txt");
    p.hold(31, path);
    const auto [entered, dropped] = p.drop({QUrl::fromLocalFile(path)});
    EXPECT_TRUE(entered);
    EXPECT_TRUE(p.targetedWhileHovering);
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(p.page->shown().targeted);
    // The drop only queues the lookup; the page stays in this state until the workers run.
    EXPECT_EQ(p.page->shown().state, State::firstLookup);
    EXPECT_NE(p.page->findChild<QLabel*>("checking"), nullptr);
    p.h.workers->runAll();
    EXPECT_EQ(p.page->shown().state, State::result);
    QLabel* title = p.page->findChild<QLabel*>("lookupTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "report.txt");
    const QList<GroupCard*> cards = p.page->findChildren<GroupCard*>();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first()->accessibleName(), "proc31");
    EXPECT_EQ(cards.first()->shown().release, GroupCardContent::Release::stop);
    QList<std::int64_t> tiles;
    for (const Tile* tile : p.page->findChildren<Tile*>()) {
        tiles.append(tile->value());
    }
    // Just the first two tiles, one process and one file held. The number of processes checked is
    // left out.
    EXPECT_EQ(tiles.mid(0, 2), QList<std::int64_t>({1, 1}));

    // Check Again runs the lookup again, keeping the result in view, and is off meanwhile.
    named<QPushButton>(p.page.get(), "Check Again")->click();
    EXPECT_EQ(p.page->shown().state, State::recheck);
    // The button is looked up anew because the redraw may have replaced it.
    EXPECT_FALSE(named<QPushButton>(p.page.get(), "Check Again")->isEnabled());
    EXPECT_EQ(p.page->findChildren<GroupCard*>().size(), 1);
    // Lets the second lookup finish, so that Clear acts on a result and not on a running check.
    p.h.workers->runAll();

    named<QPushButton>(p.page.get(), "Clear")->click();
    EXPECT_EQ(p.page->shown().state, State::idle);
    EXPECT_TRUE(p.page->findChildren<GroupCard*>().isEmpty());
}

TEST(FilesPage, aDropHandsEveryURLToTheModelWhichLooksUpTheFirstFiftyFiles) {
    Page p;
    // A web link in front of 60 files makes 61 URLs. The lookup has to end with 50 targets: had
    // the link used up a place, there would be 49.
    QList<QUrl> urls = {QUrl("https://example.org/page")};
    for (int i = 0; i < 60; ++i) {
        urls.append(QUrl::fromLocalFile(p.make(QStringLiteral("f%1").arg(i))));
    }
    EXPECT_EQ(p.drop(urls), std::make_pair(true, true));
    p.h.workers->runAll();
    ASSERT_TRUE(p.model->lookup());
    EXPECT_EQ(p.model->lookup()->targets.size(), 50);
    EXPECT_EQ(p.page->findChild<QLabel*>("lookupTitle")->text(), "50 items");

    // Only a web link: taken, nothing looked up; an empty drop is refused.
    p.model->clearLookup();
    EXPECT_EQ(p.drop({QUrl("https://example.org/only")}), std::make_pair(true, true));
    // Nothing was queued, so the accepted link started no lookup.
    EXPECT_EQ(p.h.workers->pending(), 0);
    EXPECT_FALSE(p.page->dropFiles({}));
}

TEST(FilesPage, aVanishedFileGivesTheNoteAboveTheDropZone) {
    Page p;
    const QString path = p.make("brief.txt");
    // The file is removed before the drop, so the URL is well formed but leads nowhere.
    ASSERT_TRUE(QFile::remove(path));
    p.page->dropFiles({QUrl::fromLocalFile(path)});
    p.h.workers->runAll();
    // No target is left, so the page goes back to idle with a note and does not show an empty
    // result.
    EXPECT_EQ(p.page->shown().state, State::idle);
    QLabel* note = p.page->findChild<QLabel*>("lookupNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "That file or folder isn’t there any more.");
}

// The page redraws whenever the model's lookup, note or releasing change, also while a card's
// question is open; the card asked from may be gone when the answer comes.
TEST(FilesPage, aCardModelOrGroupGoneWhileTheQuestionIsOpenReleasesNothing) {
    struct Case {
        const char* name;
        // The card asked from: the page's own, or one standing alone over the same model.
        bool onThePage;
        // Runs while the question is open, between the click and the answer.
        std::function<void(Page&)> meanwhile;
        // Whether the confirmed Stop may still go through.
        bool releases;
    };
    // The answer is the same in each case, so what happens meanwhile decides. A redraw drops the
    // release even though the process still holds the file, because the card that asked has been
    // replaced. The lone cards are there to change the model without a page's redraw taking the
    // card away.
    const Case cases[] = {
        {"nothing changes", true, [](Page&) {}, true},
        {"the page redraws for Check Again", true, [](Page& p) { p.model->recheckLookup(); }, false},
        {"a release's note redraws the page", true, [](Page& p) { p.model->setLookupNote(QStringLiteral("x")); }, false},
        {"the lookup is cleared under a lone card", false, [](Page& p) { p.model->clearLookup(); }, false},
        {"the model goes under a lone card", false, [](Page& p) { p.model.reset(); }, false},
        {"a lone card whose group stays", false, [](Page&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        const QString path = p.make("report.txt");
        p.hold(31, path);
        p.page->dropFiles({QUrl::fromLocalFile(path)});
        p.h.workers->runAll();
        ASSERT_TRUE(p.model->lookup());
        std::unique_ptr<GroupCard> lone;
        if (!c.onThePage) {
            // Built without a parent, so the page's redraws can't delete it; it loses just its
            // group or its model.
            lone = std::make_unique<GroupCard>(*p.model, p.model->lookup()->groups.first(), *p.model->lookup(), false,
                                               p.fakes.services(p.h.workers));
        }
        // The button is searched for inside the card under test. The page has a "Stop proc31…" of
        // its own, which would be the wrong one for a lone card.
        QWidget* root = lone ? static_cast<QWidget*>(lone.get()) : p.page.get();
        QPushButton* stop = named<QPushButton>(root, "Stop proc31…");
        ASSERT_NE(stop, nullptr);
        // The answer that confirms: the two cases in which nothing changes go on to release with
        // it.
        p.fakes.alerts->answers = {1};
        p.fakes.alerts->whileAsking = [&] {
            c.meanwhile(p);
            // What the question's modal loop does with the replaced content.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        stop->click();
        // The question comes once the click has returned.
        EXPECT_TRUE(p.fakes.alerts->asked.isEmpty());
        // Delivers the queued question. The fake then runs whileAsking and gives the answer, so
        // the whole exchange is over when this returns.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(p.fakes.alerts->asked.size(), 1);
        EXPECT_EQ(p.fakes.alerts->asked.first().message, "Stop proc31?");
        // When the model is gone there is nothing left to read; getting this far without touching
        // it is then the check.
        if (p.model) {
            EXPECT_EQ(!p.model->releasing().isEmpty(), c.releases);
        }
        lone.reset();
        p.page.reset();
    }
}

TEST(FilesPage, aCheckAgainAndAReleaseKeepTheScrollPositionAndTheFocus) {
    Page p;
    const QString path = p.make("report.txt");
    // Pids 20 to 49 give 30 cards, a list much taller than the page's 500 pixels.
    for (std::int32_t pid = 20; pid < 50; ++pid) {
        p.hold(pid, path);
    }
    p.page->dropFiles({QUrl::fromLocalFile(path)});
    p.h.workers->runAll();
    ASSERT_EQ(p.page->findChildren<GroupCard*>().size(), 30);
    p.page->resize(700, 500);
    p.page->show();
    QScrollBar* bar = p.page->verticalScrollBar();
    // setValue clamps to the maximum, so with a shorter list the position of 1200 would never be
    // reached.
    ASSERT_GT(bar->maximum(), 1200);
    bar->setValue(1200);
    // Finds the button again on each call. A redraw builds new cards, so a stored pointer could
    // point to a deleted button.
    const auto stopButton = [&](std::int32_t pid) {
        return named<QPushButton>(p.page.get(), QStringLiteral("Stop proc%1…").arg(pid));
    };
    stopButton(40)->setFocus();

    named<QPushButton>(p.page.get(), "Check Again")->click();
    // Checked right after the click and again after the lookup, because the page is redrawn both
    // times.
    EXPECT_EQ(bar->value(), 1200);
    p.h.workers->runAll();
    EXPECT_EQ(bar->value(), 1200);
    // Asks the window for its focus child, which is kept even when the window is not the active
    // one, as may happen in a test run.
    EXPECT_EQ(p.page->window()->focusWidget(), stopButton(40));

    // A release's outcome (the process stays): the list is drawn again where it was.
    p.fakes.alerts->answers = {1};
    // A different card from the focused one: click() does not move the focus, so it must still be
    // on proc40 at the end.
    stopButton(21)->click();
    QCoreApplication::sendPostedEvents();
    // The release is under way until the workers run; then it is over and the list is drawn again.
    EXPECT_EQ(p.model->releasing().size(), 1);
    p.h.workers->runAll();
    EXPECT_TRUE(p.model->releasing().isEmpty());
    EXPECT_EQ(bar->value(), 1200);
    EXPECT_EQ(p.page->window()->focusWidget(), stopButton(40));
}

TEST(FilesPage, longPathsAreCutInTheMiddleToTheWidthTheyHaveAndSaidWhole) {
    Page p;
    const QString folder = p.h.folder.filePath("Projects");
    // The folder that gets dropped is Projects, while the held file lies two levels below it. One
    // label therefore shows a short path and the other a much longer ending.
    const QString deep = folder + "/2024 quarterly reports of the northern region/drafts and versions kept for review";
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString file = deep + "/final-report.txt";
    QFile(file).open(QIODevice::WriteOnly);
    p.hold(60, file);
    p.page->dropFiles({QUrl::fromLocalFile(folder)});
    p.h.workers->runAll();
    p.page->show();

    auto* paths = p.page->findChild<OneLineLabel*>("lookupPaths");
    auto* hold = p.page->findChild<OneLineLabel*>("holdPath");
    ASSERT_NE(paths, nullptr);
    ASSERT_NE(hold, nullptr);
    const QString holdName = hold->text();
    EXPECT_TRUE(holdName.endsWith("drafts and versions kept for review/final-report.txt")) << holdName.toStdString();
    struct Expect {
        OneLineLabel* label;
        QString whole;
        QString end;
    };
    // `whole` is the full path, which the accessible name and the tooltip must carry at either
    // width. `end` is the part that has to survive the cut.
    const Expect labels[] = {{paths, folder, "Projects"}, {hold, file, "final-report.txt"}};
    // The first width is too narrow for both paths, the second has room for them uncut.
    for (const int width : {420, 2400}) {
        p.page->resize(width, 600);
        // The resize only takes effect in the labels once the posted layout events are delivered.
        QCoreApplication::sendPostedEvents();
        for (const Expect& e : labels) {
            SCOPED_TRACE(e.label->objectName().toStdString() + " at " + std::to_string(width));
            const QString shown = e.label->shownText();
            if (width == 420) {
                EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
                // The shortened text has to fit the label's inner width; an ellipsis alone would
                // not prove that nothing is clipped.
                EXPECT_LE(e.label->fontMetrics().horizontalAdvance(shown), e.label->contentsRect().width());
                EXPECT_TRUE(shown.endsWith(e.end)) << shown.toStdString();
                // Together with the ending checked above, this shows that the cut is in the
                // middle.
                EXPECT_EQ(shown.at(0), e.label->text().at(0));
            } else {
                // Compared with the label's own text and not with `whole`, since the text may be a
                // shorter form of the path.
                EXPECT_EQ(shown, e.label->text());
            }
            EXPECT_EQ(e.label->accessibleName(), e.whole);
            EXPECT_EQ(e.label->toolTip(), e.whole.toHtmlEscaped());
        }
    }
}
