/*
 * Checks what a card for one group of holding processes says and does. The GroupCardContent tests
 * hand made-up groups to GroupCardContents and compare texts, colours and buttons without any
 * widget. The GroupCard tests use LookedUp, in which a live model has found a real temporary file
 * held by a fake process, and click the card made from it. A click on Quit or Stop leads through a
 * posted event to the question and from there to the worker queue, so the tests send posted events
 * before reading the alerts and run the queue before reading the quitter's log.
 */
#include "DockhavenApp/Views/GroupCard.h"
#include "DockhavenKit/Lookup/GroupPolicy.h"
#include "Platform/DeviceNumber.h"
#include "Platform/Desktop/Symbols.h"
#include "tests/DockhavenApp/Windows/PageFakes.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QIcon>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ModelHarness;
using Release = GroupCardContent::Release;

namespace {

// Takes the path first, since most tests care about nothing else; what it leaves out is an open
// file that is not being written.
Hold hold(const QString& path, HoldKind kind = HoldKind::openFile, bool writing = false) {
    return {kind, path, writing};
}

// Makes one process for each inner list, with pids counting up from 100; an empty list is a
// process without holds. So {seven, {}, {}} gives 100, 101 and 102, with all the holds on 100. The
// group's id is the same whatever the name, so these groups cannot be told apart by it.
HolderGroup group(const QString& name, HelperKind kind, QList<QList<Hold>> holdsPerProcess) {
    HolderGroup g;
    g.id = "pid:" + QString::number(100);
    g.name = name;
    g.kind = kind;
    std::int32_t pid = 100;
    for (const QList<Hold>& holds : holdsPerProcess) {
        Holder h;
        h.pid = pid++;
        h.name = name;
        h.uid = me;
        h.kind = kind;
        h.holds = holds;
        g.holders.append(h);
    }
    return g;
}

// A lookup with a single target. The tests pass "/d" because the paths of their holds lie below
// it.
LookupResult resultFor(const QString& folder) {
    LookupResult r;
    r.targets = {LookupTarget{folder, true, 1, 2}};
    return r;
}

using A = HolderAction;

} // namespace

TEST(GroupCardContent, theActionsDecideTheButtons) {
    const HolderGroup g = group("Editor", HelperKind::app, {{hold("/d/a.txt")}});
    // One row of input and result: the actions offered and whether a release is under way, then
    // the release button and whether Show is there.
    struct Case {
        QList<HolderAction> actions;
        bool releasing;
        Release release;
        bool show;
    };
    // Quit wins when both quitting and ending are offered. Waiting gives no button of its own. A
    // release under way replaces Quit and Stop alike with the asking state but leaves Show as the
    // actions have it.
    const QList<Case> cases = {
        {{A::quitApp, A::showApp}, false, Release::quit, true},
        {{A::endProcess}, false, Release::stop, false},
        {{A::showApp}, false, Release::none, true},
        {{}, false, Release::none, false},
        {{A::waitAndRetry}, false, Release::none, false},
        {{A::quitApp, A::endProcess}, false, Release::quit, false},
        {{A::quitApp, A::showApp}, true, Release::asking, true},
        {{A::endProcess}, true, Release::asking, false},
    };
    for (const Case& c : cases) {
        const GroupCardContent content = GroupCardContents::content(g, resultFor("/d"), false, c.actions, c.releasing);
        EXPECT_EQ(content.release, c.release);
        EXPECT_EQ(content.showsShow, c.show);
        // The file to show comes from the holds alone, so each row expects the same path, even the
        // one without actions.
        EXPECT_EQ(content.revealPath, QString("/d/a.txt"));
    }
    const GroupCardContent quit = GroupCardContents::content(g, resultFor("/d"), false, {A::quitApp, A::showApp}, false);
    EXPECT_EQ(quit.releaseTitle, "Quit Editor");
    EXPECT_EQ(quit.releaseTooltip,
              "Ask it to quit, the same as closing its windows (it can ask you to save).");
    EXPECT_EQ(quit.showAccessibleName, "Show Editor");
    EXPECT_EQ(quit.revealTooltip, "Show the file in the file manager");
    EXPECT_EQ(quit.revealAccessibleName, "Show the file Editor is using in the file manager");
    EXPECT_EQ(GroupCardContents::content(g, resultFor("/d"), false, {A::endProcess}, false).releaseTitle, "Stop Editor…");
    // There are no actions here, so this title comes from the release under way and not from what
    // is offered.
    EXPECT_EQ(GroupCardContents::content(g, resultFor("/d"), false, {}, true).releaseTitle, "Asking it to quit…");

    // Quit is polite or not offered: an app no window of which can be asked gets neither Quit nor Show.
    // Qt 6.4 compares two empty lists of plain values with memcmp(nullptr, nullptr, 0), which the
    // sanitizer run rejects; emptiness says the same.
    EXPECT_TRUE(GroupCardContents::offered({A::quitApp, A::showApp}, false).isEmpty());
    // The second argument tells whether the app can be asked. If not, Quit and Show drop out,
    // while ending a process stays.
    EXPECT_EQ(GroupCardContents::offered({A::endProcess}, false), QList<HolderAction>({A::endProcess}));
    EXPECT_EQ(GroupCardContents::offered({A::quitApp, A::showApp}, true), QList<HolderAction>({A::quitApp, A::showApp}));
}

