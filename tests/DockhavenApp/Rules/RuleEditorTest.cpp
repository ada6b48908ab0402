/*
 * Checks the rule editor from its pure look up to the widget on screen. The look tests feed a
 * KnownVolume, an optional mounted drive and a running flag to one function and compare texts and
 * switches. The widget tests save a rule book to a file, let the rig make a controller over it and
 * open an editor for card A; a click or key then goes through the controller into that file, which
 * the tests read back. Faked choosers answer in place of dialogs. The book is saved before the
 * controller is made, so the editor opens on a card the controller already knows.
 */
#include "DockhavenApp/Rules/RuleEditor.h"

#include "DockhavenApp/Rules/JobView.h"
#include "tests/DockhavenApp/Rules/RulesUiRig.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/widgets/DesktopSetting.h"
#include "tests/support/widgets/ScreenReader.h"
#include "tests/support/widgets/ShownWhole.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>

namespace {

const QString home = QStringLiteral("/home/u");

// A 64 GB exFAT card, counted in decimal gigabytes. Its file system is given in small letters, and
// the detail line is expected to show it in capitals.
KnownVolume sixtyFour(const DriveRule& rule = DriveRule::blank(DriveRule::Mode::ask)) {
    KnownVolume known = knownCard(QStringLiteral("A"), QStringLiteral("Camera"), rule);
    known.totalBytes = 64'000'000'000ULL;
    known.fileSystem = QStringLiteral("exfat");
    return known;
}

QJsonArray strings(const QStringList& list) { return QJsonArray::fromStringList(list); }

// The editor of one known card, "A", shown over a rule book that holds it alone.
class RuleEditorOfACard : public ::testing::Test {
protected:
    void SetUp() override {
        RuleBook book;
        book.volumes = {sixtyFour()};
        ASSERT_EQ(book.save(rig.services.rulesFile), std::nullopt);
        controller = rig.make();
        editor = std::make_unique<RuleEditor>(*controller, QStringLiteral("A"), rig.choosers);
        editor->show();
    }
    // A field of the card's rule as drive-rules.json holds it now.
    QJsonValue saved(const char* key) const {
        return rig.savedRule(QStringLiteral("A")).value(QLatin1String(key));
    }

    // The order of these members matters. They are destroyed from last to first, so the editor
    // goes before the controller it refers to, and the controller before the rig it was made from.
    RulesUiRig rig;
    std::unique_ptr<DriveRulesController> controller;
    std::unique_ptr<RuleEditor> editor;
};

} // namespace

