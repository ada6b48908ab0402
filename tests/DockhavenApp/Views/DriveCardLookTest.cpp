/*
 * Checks driveCardLook, which turns a drive, its display state and an optional DriveState into a
 * DriveCardLook: a plain value with the chip, lines, holder rows, buttons and menu of a card. No
 * widget is created, so the tests compare data alone. The helpers build drives and holders, and
 * look() calls driveCardLook with defaults for whatever a test does not vary. Whether the card is
 * compact, who owns a holder and whether an app can be asked to quit are inputs as well, and they
 * decide how much is listed and which actions are offered.
 */
#include "DockhavenApp/Views/DriveCard.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The current user's id as given to driveCardLook. program() and app() holders match it;
// systemHelper() does not.
constexpr std::uint32_t me = 501;

Drive drive(const QString& name, VolumeKind kind = VolumeKind::externalDrive) {
    DriveVolume v;
    v.name = name;
    v.mountPath = QStringLiteral("/media/u/") + name;
    v.kind = kind;
    // Sizes are shown in powers of ten: these come out as "64 GB, 12.5 GB free" in the subtitle
    // test.
    v.totalBytes = 64'000'000'000;
    v.freeBytes = 12'500'000'000;
    return Drive{QStringLiteral("sdb"), {v}};
}

// The base for all holders here: a command-line program of the user's that has one file open for
// reading. The pid goes into the name and the path, so holders in a list differ from each other.
Holder program(std::int32_t pid) {
    Holder h;
    h.pid = pid;
    h.name = QStringLiteral("proc%1").arg(pid);
    h.uid = me;
    h.kind = HelperKind::commandLine;
    h.executablePath = QStringLiteral("/usr/bin/proc");
    h.holds = {Hold{HoldKind::openFile, QStringLiteral("/media/u/S/f%1").arg(pid), false}};
    return h;
}

Holder app(std::int32_t pid, const QString& name) {
    // Starts from program() and so keeps the user's id; the kind and the app identity are what
    // make it something to ask rather than to stop.
    Holder h = program(pid);
    h.name = name;
    h.kind = HelperKind::app;
    h.app = AppIdentity{name, QStringLiteral("org.example.app"), true};
    return h;
}

Holder systemHelper(std::int32_t pid) {
    Holder h = program(pid);
    h.name = QStringLiteral("indexer");
    // Another user's process, which is why a drive held by this alone gets no Quit and Eject
    // button.
    h.uid = 0;
    h.kind = HelperKind::spotlight;
    return h;
}

QList<Holder> programs(int count) {
    QList<Holder> out;
    for (int i = 0; i < count; ++i) {
        // Pids count up from 100, so no two holders in a list share one.
        out.append(program(100 + i));
    }
    return out;
}

const CanAsk everyApp = [](const Holder&) { return true; };
// Matters for apps: with it, a drive held by an app alone loses its Quit and Eject button.
const CanAsk noApp = [](const Holder&) { return false; };

// Passes no DriveState, so looks made here have no note; the note test calls driveCardLook
// directly.
DriveCardLook look(const DriveDisplay& display, bool compact = true, const CanAsk& canAsk = everyApp,
                   const Drive& d = drive(QStringLiteral("Stick"))) {
    return driveCardLook(d, display, std::nullopt, compact, me, canAsk);
}

// Reduces controls to their actions, so that one comparison covers which are offered and in what
// order.
QList<CardAction> actions(const QList<CardControl>& controls) {
    QList<CardAction> out;
    for (const CardControl& c : controls) {
        out.append(c.action);
    }
    return out;
}

QStringList texts(const QList<CardLine>& lines) {
    QStringList out;
    for (const CardLine& line : lines) {
        out.append(line.text);
    }
    return out;
}

// Just the start of the summary line, which goes on after it; the test therefore uses startsWith.
// The 40 and the 3 are the first two values of the ScanSummary below.
const QString summaryText = QStringLiteral("Checked 40 of your processes. 3 system processes");

