/*
 * Checks what the menu panel shows as plain values, without building a widget: facts go in, and
 * texts, flags, job lines and a frame come out to be compared with tables. The last two tests
 * start from an AppModel of the harness instead, to cover the step from model state to panel.
 * Wording is checked in English first and in Spanish after a SpanishWords object is made, because
 * the language stays switched while that object lives; an English check placed after it in the
 * same test would fail.
 */
#include "DockhavenApp/Panel/MenuPanelShown.h"
#include "DockhavenApp/Panel/PanelHost.h"
#include "DockhavenApp/Words/RuleWords.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

DriveReport ejectedReport(const QString& name, qint64 secondsAgo) {
    DriveReport report;
    // The disk name comes from the first letter, Alpha giving sda and Beta sdb, so reports that
    // should belong to different drives need different initials.
    report.drive = ModelHarness::drive(name, QStringLiteral("sd") + name.left(1).toLower(), 0x811);
    report.verdict = DriveVerdict::ejected();
    // A negative age gives a date ahead of now: -30 lies half a minute in the future.
    report.date = now.addSecs(-secondsAgo);
    return report;
}

// Fields not set here keep their defaults, so a test states only what it is about. The fixed
// sentence makes a shown result read "Alpha ejected", which tells which report was picked.
MenuPanelFacts facts(qsizetype drives, int attention) {
    MenuPanelFacts f;
    f.drives = drives;
    f.attention = attention;
    f.now = now;
    f.sentence = [](const DriveReport& report) { return report.drive.displayName() + QStringLiteral(" ejected"); };
    return f;
}

// Without a current step the job counts as starting. Its results stay unset, which is what marks
// it as still running.
RuleJob job(const QString& name, std::optional<RuleStep> current = std::nullopt,
            std::optional<CopyProgress> progress = std::nullopt) {
    RuleJob j;
    j.volume.id = QStringLiteral("id-") + name;
    j.volume.name = name;
    j.current = std::move(current);
    j.progress = std::move(progress);
    return j;
}

} // namespace

TEST(MenuPanelShown, subtitleCountsDrivesAndThoseThatNeedYouInEnglishAndSpanish) {
    struct Case {
        qsizetype drives;
        int attention;
        const char* english;
        const char* spanish;
    };
    // No drives has a sentence of its own, and an attention of 0 turns the second half into "all
    // ready". The last row has as many drives in need as there are drives, so the count is not
    // shortened or capped.
    const Case cases[] = {
        {0, 0, "No drives connected", "No hay unidades conectadas"},
        {2, 1, "Connected: 2 · need you: 1", "Conectadas: 2 · te necesitan: 1"},
        {2, 0, "Connected: 2 · all ready", "Conectadas: 2 · todas listas"},
        {40, 40, "Connected: 40 · need you: 40", "Conectadas: 40 · te necesitan: 40"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menuPanelShown(facts(c.drives, c.attention)).subtitle, QString::fromUtf8(c.english));
    }
    SpanishWords spanish;
    // Stops here if the translation did not load; otherwise each row below would fail with English
    // text and hide the cause.
    ASSERT_TRUE(spanish.isInstalled());
    for (const Case& c : cases) {
        EXPECT_EQ(menuPanelShown(facts(c.drives, c.attention)).subtitle, QString::fromUtf8(c.spanish));
    }
}