// The header, the mode and the steps as the pure look gives them.
TEST(RuleEditor, lookOfEveryField) {
    DriveRule rule = DriveRule::blank(DriveRule::Mode::steps);
    rule.copyFiles = true;
    rule.copyTo = home + QStringLiteral("/Pictures/Card");
    rule.appPath = QStringLiteral("/usr/share/applications/org.gnome.Shotwell.desktop");
    rule.shortcutName = QStringLiteral("  Sort photos ");
    KnownVolume known = sixtyFour(rule);
    CopySummary last;
    // Local time, so the expected 6:05 PM holds in whatever time zone the test runs.
    last.date = QDateTime(QDate(2026, 12, 21), QTime(18, 5), Qt::LocalTime);
    last.copied = 2;
    last.bytes = 3'000'000;
    last.destination = *rule.copyTo;
    known.lastCopy = last;
    // Supplies the app's name directly, so the test does not depend on which desktop entries are
    // installed.
    const auto name = [](const QString&) { return std::optional<QString>(QStringLiteral("Shotwell")); };

    // A mounted volume in the second argument means connected, and the flag after it says whether
    // a job is running. Run Now needs the first without the second.
    const RuleEditorLook connected = RuleEditorContent::look(known, cardVolume(QStringLiteral("A")), false, home, name);
    EXPECT_EQ(connected.name, QStringLiteral("Camera"));
    EXPECT_EQ(connected.detailLine, QStringLiteral("Memory card · 64 GB · EXFAT"));
    EXPECT_TRUE(connected.connected);
    EXPECT_EQ(connected.connectedText, QStringLiteral("Connected now"));
    EXPECT_EQ(connected.lastConnected, QString());
    EXPECT_TRUE(connected.runNowEnabled);
    EXPECT_EQ(connected.runNowHelp, QStringLiteral("Do this drive’s steps now"));
    EXPECT_EQ(connected.modeTitles, (QStringList{"Ask each time", "Do these steps", "Do nothing"}));
    EXPECT_EQ(connected.modeIndex, 1);
    EXPECT_EQ(connected.stepsHeading, QStringLiteral("Steps"));
    EXPECT_TRUE(connected.showsSteps);
    EXPECT_TRUE(connected.showsOpenInFinder);
    EXPECT_EQ(connected.folderText, QStringLiteral("~/Pictures/Card"));
    EXPECT_TRUE(connected.folderChosen);
    EXPECT_EQ(connected.appName, QStringLiteral("Shotwell"));
    // The spaces typed around the shortcut name stay, because the field must show what is stored.
    EXPECT_EQ(connected.shortcutName, QStringLiteral("  Sort photos "));
    EXPECT_EQ(connected.lastCopy, QStringLiteral("Last copy, Dec 21, 2026, 6:05 PM: New files copied to Card: 2 (3 MB)."));
    EXPECT_EQ(connected.folderMessage, QStringLiteral("Choose the folder new files from Camera are copied to."));
    EXPECT_EQ(connected.appMessage, QStringLiteral("Choose the app to open when Camera is connected."));
    EXPECT_EQ(connected.forgetTitle, QStringLiteral("Forget Camera?"));

    // Away, and while its job runs.
    const RuleEditorLook away = RuleEditorContent::look(known, std::nullopt, false, home, name);
    EXPECT_FALSE(away.runNowEnabled);
    EXPECT_EQ(away.runNowHelp, QStringLiteral("Connect the drive to run its steps"));
    EXPECT_EQ(away.lastConnected, QStringLiteral("Last connected Dec 20, 2026, 9:41 AM"));
    const RuleEditorLook busy = RuleEditorContent::look(known, cardVolume(QStringLiteral("A")), true, home, name);
    EXPECT_FALSE(busy.runNowEnabled);
    EXPECT_FALSE(busy.forgetEnabled);
    EXPECT_FALSE(busy.forgetCopiesEnabled);

    // Ask mode: no Open in File Manager switch; nothing: no steps, but they are kept.
    known.rule.mode = DriveRule::Mode::ask;
    const RuleEditorLook ask = RuleEditorContent::look(known, std::nullopt, false, home, name);
    EXPECT_EQ(ask.stepsHeading, QStringLiteral("Choices and steps"));
    EXPECT_FALSE(ask.showsOpenInFinder);
    EXPECT_EQ(ask.modeCaption, QStringLiteral("A small panel offers Open in File Manager and whichever of the steps below "
                                              "are set up. It doesn’t take you out of the app you’re in."));
    known.rule.mode = DriveRule::Mode::nothing;
    const RuleEditorLook nothing = RuleEditorContent::look(known, std::nullopt, false, home, name);
    EXPECT_FALSE(nothing.showsSteps);
    EXPECT_TRUE(nothing.copyFiles);
    EXPECT_EQ(nothing.folderText, QStringLiteral("~/Pictures/Card"));

    // Nothing chosen; a size past the largest signed value shows that value.
    KnownVolume bare = sixtyFour();
    // The largest unsigned 64-bit value, about 18.4 EB, does not fit a signed size. Held at the
    // signed maximum of 9,223,372,036,854,775,807 bytes, it reads 9.22 EB instead of turning
    // negative.
    bare.totalBytes = std::numeric_limits<std::uint64_t>::max();
    bare.lastCopy.reset();
    const RuleEditorLook empty = RuleEditorContent::look(bare, std::nullopt, false, home, name);
    EXPECT_EQ(empty.folderText, QStringLiteral("No folder chosen"));
    EXPECT_FALSE(empty.folderChosen);
    EXPECT_EQ(empty.appName, QStringLiteral("No app chosen"));
    EXPECT_EQ(empty.lastCopy, QString());
    EXPECT_EQ(empty.detailLine, QStringLiteral("Memory card · 9.22 EB · EXFAT"));
}