TEST(DriveCardLook, ListsAtMostFourHoldersCompactAndTwelveFull) {
    const ScanSummary summary{40, 3, false};
    // Six holders on a compact card give four rows, and the link counts the other two. `listed`
    // keeps all six, so the limit applies to the rows and not to the data behind them.
    const DriveCardLook compact = look(DriveDisplay::inUse(programs(6), summary), true);
    EXPECT_EQ(compact.rows.size(), 4);
    ASSERT_TRUE(compact.moreLink);
    EXPECT_EQ(compact.moreLink->title, QStringLiteral("2 more…"));
    EXPECT_EQ(compact.moreLink->action, CardAction::showAllHolders);
    EXPECT_TRUE(compact.lines.isEmpty());
    EXPECT_EQ(compact.listed.size(), 6);

    // Six fit within the full card's twelve rows. The full card also gets the scan summary as a
    // line, which the compact one leaves out.
    const DriveCardLook full = look(DriveDisplay::inUse(programs(6), summary), false);
    EXPECT_EQ(full.rows.size(), 6);
    EXPECT_FALSE(full.moreLink);
    ASSERT_EQ(full.lines.size(), 1);
    EXPECT_TRUE(full.lines[0].text.startsWith(summaryText)) << full.lines[0].text.toStdString();
    EXPECT_TRUE(full.lines[0].secondary);
    EXPECT_FALSE(full.lines[0].callout);

    // Past twelve the full card stops adding rows but offers no link, since it is already the
    // longer view; `listed` still has all fifteen.
    const DriveCardLook fifteen = look(DriveDisplay::inUse(programs(15), summary), false);
    EXPECT_EQ(fifteen.rows.size(), 12);
    EXPECT_FALSE(fifteen.moreLink);
    EXPECT_EQ(fifteen.listed.size(), 15);

    // 2000 less the four rows is 1996, written with a thousands separator.
    const DriveCardLook many = look(DriveDisplay::inUse(programs(2000), summary), true);
    EXPECT_EQ(many.rows.size(), 4);
    EXPECT_EQ(many.moreLink->title, QStringLiteral("1,996 more…"));
}

TEST(DriveCardLook, OffersTheActionsOfEachDisplayState) {
    struct Case {
        const char* what;
        DriveDisplay display;
        CanAsk canAsk;
        bool spinner;
        QList<CardAction> buttons;
        // True stands for the same two entries in each case, Force Eject and then Check Again;
        // false means an empty menu.
        bool menu;
    };
    using A = CardAction;
    // Quit and Eject appears when at least one holder can be acted on: a program of the user's, or
    // an app that canAsk accepts. With a system helper, an unnamed holder or an app that cannot be
    // asked, Try Again is what remains. Ready, busy and backup states have no menu, so Force Eject
    // is not offered there.
    const std::vector<Case> cases = {
        {"ready", DriveDisplay::ready(), everyApp, false, {A::eject}, false},
        {"checking", DriveDisplay::busy(Busy::checking), everyApp, true, {}, false},
        {"ejecting", DriveDisplay::busy(Busy::ejecting), everyApp, true, {}, false},
        {"waiting for a backup", DriveDisplay::busy(Busy::waitingForBackup), everyApp, true, {A::stopWaiting}, false},
        {"backup", DriveDisplay::backup({true, std::nullopt, 0.5, {}}), everyApp, false, {A::waitForBackup, A::stopBackup},
         false},
        {"failed", DriveDisplay::failed(-1, std::nullopt), everyApp, false, {A::tryAgain}, true},
        {"in use by a program", DriveDisplay::inUse({program(7)}, {}), everyApp, false, {A::quitAndEject, A::tryAgain},
         true},
        {"in use by an app", DriveDisplay::inUse({app(7, QStringLiteral("Notes"))}, {}), everyApp, false,
         {A::quitAndEject, A::tryAgain}, true},
        {"in use by an app that cannot be asked", DriveDisplay::inUse({app(7, QStringLiteral("Notes"))}, {}), noApp,
         false, {A::tryAgain}, true},
        {"in use by the system only", DriveDisplay::inUse({systemHelper(8)}, {}), everyApp, false, {A::tryAgain}, true},
        {"held by the system, unnamed", DriveDisplay::heldByMacOS(std::nullopt, {}), everyApp, false, {A::tryAgain},
         true},
        {"held by the system, named program", DriveDisplay::heldByMacOS(program(9), {}), everyApp, false,
         {A::quitAndEject, A::tryAgain}, true},
        {"waiting on an app", DriveDisplay::waitingOnApps({app(7, QStringLiteral("Notes"))}), everyApp, false,
         {A::quitAndEject, A::tryAgain}, true},
    };
    for (const Case& c : cases) {
        const DriveCardLook s = look(c.display, true, c.canAsk);
        EXPECT_EQ(s.spinner, c.spinner) << c.what;
        EXPECT_EQ(actions(s.buttons), c.buttons) << c.what;
        const QList<CardAction> menu = c.menu ? QList<CardAction>{A::forceEject, A::checkAgain} : QList<CardAction>{};
        EXPECT_EQ(actions(s.menu), menu) << c.what;
        // Compared with the functions that components use on their own, so a card and its chip
        // cannot show different colours or words for one state.
        EXPECT_EQ(s.tint, displayTint(c.display)) << c.what;
        EXPECT_EQ(s.chip, statusChip(c.display)) << c.what;
        // While busy, the card shows no lines and no holders; waiting for a backup still has its
        // stop button.
        if (c.display.which() == DriveDisplay::Case::busy) {
            EXPECT_TRUE(s.lines.isEmpty()) << c.what;
            EXPECT_TRUE(s.rows.isEmpty()) << c.what;
        }
    }
}

