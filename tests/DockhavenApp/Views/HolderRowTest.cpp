/*
 * Checks how one process that holds a drive is presented, first as plain data and then as a live
 * widget. The look tests call holderRowLook with a holder, a compact flag, the user's uid and a
 * predicate that says whether an app can be asked, and compare the fields that come back. The
 * widget tests build a HolderRow over RowRig, whose fakes record what a click asks of the desktop
 * or of the running apps. Buttons are found by accessible name and labels by object name, so
 * changing either name breaks these tests.
 */
#include "DockhavenApp/Model/AppQuitter.h"
#include "DockhavenApp/Views/HolderRow.h"
#include "DockhavenApp/Views/ViewText.h"
#include "Platform/Desktop/Symbols.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/desktop/FakeDesktop.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The uid that counts as the current user. holder() gives it to each holder and RowRig sets it as
// currentUID, so a process belongs to the user unless a test overwrites its uid.
constexpr std::uint32_t me = 501;

// Only the app kind gets an AppIdentity; for other kinds h.app stays as Holder's default leaves
// it. The executable path is derived from the name, so "cp" becomes /usr/bin/cp.
Holder holder(std::int32_t pid, const QString& name, HelperKind kind, QList<Hold> holds = {}) {
    Holder h;
    h.pid = pid;
    h.name = name;
    h.uid = me;
    h.kind = kind;
    h.executablePath = QStringLiteral("/usr/bin/") + name;
    h.holds = std::move(holds);
    if (kind == HelperKind::app) {
        h.app = AppIdentity{name, QStringLiteral("org.example.") + name, true};
    }
    return h;
}

Hold openFile(const QString& path, bool writing = false) {
    return Hold{HoldKind::openFile, path, writing};
}

// The two fixed answers to whether an app can be asked to quit or come forward. Both ignore the
// holder, so two rows built from the same holder differ through this answer alone.
const CanAsk everyApp = [](const Holder&) { return true; };
const CanAsk noApp = [](const Holder&) { return false; };

TEST(HolderRowLook, NamesTheHolderByItsKind) {
    Holder spotlight = holder(40, QStringLiteral("mds_stores"), HelperKind::spotlight);
    // Replaces the default uid, so that this process is not one of the user's own.
    spotlight.uid = 0;
    const HolderRowLook named = holderRowLook(spotlight, false, me, everyApp);
    EXPECT_EQ(named.title, QStringLiteral("File indexing"));
    EXPECT_EQ(named.secondName, QStringLiteral("mds_stores"));
    EXPECT_EQ(named.symbol, QStringLiteral("magnifyingglass"));
    // The predicate answered yes, yet no Show is offered: that answer alone is not enough for a
    // process that is no app.
    EXPECT_FALSE(named.offersShow);

    // When the process name equals the title, a second name would only repeat it, so it has to be
    // nullopt and not an equal string.
    spotlight.name = QStringLiteral("File indexing");
    EXPECT_EQ(holderRowLook(spotlight, false, me, everyApp).secondName, std::nullopt);

    const Holder app = holder(41, QStringLiteral("Notes"), HelperKind::app, {openFile(QStringLiteral("/m/a.txt"))});
    const HolderRowLook appRow = holderRowLook(app, false, me, everyApp);
    EXPECT_EQ(appRow.title, QStringLiteral("Notes"));
    EXPECT_EQ(appRow.secondName, std::nullopt);
    EXPECT_TRUE(appRow.offersShow);
    EXPECT_EQ(appRow.showName, QStringLiteral("Show Notes"));
    EXPECT_EQ(appRow.advice, QStringLiteral("Save your work and quit it, or close the file."));

    Holder named2 = holder(42, QStringLiteral("proc"), HelperKind::commandLine);
    named2.namedByMacOS = true;
    EXPECT_TRUE(holderRowLook(named2, true, me, everyApp).namedBySystem);
}