TEST(GroupCardContent, titleTintMarksAndHolds) {
    QList<Hold> seven;
    for (int i = 0; i < 7; ++i) {
        seven.append(hold(QStringLiteral("/d/f%1").arg(i)));
    }
    // Three processes, of which just the first holds anything. The count is of processes, not of
    // those with holds.
    const HolderGroup many = group("tar", HelperKind::commandLine, {seven, {}, {}});
    const GroupCardContent content = GroupCardContents::content(many, resultFor("/d"), false, {}, false);
    EXPECT_EQ(content.title, "tar");
    // The title is already the program's name, so there is nothing to put beside it.
    EXPECT_TRUE(content.nameBeside.isEmpty());
    EXPECT_EQ(content.processes, "3 processes");
    // Five of the seven holds are listed, which leaves 7 - 5 = 2 for the line below them.
    EXPECT_EQ(content.holds.size(), 5);
    EXPECT_EQ(content.moreHolds, "And 2 more");
    EXPECT_EQ(content.holds.first().pathName, "f0");
    EXPECT_EQ(content.tint, "orange");
    EXPECT_TRUE(content.writingMark.isEmpty());
    EXPECT_TRUE(content.leftAloneBadge.isEmpty());
    EXPECT_EQ(content.iconFill, "gray");

    const HolderGroup one = group("Editor", HelperKind::app, {{hold("/d/a")}});
    // A count is given from two processes up; a single one leaves it empty.
    EXPECT_TRUE(GroupCardContents::content(one, resultFor("/d"), false, {}, false).processes.isEmpty());
    EXPECT_EQ(GroupCardContents::content(one, resultFor("/d"), false, {}, false).iconFill, "accent");

    const HolderGroup spotlight = group("tracker-miner-fs-3", HelperKind::spotlight, {{hold("/d/a")}});
    // The third argument marks the group as one to be left alone, which brings the badge and the
    // quiet tint.
    const GroupCardContent indexed = GroupCardContents::content(spotlight, resultFor("/d"), true, {}, false);
    // A kind with a title of its own takes the place of the process name, which moves beside it so
    // that it can still be read.
    EXPECT_EQ(indexed.title, "File indexing");
    EXPECT_EQ(indexed.nameBeside, "tracker-miner-fs-3");
    EXPECT_EQ(indexed.leftAloneBadge, "Left alone");
    EXPECT_EQ(indexed.advice,
              "Dockhaven never quits the system’s own services. They usually let go within a few "
              "seconds; check again in a moment.");
    EXPECT_EQ(indexed.tint, "secondary");

    const HolderGroup writer = group("dd", HelperKind::commandLine, {{hold("/d/img", HoldKind::openFile, true)}});
    EXPECT_EQ(GroupCardContents::content(writer, resultFor("/d"), false, {}, false).tint, "red");
    EXPECT_EQ(GroupCardContents::content(writer, resultFor("/d"), false, {}, false).writingMark, "Writing");
    // The same writer as above, now left alone: that outranks writing, and red gives way to the
    // quiet tint.
    EXPECT_EQ(GroupCardContents::content(writer, resultFor("/d"), true, {}, false).tint, "secondary");
    EXPECT_EQ(GroupCardContents::content(writer, resultFor("/d"), false, {}, false).holds.first().word,
              "Writing");

    // Running from the folder is no file to show; an open file behind it is.
    const HolderGroup runs = group("sleep", HelperKind::commandLine, {{hold("/d/bin/sleep", HoldKind::runningFrom)}});
    EXPECT_FALSE(GroupCardContents::content(runs, resultFor("/d"), false, {}, false).revealPath);
    // The program file comes first in the list, so the file to show is picked by the kind of hold
    // and not by position.
    const HolderGroup both = group("sleep", HelperKind::commandLine,
                                   {{hold("/d/bin/sleep", HoldKind::runningFrom), hold("/d/log.txt")}});
    EXPECT_EQ(GroupCardContents::content(both, resultFor("/d"), false, {}, false).revealPath, QString("/d/log.txt"));

    // A path is plain text on the row and escaped in its tooltip.
    const HolderGroup marked = group("x", HelperKind::commandLine, {{hold("/d/<b>bold</b> & co")}});
    // Qt guesses the format of a tooltip and would take the raw path for markup; escaped, it reads
    // as the path itself.
    EXPECT_EQ(GroupCardContents::content(marked, resultFor("/d"), false, {}, false).holds.first().tooltip,
              "/d/&lt;b&gt;bold&lt;/b&gt; &amp; co");
}