TEST(DriveCardLook, NamesItsControlsForTheDrive) {
    const DriveCardLook ready = look(DriveDisplay::ready(), true, everyApp, drive(QStringLiteral("Photos")));
    EXPECT_EQ(ready.accessibleName, QStringLiteral("Photos, Ready"));
    // The title is the same on every ready card, so the accessible name adds the drive to tell
    // them apart for someone who hears the controls one by one.
    EXPECT_EQ(ready.buttons[0], (CardControl{CardAction::eject, QStringLiteral("Eject"), QStringLiteral("eject.fill"),
                                             QStringLiteral("Eject Photos"), QString(), true}));
    EXPECT_EQ(ready.name, QStringLiteral("Photos"));
    EXPECT_EQ(ready.subtitle, QStringLiteral("External drive · 64 GB, 12.5 GB free"));
    EXPECT_EQ(ready.kindSymbol, QStringLiteral("externaldrive.fill"));
    // The compact card's icon is 18 in a box of 34; the full card's below is 22 in a box of 40.
    EXPECT_EQ(ready.symbolBox, 34);
    EXPECT_EQ(ready.symbolSize, 18);

    const DriveCardLook held = look(DriveDisplay::inUse({program(7)}, {}), false, everyApp, drive(QStringLiteral("Photos")));
    EXPECT_EQ(held.symbolBox, 40);
    EXPECT_EQ(held.symbolSize, 22);
    // The drive is held by a program of the user's, so the first button is Quit and Eject and the
    // second is Try Again.
    EXPECT_EQ(held.buttons[0].toolTip, QStringLiteral("Ask these apps to quit (they can ask you to save), then eject."));
    EXPECT_EQ(held.buttons[0].symbol, QStringLiteral("eject.fill"));
    EXPECT_EQ(held.buttons[1].accessibleName, QStringLiteral("Try ejecting Photos again"));
    EXPECT_EQ(held.buttons[1].symbol, QStringLiteral("arrow.clockwise"));
    EXPECT_EQ(held.menuName, QStringLiteral("More for Photos"));
    // The dots announce that a question follows; Check Again has none.
    EXPECT_EQ(held.menu[0].title, QStringLiteral("Force Eject…"));
    EXPECT_EQ(held.menu[1].title, QStringLiteral("Check Again"));

    const QList<std::pair<VolumeKind, QString>> kinds = {{VolumeKind::memoryCard, QStringLiteral("sdcard.fill")},
                                                          {VolumeKind::diskImage, QStringLiteral("opticaldiscdrive.fill")},
                                                          {VolumeKind::networkShare, QStringLiteral("server.rack")},
                                                          {VolumeKind::optical, QStringLiteral("opticaldisc.fill")}};
    for (const auto& [kind, symbol] : kinds) {
        EXPECT_EQ(look(DriveDisplay::ready(), true, everyApp, drive(QStringLiteral("X"), kind)).kindSymbol, symbol);
    }
    // The symbol depends on the kind of a volume. A drive without volumes has none to go by and
    // falls back to the external drive.
    EXPECT_EQ(look(DriveDisplay::ready(), true, everyApp, Drive{QStringLiteral("sdz"), {}}).kindSymbol,
              QStringLiteral("externaldrive.fill"));
}