TEST(HolderRowLook, ShowsTheDetailAndRevealInFullRowsOnly) {
    // Both holds are open files and only the first is written to. The detail shortens
    // /m/dir/report.odt to its last part, while the reveal path keeps it in full.
    const Holder writer = holder(50, QStringLiteral("Notes"), HelperKind::app,
                                 {openFile(QStringLiteral("/m/dir/report.odt"), true), openFile(QStringLiteral("/m/b"))});
    const HolderRowLook full = holderRowLook(writer, false, me, everyApp);
    EXPECT_TRUE(full.writing);
    EXPECT_EQ(full.detail, QStringLiteral("Writing to report.odt"));
    EXPECT_EQ(full.revealPath, QStringLiteral("/m/dir/report.odt"));
    EXPECT_EQ(full.revealName, QStringLiteral("Show the file Notes is using in the file manager"));
    EXPECT_EQ(full.revealTip, QStringLiteral("Show the file in the file manager"));

    // The same holder in a compact row: the writing mark survives, the detail and the reveal path
    // are dropped.
    const HolderRowLook compact = holderRowLook(writer, true, me, everyApp);
    EXPECT_TRUE(compact.writing);
    EXPECT_EQ(compact.detail, std::nullopt);
    EXPECT_EQ(compact.revealPath, std::nullopt);

    // Writing through a later hold: the mark shows, the detail tells of the first hold.
    const Holder later = holder(51, QStringLiteral("cp"), HelperKind::commandLine,
                                {Hold{HoldKind::currentFolder, QStringLiteral("/m/photos"), false},
                                 openFile(QStringLiteral("/m/photos/x.jpg"), true)});
    const HolderRowLook laterRow = holderRowLook(later, false, me, everyApp);
    EXPECT_TRUE(laterRow.writing);
    EXPECT_EQ(laterRow.detail, QStringLiteral("Working in photos"));
    // The reveal passes over the current folder and takes the open file, so the detail (photos)
    // and the reveal (x.jpg) may speak of different holds.
    EXPECT_EQ(laterRow.revealPath, QStringLiteral("/m/photos/x.jpg"));

    const Holder runner = holder(52, QStringLiteral("tool"), HelperKind::commandLine,
                                 {Hold{HoldKind::runningFrom, QStringLiteral("/m/tool"), false}});
    const HolderRowLook runnerRow = holderRowLook(runner, false, me, everyApp);
    EXPECT_EQ(runnerRow.detail, QStringLiteral("Running from this drive"));
    // Running from the drive gives a detail but nothing to reveal.
    EXPECT_EQ(runnerRow.revealPath, std::nullopt);

    const Holder nothing = holder(53, QStringLiteral("idle"), HelperKind::commandLine);
    // With no holds both fields are nullopt, not empty strings.
    EXPECT_EQ(holderRowLook(nothing, false, me, everyApp).detail, std::nullopt);
    EXPECT_EQ(holderRowLook(nothing, false, me, everyApp).revealPath, std::nullopt);
}

TEST(HolderRowLook, AnAppThatCannotBeAskedIsNotOfferedShowAndIsToldWhy) {
    const Holder app = holder(60, QStringLiteral("Notes"), HelperKind::app, {openFile(QStringLiteral("/m/a"))});
    const HolderRowLook row = holderRowLook(app, false, me, noApp);
    EXPECT_FALSE(row.offersShow);
    EXPECT_EQ(row.advice, QStringLiteral("Save your work and quit it, or close the file. Dockhaven can’t ask it to "
                                         "quit or come forward here: no window of it can be reached."));
    SpanishWords spanish;
    // The look is computed again because `row` already carries its English strings; the words are
    // chosen when holderRowLook runs.
    const HolderRowLook es = holderRowLook(app, false, me, noApp);
    EXPECT_TRUE(es.advice.endsWith(QStringLiteral("no alcanza ninguna de sus ventanas."))) << es.advice.toStdString();
    EXPECT_EQ(holderRowLook(app, false, me, everyApp).showName, QStringLiteral("Mostrar Notes"));
    EXPECT_EQ(holderRowLook(app, false, me, everyApp).revealTip,
              QStringLiteral("Mostrar el archivo en el gestor de archivos"));
}

// Keeps its own pointers to the fakes that it also hands to the services, so a test can click in a
// row and then read what arrived. The quitter works over the same `apps`, which is how a click on
// Show ends up in apps->shown.
struct RowRig {
    std::shared_ptr<FakeRunningApps> apps = std::make_shared<FakeRunningApps>();
    std::shared_ptr<FakeDesktopActions> desktop = std::make_shared<FakeDesktopActions>();
    CardServices services;

    RowRig() {
        services.quitter = std::make_shared<AppQuitter>(apps);
        services.desktop = desktop;
        services.currentUID = me;
    }

    // Registers a regular app with windows. The test passes the same pid here and to holder(),
    // which ties the row to the running app.
    void runApp(std::int32_t pid, const QString& name) {
        Platform::RunningApp app;
        app.pid = pid;
        app.name = name;
        app.regular = true;
        app.hasWindows = true;
        apps->add(app);
    }
};

// Searches all descendants and returns nullptr when no button has that accessible name. A test
// that wants the button must assert on the result before using it; others compare with nullptr to
// prove that it is absent.
QAbstractButton* button(const QWidget& row, const QString& name) {
    for (QAbstractButton* b : row.findChildren<QAbstractButton*>()) {
        if (b->accessibleName() == name) {
            return b;
        }
    }
    return nullptr;
}