TEST(GroupCardContent, theQuestionsAskBeforeQuittingOrStopping) {
    const HolderGroup g = group("dd", HelperKind::commandLine, {{hold("/d/img", HoldKind::openFile, true)}});
    const AlertDescription quit = GroupCardContents::quitQuestion(g);
    EXPECT_EQ(quit.message, "Quit dd?");
    EXPECT_EQ(quit.buttons, QList<AlertButton>({{"Quit", true, false, false}, {"Cancel", false, false, true}}));
    // The answer carries the index of the pressed button. Here 0 is Quit; the stop question puts
    // Cancel first, so there 1 confirms. Swapping the buttons of either question means changing
    // its check too.
    EXPECT_TRUE(GroupCardContents::quitConfirmed({0, {}}));
    EXPECT_FALSE(GroupCardContents::quitConfirmed({1, {}}));

    const AlertDescription stop = GroupCardContents::stopQuestion(g);
    EXPECT_EQ(stop.message, "Stop dd?");
    // The second paragraph is there because the group has a hold that writes. The reader below
    // gets the first paragraph alone.
    EXPECT_EQ(stop.informative, "Stopping a command-line program ends it at once. Unsaved work in it is "
                                "lost.\n\nIt’s writing to the file "
              "right now. Stopping it now can leave that file incomplete.");
    EXPECT_EQ(stop.buttons, QList<AlertButton>({{"Cancel", true, false, true}, {"Stop", false, true, false}}));
    EXPECT_TRUE(GroupCardContents::stopConfirmed({1, {}}));
    EXPECT_FALSE(GroupCardContents::stopConfirmed({0, {}}));
    const HolderGroup reader = group("cat", HelperKind::commandLine, {{hold("/d/img")}});
    EXPECT_EQ(GroupCardContents::stopQuestion(reader).informative,
              "Stopping a command-line program ends it at once. Unsaved work in it is lost.");
}