TEST(DriveCardLook, SaysWhatHoldsOrRefusesTheDrive) {
    const DriveCardLook unnamed = look(DriveDisplay::heldByMacOS(std::nullopt, {5, 2, false}), true);
    // ASSERT rather than EXPECT, because the lines are indexed right after and a short list must
    // end the test here.
    ASSERT_EQ(unnamed.lines.size(), 2);
    EXPECT_TRUE(unnamed.lines[0].text.startsWith(QStringLiteral("A system service is still using this drive.")));
    EXPECT_EQ(unnamed.lines[1], (CardLine{QStringLiteral("They usually let go within a few seconds. Try again in a "
                                                         "moment."),
                                          true, true}));
    EXPECT_TRUE(unnamed.listed.isEmpty());
    // The same state on a full card has one line more.
    EXPECT_EQ(look(DriveDisplay::heldByMacOS(std::nullopt, {5, 2, false}), false).lines.size(), 3);

    EXPECT_TRUE(
        unnamed.lines[0].text.contains(QStringLiteral("(file indexers, thumbnailers and others run as the "
                                                      "system)")));

    // The kernel's own holds are each named with the way out, and nothing says they let go.
    const QList<KernelHold> kernel = {
        {KernelHold::Kind::diskImage, QStringLiteral("/media/u/Stick/disk.img"),
         QStringLiteral("/dev/loop7")},
        {KernelHold::Kind::mountInside, QStringLiteral("/media/u/Stick/iso"), QString()}};
    // Two holds give four lines, in pairs: what holds the drive, then how to release it. That puts
    // the advice at 1 and 3. The disk image is named by its file name, the inner mount by its
    // whole path.
    const DriveCardLook byKernel = look(DriveDisplay::heldByMacOS(std::nullopt, {5, 0, true}, kernel));
    ASSERT_EQ(byKernel.lines.size(), 4);
    EXPECT_EQ(byKernel.lines[0],
              (CardLine{QStringLiteral("The disk image disk.img on this drive is attached as "
                                       "/dev/loop7."),
                        true, false}));
    EXPECT_EQ(byKernel.lines[1], (CardLine{QStringLiteral("Detach the disk image disk.img first (udisksctl "
                                                          "loop-delete -b /dev/loop7)."),
                                           true, true}));
    EXPECT_EQ(byKernel.lines[3], (CardLine{QStringLiteral("Unmount /media/u/Stick/iso first."), true, true}));
    EXPECT_TRUE(byKernel.listed.isEmpty());
    const DriveCardLook waiting = look(DriveDisplay::waitingOnApps({app(7, QStringLiteral("Notes"))}));
    EXPECT_EQ(texts(waiting.lines),
              QStringList{QStringLiteral("Notes didn’t quit yet. It’s probably asking whether to save: Dockhaven "
                                         "brought it to the front. Answer it, then eject again.")});

    // The code is larger than a 32-bit signed value can be, so it is written as unsigned and cast,
    // which makes it negative. Without a message the sentence says that no reason was given,
    // instead of ending in empty brackets.
    const DriveCardLook refused = look(DriveDisplay::failed(static_cast<std::int32_t>(0xF8DA0002u), QString()));
    EXPECT_EQ(texts(refused.lines),
              QStringList{QStringLiteral("The system refused to eject it (the system gave no reason).")});
    EXPECT_TRUE(refused.listed.isEmpty());

    // udisks2's reason stands in the sentence; its whole message follows when it says more.
    const DriveCardLook notAuthorized = look(DriveDisplay::failed(
        static_cast<std::int32_t>(0xF8DA0009u), QStringLiteral("Not authorized to perform operation")));
    // The reason in brackets is already the whole message, so no second line repeats it.
    EXPECT_EQ(
        texts(notAuthorized.lines),
        QStringList{QStringLiteral("The system refused to eject it (Not authorized to perform operation).")});

    // What follows the colon becomes the reason in the sentence. The message says more than that,
    // so it stands in full on a second line. Tags, & and %@ have to survive in both places.
    const QString markup = QStringLiteral("<b>Error</b> mounting: target is busy & %@ <a href='x'>link</a>");
    const DriveCardLook message = look(DriveDisplay::failed(-1, markup));
    ASSERT_EQ(message.lines.size(), 2);
    EXPECT_EQ(message.lines[0].text,
              QStringLiteral("The system refused to eject it (target is busy & %@ <a href='x'>link</a>)."));
    EXPECT_EQ(message.lines[1], (CardLine{markup, false, true}));
}