TEST(HolderRow, ShowBringsTheAppForwardThroughTheQuitter) {
    RowRig rig;
    rig.runApp(70, QStringLiteral("Notes"));
    const Holder app = holder(70, QStringLiteral("Notes"), HelperKind::app, {openFile(QStringLiteral("/m/a"))});
    HolderRow row(rig.services, app, true);
    QAbstractButton* show = button(row, QStringLiteral("Show Notes"));
    ASSERT_NE(show, nullptr);
    // The visible text is short; the accessible name adds which app is meant.
    EXPECT_EQ(show->text(), QStringLiteral("Show"));
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(rig.apps->shown, QList<std::int32_t>{70});

    // The app quit meanwhile: nothing is raised.
    rig.apps->known.clear();
    rig.apps->windowOrder.clear();
    QTest::mouseClick(show, Qt::LeftButton);
    // Still the one entry from the first click. A second raise would have made the list {70, 70}.
    EXPECT_EQ(rig.apps->shown, QList<std::int32_t>{70});
}

TEST(HolderRow, NoQuitterNoShow) {
    RowRig rig;
    // Must come before the row is built, so that the row is constructed without a quitter.
    rig.services.quitter.reset();
    const Holder app = holder(71, QStringLiteral("Notes"), HelperKind::app, {openFile(QStringLiteral("/m/a"))});
    HolderRow row(rig.services, app, false);
    EXPECT_EQ(button(row, QStringLiteral("Show Notes")), nullptr);
    // A row without a quitter gives the same advice as an app that can't be asked.
    EXPECT_TRUE(row.look().advice.contains(QStringLiteral("no window of it can be reached")));
}

TEST(HolderRow, RevealShowsTheHeldFileOnly) {
    RowRig rig;
    // The space, the accented letter and the ending " (deleted)" must all reach the desktop
    // unaltered.
    const Holder writer = holder(72, QStringLiteral("dd"), HelperKind::commandLine,
                                 {openFile(QStringLiteral("/m/a b/é.img (deleted)"), true)});
    HolderRow full(rig.services, writer, false);
    QAbstractButton* reveal = button(full, QStringLiteral("Show the file dd is using in the file manager"));
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(Platform::Symbols::shownBy(reveal), QStringLiteral("magnifyingglass"));
    EXPECT_EQ(reveal->toolTip(), QStringLiteral("Show the file in the file manager"));
    QTest::mouseClick(reveal, Qt::LeftButton);
    // As the core gave it; the desktop's reveal opens nothing for a path that is gone.
    EXPECT_EQ(rig.desktop->revealedFiles, QStringList{QStringLiteral("/m/a b/é.img (deleted)")});

    HolderRow compact(rig.services, writer, true);
    // A compact row has neither the button nor the detail label as a child at all; they are not
    // merely hidden.
    EXPECT_EQ(button(compact, QStringLiteral("Show the file dd is using in the file manager")), nullptr);
    EXPECT_EQ(compact.findChild<QLabel*>(QStringLiteral("detail")), nullptr);
    EXPECT_NE(compact.findChild<QLabel*>(QStringLiteral("writing")), nullptr);
}

TEST(HolderRow, TheDetailIsCutInTheMiddleAndSaidWhole) {
    RowRig rig;
    // Long enough not to fit the width set below, and with "&" and "<1>" in it so that the
    // escaping of the tooltip can be seen.
    const QString path = QStringLiteral("/m/photos/Photos from the summer holiday by the sea, edited & kept <1>.jpg");
    const Holder reader = holder(73, QStringLiteral("viewer"), HelperKind::commandLine, {openFile(path)});
    HolderRow row(rig.services, reader, false);
    auto* detail = row.findChild<OneLineLabel*>(QStringLiteral("detail"));
    ASSERT_NE(detail, nullptr);
    row.resize(240, row.sizeHint().height());
    row.show();
    // Delivers the pending layout requests, so the label has its final width before its shown text
    // is read.
    QCoreApplication::sendPostedEvents();
    const QString shown = detail->shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    // The start and the end of "Has … open" stay.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Has Photos"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".jpg open"))) << shown.toStdString();
    EXPECT_EQ(detail->accessibleName(), detail->text());
    // Qt may read a tooltip as rich text, where "<1>" would be taken for a tag. The escaped form
    // has "&lt;1&gt;" and "&amp;" instead. The accessible name stays unescaped.
    EXPECT_EQ(detail->toolTip(), detail->text().toHtmlEscaped());
}

TEST(HolderRow, ShowsNamesAsPlainText) {
    RowRig rig;
    for (const QString& name : hostileNames()) {
        // The name goes into the path as well, so both the title and the detail carry it.
        const Holder h = holder(80, name, HelperKind::commandLine, {openFile(QStringLiteral("/m/") + name)});
        HolderRow row(rig.services, h, false);
        auto* title = row.findChild<QLabel*>(QStringLiteral("title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), name);
        for (QLabel* label : row.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                // QLabel's default format guesses from the text and would render a name that looks
                // like markup. Each label with text therefore has to be set to plain text
                // explicitly.
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            }
        }
        row.resize(360, row.sizeHint().height());
        // Renders the row into a pixmap that is thrown away, so the painting code runs with each
        // of the names too.
        row.grab();
    }
}

} // namespace