TEST(GroupCardContent, speaksSpanish) {
    SpanishWords spanish;
    // Stops the test if the Spanish words are not in place, since each comparison below would then
    // fail for that one reason.
    ASSERT_TRUE(spanish.isInstalled());
    // Just the second process writes, which is enough for the writing mark of the whole group.
    const HolderGroup g = group("Editor", HelperKind::app, {{hold("/d/a")}, {hold("/d/b", HoldKind::openFile, true)}});
    // Left alone and offered Quit at once: the content takes the actions as given, so leaving them
    // out for such a group is up to the caller.
    const GroupCardContent content = GroupCardContents::content(g, resultFor("/d"), true, {A::quitApp, A::showApp}, false);
    EXPECT_EQ(content.releaseTitle, "Salir de Editor");
    EXPECT_EQ(content.processes, "2 procesos");
    EXPECT_EQ(content.writingMark, "Escribiendo");
    EXPECT_EQ(content.leftAloneBadge, "Se deja en paz");
    EXPECT_EQ(content.showTitle, "Mostrar");
    EXPECT_EQ(content.revealTooltip, "Mostrar el archivo en el gestor de archivos");
    EXPECT_EQ(GroupCardContents::stopQuestion(g).message, "¿Detener Editor?");
    EXPECT_EQ(GroupCardContents::quitQuestion(g).buttons.first().title, "Salir");
}

namespace {

// A live model over fakes that has looked up a file held by one process.
struct LookedUp {
    // Declared before the model, so the model is destroyed while the harness and the fakes it
    // works with still exist.
    Harness h;
    PageFakes fakes;
    std::unique_ptr<AppModel> model;
    QString path;

    LookedUp(const QString& name, std::int32_t pid, bool app) {
        // The name has an ampersand and a tag in it, so the card's path label and tooltip are
        // tried with text that could pass for markup.
        path = h.folder.filePath("held & <i>.txt");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        struct stat info {};
        // The fake process refers to the file by path, device and inode. Taking the numbers from
        // the real file makes the reference name the very file that is looked up.
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        h.source->addSimple(pid, name, "/usr/bin/" + name,
                            {VnodeRef{path, Platform::encodeDevice(info.st_dev), false, info.st_ino}}, me);
        // An app has to be known in three places: as a regular app, as running, and in the page's
        // fakes as one that can be asked to quit. Without this the process counts as a
        // command-line program, whose card offers Stop.
        if (app) {
            h.regularApps.insert(pid);
            h.runningApps.insert(pid);
            fakes.askable.insert(pid);
        }
        model = h.model();
        model->lookup({QUrl::fromLocalFile(path)});
        h.workers->runAll();
        // The tests take the first group without looking, so there has to be exactly one. EXPECT
        // is used because the ASSERT macros return from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(model->lookup() && model->lookup()->groups.size() == 1);
    }

    // Builds the card from the lookup the model has now. It refers to the model, so tests declare
    // it after this struct and it goes first.
    std::unique_ptr<GroupCard> card() {
        return std::make_unique<GroupCard>(*model, model->lookup()->groups.first(), *model->lookup(), false,
                                           fakes.services(h.workers));
    }
};

} // namespace