TEST(RuleEditor, homeIsAbbreviatedOnlyAsAWholeFolder) {
    EXPECT_EQ(RuleEditorContent::abbreviatedHome(QStringLiteral("/home/u"), home), QStringLiteral("~"));
    EXPECT_EQ(RuleEditorContent::abbreviatedHome(QStringLiteral("/home/u/x"), home), QStringLiteral("~/x"));
    // This path begins with the same characters as the home, /home/u, but lies in another folder,
    // so a comparison of text alone would turn it into ~ser2/x.
    EXPECT_EQ(RuleEditorContent::abbreviatedHome(QStringLiteral("/home/user2/x"), home), QStringLiteral("/home/user2/x"));
    // With the root as home, every absolute path would lie inside it, so nothing is shortened
    // there.
    EXPECT_EQ(RuleEditorContent::abbreviatedHome(QStringLiteral("/media/x"), QStringLiteral("/")), QStringLiteral("/media/x"));
}

TEST(RuleEditor, lookInSpanish) {
    const SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    const KnownVolume known = sixtyFour();
    // No app or folder is set in the blank rule, so their fallback texts are what gets translated;
    // the card's own name, Camera, is put into the Spanish question as it is.
    const RuleEditorLook look = RuleEditorContent::look(known, std::nullopt, false, home);
    EXPECT_EQ(look.detailLine, QStringLiteral("Tarjeta de memoria · 64 GB · EXFAT"));
    EXPECT_EQ(look.lastConnected, QStringLiteral("Última conexión: 20 dic 2026, 9:41"));
    EXPECT_EQ(look.runNowHelp, QStringLiteral("Conecta la unidad para hacer sus pasos"));
    EXPECT_EQ(look.modeTitles, (QStringList{"Preguntar cada vez", "Hacer estos pasos", "No hacer nada"}));
    EXPECT_EQ(look.stepsHeading, QStringLiteral("Opciones y pasos"));
    EXPECT_EQ(look.folderText, QStringLiteral("Ninguna carpeta elegida"));
    EXPECT_EQ(look.appName, QStringLiteral("Ninguna app elegida"));
    EXPECT_EQ(look.forgetTitle, QStringLiteral("¿Olvidar Camera?"));
    EXPECT_EQ(RuleEditorContent::modeCaption(DriveRule::Mode::nothing),
              QStringLiteral("Dockhaven no toca esta unidad cuando se conecta. Sigue apareciendo en la lista de unidades."));
}