TEST(MenuPanelShown, theNewestResultShowsWhileYoungerThanTenMinutesAndOnlyTheNewestCounts) {
    struct Case {
        QList<qint64> ages;
        std::optional<QString> shown;
    };
    // The limit is exclusive: 599 seconds still shows, 600 does not. Newest means first in the
    // list, not latest by date: in {700, 10} Alpha at 700 seconds stands first and is too old, so
    // nothing shows although Beta is only 10 seconds old.
    const Case cases[] = {
        {{}, std::nullopt},
        {{599}, QStringLiteral("Alpha ejected")},
        {{600}, std::nullopt},
        {{601}, std::nullopt},
        {{0}, QStringLiteral("Alpha ejected")},
        // A date ahead of the clock (the clock was set back) still shows.
        {{-30}, QStringLiteral("Alpha ejected")},
        // Only the newest of recent is considered, even when an older one would qualify.
        {{700, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        MenuPanelFacts f = facts(1, 0);
        // One name per age, so a row may have two ages at most unless names are added here.
        const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
        for (int i = 0; i < c.ages.size(); ++i) {
            f.recent.append(ejectedReport(names[i], c.ages[i]));
        }
        EXPECT_EQ(menuPanelShown(f).newestResult, c.shown) << c.ages.size();
    }
}

// A drive listed again is mounted: its earlier "safe to unplug" would stand beside a card that
// says it is in use.
TEST(MenuPanelShown, theNewestResultOfADriveThatIsListedAgainIsLeftOut) {
    MenuPanelFacts f = facts(2, 1);
    const DriveReport alpha = ejectedReport(QStringLiteral("Alpha"), 30);
    f.recent = {alpha};
    // The report is 30 seconds old and would show by age, so only the connected ids can hide it.
    // An unrelated id must not; the drive's own id must.
    f.connected = {QStringLiteral("other")};
    EXPECT_EQ(menuPanelShown(f).newestResult, QStringLiteral("Alpha ejected"));
    f.connected.insert(alpha.id());
    EXPECT_EQ(menuPanelShown(f).newestResult, std::nullopt);
}

TEST(MenuPanelShown, ejectAllIsAbsentWithoutDrivesAndReadsEjectingWhileItRuns) {
    struct Case {
        qsizetype drives;
        bool ejecting;
        bool hotkey;
        bool shown;
        const char* text;
        bool enabled;
        const char* hotkeyText;
        const char* spanish;
    };
    // Without drives only ejectAllShown changes; text, enabled state and hot key are still filled
    // in, so a caller has to look at the flag first. An empty hot key stands for none.
    const Case cases[] = {
        {0, false, true, false, "Eject All", true, "Ctrl+Alt+Super+E", "Expulsar todo"},
        {1, false, true, true, "Eject All", true, "Ctrl+Alt+Super+E", "Expulsar todo"},
        {1, false, false, true, "Eject All", true, "", "Expulsar todo"},
        {3, true, false, true, "Ejecting…", false, "", "Expulsando…"},
    };
    for (const Case& c : cases) {
        MenuPanelFacts f = facts(c.drives, 0);
        f.ejectingAll = c.ejecting;
        f.hotkey = c.hotkey ? QStringLiteral("Ctrl+Alt+Super+E") : QString();
        const MenuPanelShown shown = menuPanelShown(f);
        EXPECT_EQ(shown.ejectAllShown, c.shown);
        EXPECT_EQ(shown.ejectAllText, QString::fromUtf8(c.text));
        EXPECT_EQ(shown.ejectAllEnabled, c.enabled);
        EXPECT_EQ(shown.hotkey, QString::fromUtf8(c.hotkeyText));
    }
    SpanishWords spanish;
    for (const Case& c : cases) {
        // The hot key is left unset here, since only the button's text depends on the language.
        MenuPanelFacts f = facts(c.drives, 0);
        f.ejectingAll = c.ejecting;
        EXPECT_EQ(menuPanelShown(f).ejectAllText, QString::fromUtf8(c.spanish));
    }
}

TEST(MenuPanelShown, theRulesLinkSaysWhenTheRulesArePaused) {
    MenuPanelFacts f = facts(0, 0);
    EXPECT_EQ(menuPanelShown(f).rulesSymbol, QStringLiteral("wand.and.stars"));
    EXPECT_EQ(menuPanelShown(f).rulesToolTip, QStringLiteral("What happens when a drive is connected"));
    f.rulesPaused = true;
    EXPECT_EQ(menuPanelShown(f).rulesSymbol, QStringLiteral("pause.circle"));
    EXPECT_EQ(menuPanelShown(f).rulesToolTip, QStringLiteral("Drive rules are paused"));
    // The facts are the same as before; only the language differs, so the tooltip is worded at
    // each call and not stored in them.
    SpanishWords spanish;
    EXPECT_EQ(menuPanelShown(f).rulesToolTip, QStringLiteral("Las reglas de unidades están en pausa"));
}

TEST(MenuPanelShown, runningJobsAreSortedByScalarOrderStablyAndFinishedOnesLeftOut) {
    RuleJob finished = job(QStringLiteral("Aardvark"));
    // An empty list of results still makes the job finished, because having results counts and not
    // their number. By name Aardvark would come first, so it would be seen at once if it were not
    // left out.
    finished.results = QList<StepResult>{};
    // U+1F600 (a surrogate pair in UTF-16) sorts after U+FF21 by scalar value, unlike by code unit.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // In UTF-16 the emoji starts with the unit D83D, which is below FF21, so a plain QString
    // comparison would put it before this letter. By scalar value 1F600 is above FF21 and the
    // emoji comes last.
    const QString fullwidth = QString::fromUcs4(U"\uFF21");
    RuleJob firstAlpha = job(QStringLiteral("alpha"));
    firstAlpha.volume.id = QStringLiteral("first");
    RuleJob secondAlpha = job(QStringLiteral("alpha"));
    secondAlpha.volume.id = QStringLiteral("second");
    // Capitals sort before small letters, so Alpha precedes both alphas. Those two compare equal
    // and must keep their order from this list, first before second.
    const QList<RuleJob> jobs = {job(QStringLiteral("beta")), firstAlpha, finished, job(emoji),
                                 job(QStringLiteral("Alpha")), secondAlpha, job(fullwidth)};
    QStringList order;
    for (const RuleJob& j : runningJobsInOrder(jobs)) {
        // The two alphas share a name, so their ids are listed instead to tell them apart.
        order.append(j.volume.name == QStringLiteral("alpha") ? j.volume.id : j.volume.name);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("Alpha"), QStringLiteral("first"), QStringLiteral("second"),
                                  QStringLiteral("beta"), fullwidth, emoji}));
}