TEST(GroupCard, quitAsksThenAsksTheAppPolitely) {
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    // The icon theme belongs to the whole process. The guard puts the old one back even when an
    // ASSERT leaves the test early.
    const auto restore = qScopeGuard([&theme] { QIcon::setThemeName(theme); });
    // The texts below say "App 41" and not "Edit & Go": an app goes by the name the harness gives
    // it for its pid, not by its process name.
    LookedUp l("Edit & Go", 41, true);
    auto card = l.card();
    l.h.workers->runAll();  // the icon's entry: none is installed for the harness's app
    // Without an entry, the theme's icon of an application where the theme has one.
    if (QIcon::hasThemeIcon(QStringLiteral("application-x-executable"))) {
        EXPECT_EQ(card->icon()->property("iconName").toString(), "application-x-executable");
        EXPECT_FALSE(card->icon()->pixmap().isNull());
    } else {
        EXPECT_FALSE(card->icon()->property("iconName").isValid());
    }
    // Holds in both branches above: the symbol is noted on the label whether or not the theme
    // supplies a picture.
    EXPECT_EQ(Platform::Symbols::shownBy(card->icon()), "app.fill");
    QPushButton* quit = named<QPushButton>(card.get(), "Quit App 41");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->text(), "Quit App 41");
    l.fakes.alerts->answers = {1};  // Cancel
    quit->click();
    // The question comes once the click has returned.
    EXPECT_TRUE(l.fakes.alerts->asked.isEmpty());
    // Delivers the posted step that puts the question. The fake answers at once, so the cancelled
    // press is over when this returns.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(l.fakes.alerts->asked.size(), 1);
    EXPECT_EQ(l.h.workers->pending(), 0);
    EXPECT_TRUE(l.h.quitter->log.isEmpty());

    l.fakes.alerts->answers = {0};
    quit->click();
    QCoreApplication::sendPostedEvents();
    // The group is marked as releasing as soon as the question is confirmed, before any worker has
    // run; the card can say so while the app is being asked.
    EXPECT_TRUE(l.model->releasing().contains(l.model->lookup()->groups.first().id));
    EXPECT_EQ(l.fakes.alerts->asked.last().message, "Quit App 41?");
    l.h.workers->runAll();
    // One entry for two presses: the cancelled one left nothing. It is "quitApp", the polite way,
    // and not "terminate".
    EXPECT_EQ(l.h.quitter->log, QStringList({"quitApp 41"}));
    EXPECT_EQ(l.model->lookupNote(), QString("App 41 let go."));

    // Show and the file button ask no question, so their effect can be read right after the click,
    // without sending events.
    named<QPushButton>(card.get(), "Show App 41")->click();
    EXPECT_EQ(l.fakes.shown, QList<std::int32_t>({41}));
    QAbstractButton* reveal = named<QAbstractButton>(card.get(), "Show the file App 41 is using in the file manager");
    ASSERT_NE(reveal, nullptr);
    reveal->click();
    EXPECT_EQ(l.fakes.desktop->asked, QStringList({"reveal " + l.path}));
    const QLabel* pathLabel = nullptr;
    for (const QLabel* label : card->findChildren<QLabel*>()) {
        // The label is found by its tooltip, which holds the escaped path, while its own text has
        // to stay plain.
        if (label->toolTip() == l.path.toHtmlEscaped()) {
            pathLabel = label;
        }
    }
    ASSERT_NE(pathLabel, nullptr);
    EXPECT_EQ(pathLabel->textFormat(), Qt::PlainText);
}

TEST(GroupCard, anAppThatCannotBeAskedIsOfferedNoQuit) {
    LookedUp l("Editor", 42, true);
    // Cleared before the card is made, so its first look already goes without Quit and Show. The
    // process is still a running, regular app.
    l.fakes.askable.clear();
    auto card = l.card();
    EXPECT_EQ(card->shown().release, Release::none);
    EXPECT_FALSE(card->shown().showsShow);
    EXPECT_EQ(named<QPushButton>(card.get(), "Quit App 42"), nullptr);
}