// Each control writes drive-rules.json at once, one field at a time.
TEST_F(RuleEditorOfACard, everyFieldIsWrittenToTheRuleBookAtOnce) {

    // The card starts in ask mode, where the Open in Finder switch is hidden, so the mode is
    // changed before that switch is used.
    editor->modeButton(DriveRule::Mode::steps)->click();
    EXPECT_EQ(saved("mode").toString(), QStringLiteral("steps"));
    ASSERT_TRUE(editor->openInFinderSwitch()->isVisibleTo(editor.get()));

    editor->openInFinderSwitch()->click();
    EXPECT_TRUE(saved("openInFinder").toBool());
    // The copy can be switched on before a folder is chosen. The second click leaves it off, so
    // the folder chooser below has something to turn on.
    editor->copySwitch()->click();
    EXPECT_TRUE(saved("copyFiles").toBool());
    editor->copySwitch()->click();
    EXPECT_FALSE(saved("copyFiles").toBool());

    // Choosing a folder turns the copy on; a cancel changes nothing.
    rig.choosers->folder = QStringLiteral("/srv/photos");
    editor->chooseFolderButton()->click();
    EXPECT_EQ(saved("copyTo").toString(), QStringLiteral("/srv/photos"));
    EXPECT_TRUE(saved("copyFiles").toBool());
    EXPECT_EQ(rig.choosers->asked.last(), QStringLiteral("Choose|Choose the folder new files from Camera are copied to."));
    // An empty optional is the chooser's cancel; the earlier folder must survive it.
    rig.choosers->folder.reset();
    editor->chooseFolderButton()->click();
    EXPECT_EQ(saved("copyTo").toString(), QStringLiteral("/srv/photos"));

    // Endings: written when the parsed list changes, the field left as typed.
    QTest::keyClicks(editor->endingsField(), QStringLiteral("*JPG, .raw"));
    // The star and the dot in front are dropped and the letters made small, so *JPG, .raw is
    // stored as jpg and raw.
    EXPECT_EQ(saved("copyEndings").toArray(), strings({"jpg", "raw"}));
    const QByteArray before = [&] {
        QFile file(rig.services.rulesFile);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // The separators differ and a space is left at the end, yet the parsed list is again jpg and
    // raw. The field must not be tidied up meanwhile, or the space before the next ending could
    // not be typed.
    editor->endingsField()->setText(QStringLiteral("jpg raw "));
    EXPECT_EQ(editor->endingsField()->text(), QStringLiteral("jpg raw "));
    {
        QFile file(rig.services.rulesFile);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(file.readAll(), before) << "an unchanged list is not written again";
    }
    // Junk never crashes and is normalised by the core's rule.
    QStringList many;
    for (int i = 0; i < 500; ++i) {
        many.append(QStringLiteral("e%1").arg(i));
    }
    // The run of separators and lone marks in front yields no endings of its own, nor do the extra
    // dots between names, so exactly the 500 different names e0 to e499 remain.
    editor->endingsField()->setText(QStringLiteral(" ,, ;. * ") + many.join(QStringLiteral(" ..,")));
    EXPECT_EQ(saved("copyEndings").toArray().size(), 500);
    // Text made of separators alone gives an empty list, which replaces the 500 and is stored as
    // an empty array.
    editor->endingsField()->setText(QStringLiteral(" , ; . "));
    EXPECT_EQ(saved("copyEndings").toArray(), QJsonArray());

    rig.choosers->app = QStringLiteral("/usr/share/applications/org.gnome.Shotwell.desktop");
    editor->chooseAppButton()->click();
    EXPECT_EQ(saved("appPath").toString(), *rig.choosers->app);
    EXPECT_TRUE(saved("openApp").toBool());
    editor->appSwitch()->click();
    EXPECT_FALSE(saved("openApp").toBool());

    editor->shortcutSwitch()->click();
    EXPECT_TRUE(saved("runShortcut").toBool());
    // Stored as typed, untrimmed, also a name the shortcuts runner refuses.
    QTest::keyClicks(editor->shortcutField()->lineEdit(), QStringLiteral(" ../x"));
    EXPECT_EQ(saved("shortcutName").toString(), QStringLiteral(" ../x"));

    editor->ejectSwitch()->click();
    EXPECT_TRUE(saved("ejectWhenDone").toBool());

    // Nothing hides the steps and keeps them.
    editor->modeButton(DriveRule::Mode::nothing)->click();
    EXPECT_EQ(saved("mode").toString(), QStringLiteral("nothing"));
    EXPECT_FALSE(editor->stepsSection()->isVisibleTo(editor.get()));
    editor->modeButton(DriveRule::Mode::ask)->click();
    EXPECT_TRUE(editor->stepsSection()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->openInFinderSwitch()->isVisibleTo(editor.get()));
    EXPECT_TRUE(editor->copySwitch()->isChecked());
    EXPECT_EQ(saved("copyTo").toString(), QStringLiteral("/srv/photos"));
    EXPECT_EQ(saved("shortcutName").toString(), QStringLiteral(" ../x"));
}

// A screen reader toggles a box and presses a mode through their accessible actions, which change
// the buttons without a click: the rule must follow all the same, and the modes read as one
// choice of several.
TEST_F(RuleEditorOfACard, aScreenReadersToggleAndPressWriteTheRule) {

    // The interface is fetched once and its state read again after the press, so the button itself
    // has to report the new state.
    QAccessibleInterface* steps =
        QAccessible::queryAccessibleInterface(editor->modeButton(DriveRule::Mode::steps));
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->role(), QAccessible::RadioButton);
    EXPECT_FALSE(steps->state().checked);
    screenReaderPress(editor->modeButton(DriveRule::Mode::steps));
    EXPECT_EQ(saved("mode").toString(), QStringLiteral("steps"));
    EXPECT_TRUE(steps->state().checked);
    // Pressing a chosen mode must not clear it, as the editor would then show no mode as chosen.
    screenReaderPress(editor->modeButton(DriveRule::Mode::steps));
    EXPECT_EQ(saved("mode").toString(), QStringLiteral("steps")) << "pressing the chosen mode keeps it";
    EXPECT_TRUE(editor->modeButton(DriveRule::Mode::steps)->isChecked());

    const struct {
        const char* key;
        QCheckBox* box;
    } boxes[] = {{"openInFinder", editor->openInFinderSwitch()},
                 {"copyFiles", editor->copySwitch()},
                 {"openApp", editor->appSwitch()},
                 {"runShortcut", editor->shortcutSwitch()},
                 {"ejectWhenDone", editor->ejectSwitch()}};
    // The blank rule leaves all five steps off, so the first toggle has to give true and the
    // second false. Checking the box together with the file catches a box that changes without its
    // rule, or the other way round.
    for (const auto& step : boxes) {
        SCOPED_TRACE(step.key);
        screenReaderToggle(step.box);
        EXPECT_TRUE(saved(step.key).toBool());
        EXPECT_TRUE(step.box->isChecked());
        screenReaderToggle(step.box);
        EXPECT_FALSE(saved(step.key).toBool());
        EXPECT_FALSE(step.box->isChecked());
    }

    screenReaderPress(editor->modeButton(DriveRule::Mode::nothing));
    EXPECT_EQ(saved("mode").toString(), QStringLiteral("nothing"));
}