TEST(MenuPanelShown, aJobLineOffersStopOnlyDuringTheCopyAndFillsItsBarFromBytesThenFiles) {
    const RuleStep copy = RuleStep::copy(QStringLiteral("/home/u/Photos"), {});
    const auto progress = [](std::int64_t filesDone, std::int64_t filesTotal, std::uint64_t bytesDone,
                             std::uint64_t bytesTotal) {
        return CopyProgress{filesDone, filesTotal, bytesDone, bytesTotal, QStringLiteral("IMG_0001.JPG")};
    };
    struct Case {
        RuleJob job;
        QString text;
        bool stop;
        std::optional<double> bar;
        QString progressLine;
    };
    // Markup, an ampersand and a format placeholder in a drive's name must come out unchanged,
    // neither escaped nor filled in.
    const QString camera = QStringLiteral("<b>Cam</b> & %@");
    const QString copying = camera + QStringLiteral(": Copying new files…");
    // The line counts the file being copied, so 3 files done of 4 reads "4 of 4" while the bar
    // stands at 3 / 4 = 0.75. With a byte total the bytes decide: 900 of 100 would be 9 and is
    // capped at 1.0, where the files would give 0.25. With both totals 0 nothing is divided; the
    // bar is 0.0 and the text says it is still looking.
    const Case cases[] = {
        {job(camera), camera + QStringLiteral(": Starting…"), false, std::nullopt, {}},
        {job(camera, copy), copying, true, std::nullopt, {}},
        {job(camera, RuleStep::eject()), camera + QStringLiteral(": Ejecting…"), false, std::nullopt, {}},
        {job(camera, copy, progress(3, 4, 0, 0)), copying, true, 0.75,
         QStringLiteral("4 of 4: IMG_0001.JPG")},
        {job(camera, copy, progress(3, 0, 0, 0)), copying, true, 0.0,
         QStringLiteral("Looking for new files…")},
        {job(camera, copy, progress(1, 4, 900, 100)), copying, true, 1.0,
         QStringLiteral("2 of 4: IMG_0001.JPG")},
        {job(camera, copy, progress(1, 4, 25, 100)), copying, true, 0.25,
         QStringLiteral("2 of 4: IMG_0001.JPG")},
    };
    for (const Case& c : cases) {
        const RuleJobLineShown line = ruleJobLineShown(c.job);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.stop, c.stop);
        // Exact comparison works because 0, 0.25, 0.75 and 1 have exact binary values; a row such
        // as 1 of 3 would need a tolerance.
        EXPECT_EQ(line.progress, c.bar);
        EXPECT_EQ(line.progressLine, c.progressLine) << line.text.toStdString();
    }
    SpanishWords spanish;
    EXPECT_EQ(ruleJobLineShown(job(camera)).text, camera + QStringLiteral(": Empezando…"));
}