TEST(DriveCardLook, GivesTheBackupPercentRoundedHalfAway) {
    const auto line = [](std::optional<double> progress) {
        // value(0) gives an empty line when there is none, so a missing text shows up as a failed
        // comparison and not as an index out of range.
        return look(DriveDisplay::backup({true, std::nullopt, progress, {}})).lines.value(0).text;
    };
    // 0.425 is 42.5 percent, which becomes 43 when halves are rounded away from zero; rounding
    // halves to even would give 42.
    EXPECT_EQ(line(0.425), QStringLiteral("Time Machine is backing up to this drive (43% done)."));
    EXPECT_EQ(line(0.004), QStringLiteral("Time Machine is backing up to this drive (0% done)."));
    EXPECT_EQ(line(1.0), QStringLiteral("Time Machine is backing up to this drive (100% done)."));
    // With no progress the percentage is left out together with its brackets. NaN and infinity are
    // treated the same way, since neither can be turned into a whole number.
    EXPECT_EQ(line(std::nullopt), QStringLiteral("Time Machine is backing up to this drive."));
    EXPECT_EQ(line(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("Time Machine is backing up to this drive."));
    EXPECT_EQ(line(std::numeric_limits<double>::infinity()), QStringLiteral("Time Machine is backing up to this drive."));
    // A huge but finite value is capped at 100; converting it to an integer first would overflow.
    EXPECT_EQ(backupPercent(1e300), 100);
    EXPECT_EQ(look(DriveDisplay::backup({true, std::nullopt, 0.5, {}})).lines.value(1),
              (CardLine{QStringLiteral("Wait for the backup to finish, or stop it."), true, true}));
}

// The note stands under whatever the card shows, word for word; a drive without one has none.
TEST(DriveCardLook, KeepsTheNote) {
    // The busy state is included because its card has no lines of its own: the note is a separate
    // field and stays there too.
    const QList<DriveDisplay> displays{
        DriveDisplay::ready(), DriveDisplay::inUse(programs(2), {}), DriveDisplay::failed(-1, std::nullopt),
        DriveDisplay::busy(Busy::ejecting), DriveDisplay::backup({true, std::nullopt, 0.5, {}})};
    DriveState noted;
    noted.note = QStringLiteral("<i>Backup</i> stopped & done");
    for (const DriveDisplay& display : displays) {
        SCOPED_TRACE(toString(display.which()).toStdString());
        EXPECT_EQ(driveCardLook(drive(QStringLiteral("S")), display, noted, true, me, everyApp).note,
                  std::optional<QString>(QStringLiteral("<i>Backup</i> stopped & done")));
        // A state whose note was not set and, below, no state at all both lead to no note, and not
        // to an empty one.
        EXPECT_EQ(driveCardLook(drive(QStringLiteral("S")), display, DriveState{}, true, me, everyApp).note,
                  std::nullopt);
        EXPECT_EQ(driveCardLook(drive(QStringLiteral("S")), display, std::nullopt, true, me, everyApp).note,
                  std::nullopt);
    }
}

TEST(DriveCardLook, SpeaksSpanish) {
    SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    const DriveCardLook ready = look(DriveDisplay::ready(), true, everyApp, drive(QStringLiteral("Fotos")));
    EXPECT_EQ(ready.accessibleName, QStringLiteral("Fotos, Listo"));
    EXPECT_EQ(ready.buttons[0].accessibleName, QStringLiteral("Expulsar Fotos"));
    const DriveCardLook held = look(DriveDisplay::inUse(programs(6), {}), true);
    // Six holders less the four compact rows, as in English; the language changes the words and
    // not the count.
    EXPECT_EQ(held.moreLink->title, QStringLiteral("2 más…"));
    EXPECT_EQ(held.buttons[0].title, QStringLiteral("Cerrar y expulsar"));
    EXPECT_EQ(held.buttons[1].title, QStringLiteral("Reintentar"));
    EXPECT_EQ(held.menu[0].title, QStringLiteral("Forzar expulsión…"));
    // The same 43 as in English, with a space before the percent sign as Spanish writes it.
    EXPECT_EQ(look(DriveDisplay::backup({true, std::nullopt, 0.425, {}})).lines[0].text,
              QStringLiteral("Time Machine está haciendo una copia en esta unidad (43 % hecho)."));
    // A missing message gives the same "no reason" sentence as the null string does in the English
    // test.
    EXPECT_EQ(look(DriveDisplay::failed(static_cast<std::int32_t>(0xF8DA0002u), std::nullopt)).lines[0].text,
              QStringLiteral("El sistema se negó a expulsarla (el sistema no ha dado ningún motivo)."));
}

TEST(DriveCardLook, PutsOutsideNamesInAsTheyAre) {
    for (const QString& name : hostileNames()) {
        // The drive's name reaches the card in three places: alone, in front of the status and
        // after the verb. Each has to take it over character for character, so the expected texts
        // are joined with + and not with arg().
        const DriveCardLook s = look(DriveDisplay::ready(), true, everyApp, drive(name));
        EXPECT_EQ(s.name, name);
        EXPECT_EQ(s.accessibleName, name + QStringLiteral(", Ready"));
        EXPECT_EQ(s.buttons[0].accessibleName, QStringLiteral("Eject ") + name);
    }
}

} // namespace