// A stored list that is not in its normal form is written normalised when the editor fills the
// field; the field shows it as stored.
TEST(RuleEditor, theFirstFillOfTheEndingsFieldNormalisesTheStoredList) {
    RulesUiRig rig;
    DriveRule rule = DriveRule::blank(DriveRule::Mode::ask);
    rule.copyEndings = {QStringLiteral("JPG"), QStringLiteral(".raw")};
    RuleBook book;
    book.volumes = {sixtyFour(rule)};
    ASSERT_EQ(book.save(rig.services.rulesFile), std::nullopt);
    auto controller = rig.make();
    // Nothing is typed here, so the write must come from the constructor, and code that opens an
    // editor has to expect the rule file to change.
    RuleEditor editor(*controller, QStringLiteral("A"), rig.choosers);
    EXPECT_EQ(editor.endingsField()->text(), QStringLiteral("JPG, .raw"));
    EXPECT_EQ(rig.savedRule(QStringLiteral("A")).value(QStringLiteral("copyEndings")).toArray(), strings({"jpg", "raw"}));
}

// Run Now runs the rule's steps on the connected drive; Forget Drive and Forget Copied Files
// wait while that job runs, and work once it has ended.
TEST(RuleEditor, runNowForgetCopiesAndForget) {
    RulesUiRig rig;
    Gate gate;
    QStringList destinations;
    rig.services.copy = [&](const QString&, const QString& destination, const QStringList&, const QString&,
                            const NewFileCopier::ProgressCallback&, const NewFileCopier::StopProbe&) {
        // Holds the copy until the test opens the gate, so the checks on a running job cannot be
        // overtaken by its end.
        gate.wait();
        CopySummary summary;
        summary.date = QDateTime::currentDateTimeUtc();
        summary.copied = 1;
        summary.destination = destination;
        return summary;
    };
    DriveRule rule = DriveRule::blank(DriveRule::Mode::steps);
    rule.copyFiles = true;
    rule.copyTo = QStringLiteral("/srv/photos");
    RuleBook book;
    book.volumes = {sixtyFour(rule), knownCard(QStringLiteral("B"), QStringLiteral("Other"))};
    ASSERT_EQ(book.save(rig.services.rulesFile), std::nullopt);
    const MountedVolume volume = cardVolume(QStringLiteral("A"), QStringLiteral("Camera"));
    // The drive is mounted before the start, so the controller finds it there and Run Now is
    // enabled without a mount event.
    rig.source->mounted = {volume};
    auto controller = rig.make();
    controller->start();
    RuleEditor editor(*controller, QStringLiteral("A"), rig.choosers);
    editor.show();

    ASSERT_TRUE(editor.runNowButton()->isEnabled());
    EXPECT_FALSE(editor.jobView()->isVisibleTo(&editor));
    editor.runNowButton()->click();
    // Asked without waiting: the job has to be registered by the time the click returns, and the
    // buttons have to follow within the same call.
    ASSERT_TRUE(controller->hasRunningJob(QStringLiteral("A")));
    EXPECT_TRUE(editor.jobView()->isVisibleTo(&editor));
    EXPECT_FALSE(editor.runNowButton()->isEnabled());
    EXPECT_FALSE(editor.forgetButton()->isEnabled());
    EXPECT_FALSE(editor.forgetCopiesButton()->isEnabled());
    rig.choosers->forget = true;
    // The forget button is disabled now, so the question is called directly. The chooser would say
    // yes, and the card must still be kept.
    editor.askToForget();
    EXPECT_TRUE(controller->book().volume(QStringLiteral("A")).has_value()) << "not while its job runs";

    gate.open();
    ASSERT_TRUE(spinUntil([&] { return !controller->hasRunningJob(QStringLiteral("A")); }));
    EXPECT_TRUE(editor.runNowButton()->isEnabled());
    EXPECT_TRUE(editor.jobView()->look().finished);
    // The fake leaves the byte count at its default, which reads Zero KB, and the destination
    // /srv/photos is named by its last folder.
    EXPECT_EQ(editor.jobView()->look().outcome, QStringLiteral("Camera: New files copied to photos: 1 (Zero KB)."));
    ASSERT_TRUE(rig.savedRule(QStringLiteral("A")).contains(QStringLiteral("copyTo")));
    ASSERT_FALSE(editor.look().lastCopy.isEmpty());

    // Forget Copied Files clears the last copy on disk.
    const QString ledger = controller->copiedLedgerPath(QStringLiteral("A"));
    // The fake copy writes no ledger, so an empty one is put in place to see that it gets deleted.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ledger).path()));
    QFile(ledger).open(QIODevice::WriteOnly);
    editor.forgetCopiesButton()->click();
    EXPECT_FALSE(QFile::exists(ledger));
    // Loaded anew from the file, as the controller's own book could have dropped the last copy
    // without saving it.
    EXPECT_FALSE(RuleBook::load(rig.services.rulesFile).volume(QStringLiteral("A"))->lastCopy.has_value());
    EXPECT_TRUE(editor.look().lastCopy.isEmpty());

    // Cancel keeps the drive; Forget Drive removes it from the file.
    rig.choosers->forget = false;
    editor.forgetButton()->click();
    EXPECT_TRUE(RuleBook::load(rig.services.rulesFile).volume(QStringLiteral("A")).has_value());
    EXPECT_EQ(rig.choosers->asked.last(),
              QStringLiteral("Forget Camera?|Its rule and the list of files already copied from it are removed. Nothing on "
                             "the drive or in your folders changes. It shows up again the next time it’s connected.|Cancel|"
                             "Forget Drive"));
    rig.choosers->forget = true;
    editor.forgetButton()->click();
    EXPECT_FALSE(RuleBook::load(rig.services.rulesFile).volume(QStringLiteral("A")).has_value());
    // The editor outlives the card it was opened for, so it has to turn itself off instead of
    // offering fields with no rule behind them.
    EXPECT_FALSE(editor.isEnabled());
}