TEST(EmptyDrivesShown, compactAndFullFormsAndTheHiddenNoteInEnglishAndSpanish) {
    struct Case {
        bool compact;
        bool images;
        bool shares;
        int symbolSize;
        int padding;
        bool note;
    };
    // Size and padding follow the compact flag alone. The note depends only on the two filters and
    // appears as soon as one of them is off.
    const Case cases[] = {
        {true, true, true, 30, 14, false},  {true, false, true, 30, 14, true},
        {false, true, false, 44, 40, true}, {false, true, true, 44, 40, false},
    };
    for (const Case& c : cases) {
        const EmptyDrivesShown shown = emptyDrivesShown(c.compact, c.images, c.shares);
        EXPECT_EQ(shown.symbol, QStringLiteral("externaldrive.badge.checkmark"));
        EXPECT_EQ(shown.symbolSize, c.symbolSize);
        EXPECT_EQ(shown.verticalPadding, c.padding);
        EXPECT_EQ(shown.title, QStringLiteral("No external drives"));
        EXPECT_EQ(shown.hiddenNote.has_value(), c.note);
    }
    EXPECT_EQ(emptyDrivesShown(true, false, false).hiddenNote,
              QStringLiteral("Disk images and network shares are hidden; turn them on in Settings."));
    SpanishWords spanish;
    const EmptyDrivesShown shown = emptyDrivesShown(false, false, true);
    EXPECT_EQ(shown.title, QStringLiteral("No hay unidades externas"));
    EXPECT_EQ(shown.message, QStringLiteral("Conecta una unidad, una tarjeta o un lápiz y aparecerá aquí con lo que "
                                            "la esté usando, si hay algo."));
    EXPECT_EQ(shown.hiddenNote, QStringLiteral("Las imágenes de disco y las carpetas compartidas de red están "
                                               "ocultas; actívalas en Ajustes."));
}

// The panel is centred on the anchor, then pushed back inside the area. For the anchor at x 600,
// 24 wide, the middle is 612 and the left edge 612 - 200 = 412; QRect::center() would give 611, so
// the middle has to come from x plus half the width. At the right edge 1262 - 200 = 1062 would end
// at 1462, so the panel moves left to 1280 - 400 = 880.
TEST(PanelFrame, underAnAnchorInTheUpperHalfOverOneInTheLowerAndAlwaysInsideTheArea) {
    const QRect screen(0, 28, 1280, 772); // a panel at the top takes 28
    const QSize panel(400, 300);
    struct Case {
        const char* what;
        std::optional<QRect> anchor;
        QSize size;
        QRect area;
        QRect frame;
    };
    // The area ends at 28 + 772 = 800. The too tall panel is cut to 772 and then has to start at
    // 28, not below the icon. The too wide one keeps its place below the icon: its y of 30 is 26
    // plus the gap written out, so that row needs changing if panelAnchorGap stops being 4.
    const Case cases[] = {
        {"icon in a top panel, mid screen", QRect(600, 2, 24, 24), panel, screen, QRect(412, 26 + panelAnchorGap, 400, 300)},
        {"icon in a top panel at the right edge", QRect(1250, 2, 24, 24), panel, screen, QRect(880, 26 + panelAnchorGap, 400, 300)},
        {"icon in a bottom panel at the left edge", QRect(4, 776, 24, 24), panel, QRect(0, 0, 1280, 772),
         QRect(0, 772 - 300, 400, 300)},
        {"icon inside the area, upper half", QRect(600, 100, 24, 24), panel, screen,
         QRect(412, 124 + panelAnchorGap, 400, 300)},
        {"icon inside the area, lower half", QRect(600, 600, 24, 24), panel, screen,
         QRect(412, 600 - panelAnchorGap - 300, 400, 300)},
        {"no anchor: top right", std::nullopt, panel, screen, QRect(1280 - 400 - 16, 28 + 10, 400, 300)},
        {"an empty anchor counts as none", QRect(0, 0, 0, 0), panel, screen, QRect(864, 38, 400, 300)},
        {"taller than the area: cut to it", QRect(600, 2, 24, 24), QSize(400, 2000), screen, QRect(412, 28, 400, 772)},
        {"wider than the area: cut to it", QRect(600, 2, 24, 24), QSize(2000, 300), screen, QRect(0, 30, 1280, 300)},
        {"second screen to the right", QRect(2500, 5, 20, 20), panel, QRect(1280, 0, 1920, 1080),
         QRect(2310, 25 + panelAnchorGap, 400, 300)},
    };
    for (const Case& c : cases) {
        const QRect frame = panelFrame(c.anchor, c.size, c.area);
        EXPECT_EQ(frame, c.frame) << c.what << " got " << frame.x() << "," << frame.y() << " " << frame.width()
                                  << "x" << frame.height();
        // A check apart from the expected numbers, so a new row with a mistaken frame outside its
        // area fails as well.
        EXPECT_TRUE(c.area.contains(frame)) << c.what;
    }
}