TEST(GroupCard, stopAsksThenEndsTheProgramThroughTheCheckedSignal) {
    LookedUp l("cp & co", 43, false);
    auto card = l.card();
    QPushButton* stop = named<QPushButton>(card.get(), "Stop cp & co…");
    ASSERT_NE(stop, nullptr);
    // Qt takes a single "&" in a button's text for a shortcut mark, so it is doubled there. The
    // accessible name, by which the button was found, keeps the single one.
    EXPECT_EQ(stop->text(), "Stop cp && co…");
    // The stop question has Cancel as button 0 and Stop as button 1, the other way round from the
    // quit question.
    l.fakes.alerts->answers = {0};  // Cancel
    stop->click();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(l.h.quitter->log.isEmpty());
    l.fakes.alerts->answers = {1};  // Stop
    stop->click();
    QCoreApplication::sendPostedEvents();
    l.h.workers->runAll();
    // A program that is not an app is ended by a signal to its pid, here once, for the confirmed
    // press alone.
    EXPECT_EQ(l.h.quitter->log, QStringList({"terminate 43"}));
}

TEST(GroupCardIcon, anAppShowsItsDesktopEntrysIconAndEveryOtherGroupItsKindsSymbol) {
    QTemporaryDir data;
    // Desktop entries are looked for in "applications" below the data directory, so this makes the
    // test's own entries the user's. It is declared after the directory and so ends before the
    // directory is removed.
    ScopedEnvironment environment("XDG_DATA_HOME", QFile::encodeName(data.path()));
    ASSERT_TRUE(QDir(data.path()).mkpath("applications"));
    // The file closes when the lambda ends, which writes its content out before an entry is read.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(data.filePath("applications/" + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nIcon=accessories-text-editor\n");
    write("org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nIcon=/nonexistent/gone.png\n");
    // A theme icon comes back by its name, whereas an icon given as a path to a file that does not
    // exist counts as none.
    EXPECT_EQ(GroupCardContents::entryIcon("org.example.Editor.desktop"), "accessories-text-editor");
    EXPECT_EQ(GroupCardContents::entryIcon("org.example.Gone.desktop"), "");
    EXPECT_EQ(GroupCardContents::entryIcon("org.example.Missing.desktop"), "");
    // This path leads back to the entry that was found above, yet gives nothing: an entry is named
    // by its id, and a way through other directories is not accepted.
    EXPECT_EQ(GroupCardContents::entryIcon("../applications/org.example.Editor.desktop"), "");

    HolderGroup app = group("Editor", HelperKind::app, {{hold("/d/a")}});
    app.holders.first().app = AppIdentity{"Editor", QString("org.example.Editor.desktop"), true};
    EXPECT_EQ(GroupCardContents::iconEntry(app), QString("org.example.Editor.desktop"));
    // A copy that keeps the app's identity and differs in kind alone, which is enough to lose the
    // entry. The last case is the reverse, an app without an identity. Both are needed for an icon
    // of its own.
    HolderGroup tool = app;
    tool.kind = HelperKind::commandLine;
    EXPECT_FALSE(GroupCardContents::iconEntry(tool));
    EXPECT_FALSE(GroupCardContents::iconEntry(group("Editor", HelperKind::app, {{hold("/d/a")}})));
}

TEST(GroupCardContent, outsideNamesComeThroughAsTheyAre) {
    for (const QString& name : hostileNames()) {
        // Just the path is cut to 50 characters. The group keeps the full name, and the texts
        // below have to carry it whole.
        const HolderGroup g = group(name, HelperKind::commandLine, {{hold("/d/" + name.left(50))}});
        const GroupCardContent content = GroupCardContents::content(g, resultFor("/d"), false, {A::endProcess}, false);
        EXPECT_EQ(content.title, name);
        // The name is put into a sentence here, so it must come out unchanged even if it holds
        // something that looks like a placeholder or markup.
        EXPECT_EQ(content.releaseTitle, "Stop " + name + "…");
        EXPECT_EQ(GroupCardContents::stopQuestion(g).message, "Stop " + name + "?");
        EXPECT_EQ(content.revealAccessibleName, "Show the file " + name + " is using in the file manager");
    }
}