// A drive renamed while its editor is open: the editor shows the new name and keeps the rule.
TEST(RuleEditor, followsADriveRenamedWhileOpen) {
    RulesUiRig rig;
    RuleBook book;
    book.volumes = {sixtyFour()};
    ASSERT_EQ(book.save(rig.services.rulesFile), std::nullopt);
    auto controller = rig.make();
    controller->start();
    RuleEditor editor(*controller, QStringLiteral("A"), rig.choosers);
    // Gives the rule something to lose: a rename that replaced the stored card with a new one
    // would switch this off again.
    editor.shortcutSwitch()->click();
    // The event carries the same id, A, with another name, so the card is recognised by its id.
    rig.source->deliver(VolumeEvent::mounted(cardVolume(QStringLiteral("A"), QStringLiteral("Renamed"))));
    ASSERT_TRUE(spinUntil([&] { return editor.look().name == QStringLiteral("Renamed"); }));
    EXPECT_TRUE(editor.shortcutSwitch()->isChecked());
    EXPECT_TRUE(rig.savedRule(QStringLiteral("A")).value(QStringLiteral("runShortcut")).toBool());
}

// The copy card's hint names the hidden files this system's drives carry (a desktop's trash
// folder), in both languages.
TEST(RuleEditor, theCopyHintNamesTheDotFilesThatAreSkipped) {
    // Makes a new editor for each call, so its labels are built in the language in force at that
    // moment. The save is checked with EXPECT because an ASSERT returns without a value, which a
    // lambda returning bool does not allow.
    const auto hintShown = [](const QString& hint) {
        RulesUiRig rig;
        RuleBook book;
        book.volumes = {sixtyFour()};
        EXPECT_EQ(book.save(rig.services.rulesFile), std::nullopt);
        auto controller = rig.make();
        RuleEditor editor(*controller, QStringLiteral("A"), rig.choosers);
        for (QLabel* label : editor.findChildren<QLabel*>()) {
            if (label->text() == hint) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hintShown(QStringLiteral("Only files that weren’t copied before, in the drive’s own folders. Hidden "
                                         "files (like .Trash-1000) are skipped. Nothing on the drive is changed or deleted.")));
    const SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    EXPECT_TRUE(hintShown(QStringLiteral("Solo archivos que no se copiaron antes, en las carpetas de la propia unidad. Los "
                                         "archivos ocultos (como .Trash-1000) se omiten. En la unidad no se cambia ni se "
                                         "borra nada.")));
}

// The editor's captions wrap to as many lines as they need at the width they get (they were cut
// through their second line), at 9 and 11 points, in English and Spanish.
TEST(RuleEditor, everyCaptionHasTheHeightOfItsLinesAtDesktopFonts) {
    for (const DesktopSetting& setting : desktopSettings) {
        {
            SCOPED_TRACE(setting.name());
            // Declared before the rig and the editor, so the widgets are made under this setting
            // and are gone before it ends.
            const AtDesktopSetting desktop(setting);
            ASSERT_TRUE(desktop.ready());
            RulesUiRig rig;
            RuleBook book;
            book.volumes = {sixtyFour(DriveRule::blank(DriveRule::Mode::steps))};
            ASSERT_EQ(book.save(rig.services.rulesFile), std::nullopt);
            auto controller = rig.make();
            RuleEditor editor(*controller, QStringLiteral("A"), rig.choosers);
            editor.resize(520, 700);
            editor.show();
            // Lets the resize and the layout take effect; before that the labels could be measured
            // at sizes they do not keep.
            QCoreApplication::processEvents();
            // Compared with an empty list instead of a flag, so a failure prints the labels
            // concerned.
            EXPECT_EQ(ShownWhole::shortLabels(&editor), QStringList{});
            EXPECT_EQ(ShownWhole::elided(&editor), QStringList{});
        }
    }
}