TEST(CheckIdleDrives, checksDrivesWithoutStateOrIdleAndSkipsBusyOnesAndDoesNothingInPreview) {
    ModelHarness::Harness harness;
    using ModelHarness::card;
    using ModelHarness::image;
    using ModelHarness::stick;
    auto model = harness.listed({stick, card, image});
    // Taken after listed(), which has listed already, so the later comparison sees only what
    // checkIdleDrives adds.
    const qsizetype listings = harness.listings.size();
    QMap<QString, DriveState> states;
    // Three kinds of drive: stick is busy, card has a state but is idle, and image is left out of
    // the map to have no state at all.
    states[stick.id].busy = Busy::ejecting;
    states[card.id] = DriveState{};
    model->setStates(states);
    model->checkIdleDrives();
    EXPECT_EQ(model->state(stick.id)->busy, Busy::ejecting);
    // The workers are not run after checkIdleDrives, so the checks it began are still pending and
    // the drives stay at checking.
    EXPECT_EQ(model->state(card.id)->busy, Busy::checking);
    EXPECT_EQ(model->state(image.id)->busy, Busy::checking);
    EXPECT_EQ(harness.listings.size(), listings) << "opening the panel does not list again";

    // A model that is not live must not start checks, so the drive does not even get a state.
    auto preview = harness.model(false);
    preview->setDrives({stick});
    preview->checkIdleDrives();
    EXPECT_FALSE(preview->state(stick.id).has_value());
}

// The panel's glyph promises the hot key only while it is on and held, under the name the
// desktop gave it (a portal may bind another key, or one it does not name).
TEST(MenuPanelShown, theHotKeyGlyphShowsOnlyAKeyThatIsHeld) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    EXPECT_EQ(model->hotkeyKey(), QStringLiteral("Ctrl+Alt+Super+E"));
    // The glyph needs all three: switched on, held, and a name to show. A key held under an empty
    // name gives no glyph, and a name alone gives none when the key is off or not held.
    const struct {
        bool enabled;
        bool works;
        const char* key;
        const char* glyph;
    } cases[] = {
        {true, true, "Ctrl+Alt+Super+E", "Ctrl+Alt+Super+E"},
        {true, true, "Meta+Ctrl+Alt+E", "Meta+Ctrl+Alt+E"},
        {true, true, "", ""},
        {true, false, "Ctrl+Alt+Super+E", ""},
        {false, true, "Ctrl+Alt+Super+E", ""},
        {false, false, "Ctrl+Alt+Super+E", ""},
    };
    for (const auto& c : cases) {
        // One model goes through all rows, so both settings are made each time and nothing is left
        // over from the row before.
        model->setHotkeyEnabled(c.enabled);
        model->setHotkeyWorks(c.works, QString::fromUtf8(c.key));
        MenuPanelFacts f = MenuPanelFacts::of(*model, now);
        // The model was given no drives; with one drive set, the Eject All button that carries the
        // glyph is shown.
        f.drives = 1;
        EXPECT_EQ(menuPanelShown(f).hotkey, QString::fromUtf8(c.glyph)) << c.enabled << c.works << c.key;
    }
}
