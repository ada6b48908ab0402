/*
 * Checks the settings window's wording and its wiring to the model. SettingsContent is tested on
 * its own as plain data made from paths, a tab tag or a key name, in English and in Spanish. The
 * window tests build a harness, a model on it and a window on both, then work the widgets and read
 * the result back from the model, the stored defaults or the fake login item. State passes between
 * windows only through those defaults and the model. The harness is declared first, so it outlives
 * the window that uses its defaults pointer.
 */
#include "DockhavenApp/Windows/SettingsWindow.h"

#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/widgets/ScreenReader.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Stands in for the More Apps page, so these tests need no feed or loader. Each call makes a new
// widget without a parent, which is the caller's to own.
SettingsWindow::MoreAppsFactory placeholder() {
    return [] { return new QWidget; };
}

} // namespace

TEST(SettingsWindow, lookOfTheTabs) {
    // The third path is the home folder. It is passed in, not looked up, so the shortened paths
    // below come out the same on any machine.
    const SettingsLook look = SettingsContent::look(QStringLiteral("/home/u/.local/share/com.qorvel72.dockhaven/history.json"),
                                                    QStringLiteral("/home/u/.local/share/com.qorvel72.dockhaven/drive-rules.json"),
                                                    QStringLiteral("/home/u"));
    EXPECT_EQ(look.windowTitle, QStringLiteral("Dockhaven Settings"));
    const QList<SettingsTabLook> tabs = {
        {"general", "General", "gearshape"},
        {"automation", "Automation", "bolt.horizontal"},
        {"privacy", "Privacy", "hand.raised"},
        {"more", "More Apps", "square.grid.2x2"},
    };
    // The order matters as well as the texts: a tab's place here is the index tabIndex() gives for
    // its tag, so privacy is 2 and more is 3.
    EXPECT_EQ(look.tabs, tabs);
    EXPECT_EQ(look.hotkey, QStringLiteral("Eject All with Ctrl+Alt+Super+E from any app"));
    ASSERT_EQ(look.links.size(), 4);
    // The space in the drive's name has to be written as %20 in the link, both where it is shown
    // and in the copy button's spoken name.
    EXPECT_EQ(look.links.at(1), (LinkRowLook{"dockhaven://eject?drive=Travel%20SSD", "Ejects one drive by name",
                                             "Copy dockhaven://eject?drive=Travel%20SSD"}));
    EXPECT_EQ(look.links.at(3).url, QStringLiteral("dockhaven://whats-using?path=/home/you/file.txt"));
    EXPECT_TRUE(look.linksFooter.contains(QStringLiteral("dockhaven eject-all")));
    EXPECT_TRUE(look.linksFooter.contains(QStringLiteral("dockhaven eject NAME")));
    EXPECT_TRUE(look.linksFooter.contains(QStringLiteral("EjectAllDrives and EjectDrive")));
    EXPECT_EQ(look.drivesFooter, QStringLiteral("External drives, cards and sticks always show. This computer’s own disks never do."));
    ASSERT_EQ(look.privacy.size(), 4);
    // The home part of the path is shortened: /home/u/.local/share becomes ~/.local/share.
    EXPECT_EQ(look.privacy.at(1),
              QStringLiteral("The history (drive names, dates and the names of apps that blocked an eject) is a file on "
                             "this computer: ~/.local/share/com.qorvel72.dockhaven/history.json. Clear it from the History page."));
    EXPECT_TRUE(look.privacy.at(2).contains(QStringLiteral("in ~/.local/share/com.qorvel72.dockhaven/drive-rules.json, plus")));
    // These texts describe files on this desktop, so no paragraph may speak of a Mac or its
    // Library folder.
    for (const QString& paragraph : look.privacy) {
        EXPECT_FALSE(paragraph.contains(QStringLiteral("Library"))) << paragraph.toStdString();
        EXPECT_FALSE(paragraph.contains(QStringLiteral("Mac"))) << paragraph.toStdString();
    }

    // A tag that is none of the four opens General.
    EXPECT_EQ(SettingsContent::tabIndex(std::nullopt), 0);
    EXPECT_EQ(SettingsContent::tabIndex(QStringLiteral("privacy")), 2);
    EXPECT_EQ(SettingsContent::tabIndex(QStringLiteral("more")), 3);
    // Tags are matched by exact case: privacy is tab 2, but Privacy is no tag and falls back to 0.
    EXPECT_EQ(SettingsContent::tabIndex(QStringLiteral("Privacy")), 0);
}

TEST(SettingsWindow, lookInSpanish) {
    // Must come before look(), which picks its words at the time it is called.
    const SpanishWords spanish;
    // Without the translation the checks below would be comparing English texts, so there is no
    // point in going on.
    ASSERT_TRUE(spanish.isInstalled());
    const SettingsLook look = SettingsContent::look(QStringLiteral("/h/history.json"), QStringLiteral("/h/r.json"),
                                                    QStringLiteral("/home/u"));
    EXPECT_EQ(look.windowTitle, QStringLiteral("Ajustes de Dockhaven"));
    EXPECT_EQ(look.tabs.at(1).title, QStringLiteral("Automatización"));
    EXPECT_EQ(look.hotkey, QStringLiteral("Expulsar todo con Ctrl+Alt+Super+E desde cualquier app"));
    EXPECT_EQ(look.links.at(0).copyName, QStringLiteral("Copiar dockhaven://eject-all"));
    // This path is not under /home/u, so it is shown whole, without a tilde.
    EXPECT_TRUE(look.privacy.at(1).contains(QStringLiteral("en este ordenador: /h/history.json")));
}

// The window opens on the stored tab, keeps the one chosen, and its toggles act through the model.
TEST(SettingsWindow, tabsAreKeptAndTogglesReachTheModel) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    {
        // Each block destroys its window before the next one is built, so a remembered tab can
        // only have come from the defaults.
        SettingsWindow window(*model, harness.defaults.get(), placeholder());
        EXPECT_EQ(window.tabs()->currentIndex(), 0);
        window.tabs()->setCurrentIndex(2);
        // What is stored is the tag, not the number 2.
        EXPECT_EQ(harness.defaults->stringValue(QStringLiteral("settingsTab")), QStringLiteral("privacy"));
    }
    {
        SettingsWindow window(*model, harness.defaults.get(), placeholder());
        EXPECT_EQ(window.tabs()->currentIndex(), 2);
        window.tabs()->setCurrentIndex(3);
    }
    {
        SettingsWindow window(*model, harness.defaults.get(), placeholder());
        EXPECT_EQ(window.tabs()->currentIndex(), 3);
    }
    // A value written by someone else that is no tag: General, and the key is left alone.
    harness.defaults->setValue(QStringLiteral("settingsTab"), QStringLiteral("bogus"));
    SettingsWindow window(*model, harness.defaults.get(), placeholder());
    EXPECT_EQ(window.tabs()->currentIndex(), 0);
    // Falling back to General while the window is built must not count as the user choosing a tab,
    // or the foreign value would be overwritten with general.
    EXPECT_EQ(harness.defaults->stringValue(QStringLiteral("settingsTab")), QStringLiteral("bogus"));

    window.networkSharesBox()->click();
    EXPECT_TRUE(model->showNetworkShares());
    EXPECT_EQ(harness.defaults->boolValue(QStringLiteral("showNetworkShares")), std::optional<bool>(true));
    window.diskImagesBox()->click();
    EXPECT_TRUE(model->showDiskImages());
    // Reads the starting value and expects its opposite, so the test holds whichever way the
    // setting starts out.
    const bool hotkey = model->hotkeyEnabled();
    window.hotkeyBox()->click();
    EXPECT_EQ(model->hotkeyEnabled(), !hotkey);
    EXPECT_EQ(harness.defaults->boolValue(QStringLiteral("hotkeyEnabled")), std::optional<bool>(!hotkey));

    // The login item: on when the system takes it, back off when it refuses.
    window.launchAtLoginBox()->click();
    EXPECT_TRUE(harness.loginItem->enabled);
    EXPECT_TRUE(window.launchAtLoginBox()->isChecked());
    // The second click turns it off again, so the refused click further down is an attempt to
    // switch it on.
    window.launchAtLoginBox()->click();
    EXPECT_FALSE(window.launchAtLoginBox()->isChecked());
    // From here on the fake login item refuses. The click ticks the box, and the window has to
    // take the tick back, so that box and model agree that nothing was switched on.
    harness.loginItem->error = QStringLiteral("refused");
    window.launchAtLoginBox()->click();
    EXPECT_FALSE(window.launchAtLoginBox()->isChecked());
    EXPECT_FALSE(model->launchAtLogin());
}

// A screen reader toggles a box through its accessible action, which changes the box without a
// click: the setting must follow all the same.
TEST(SettingsWindow, theScreenReadersToggleReachesTheModel) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    SettingsWindow window(*model, harness.defaults.get(), placeholder());
    // Goes through the accessible toggle action. A window that listened only for clicks would show
    // the box ticked and leave the model as it was.
    screenReaderToggle(window.diskImagesBox());
    EXPECT_TRUE(model->showDiskImages());
    EXPECT_EQ(harness.defaults->boolValue(QStringLiteral("showDiskImages")), std::optional<bool>(true));
    screenReaderToggle(window.networkSharesBox());
    EXPECT_TRUE(model->showNetworkShares());
    const bool hotkey = model->hotkeyEnabled();
    screenReaderToggle(window.hotkeyBox());
    EXPECT_EQ(model->hotkeyEnabled(), !hotkey);
    screenReaderToggle(window.launchAtLoginBox());
    EXPECT_TRUE(harness.loginItem->enabled);
    EXPECT_TRUE(window.launchAtLoginBox()->isChecked());
}

TEST(SettingsWindow, copyPutsOnlyTheLinkOnTheClipboard) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    SettingsWindow window(*model, harness.defaults.get(), placeholder());
    ASSERT_EQ(window.copyButtons().size(), 4);
    EXPECT_EQ(window.copyButtons().at(1)->accessibleName(), QStringLiteral("Copy dockhaven://eject?drive=Travel%20SSD"));
    // Puts HTML on the clipboard first, so the copy has something to replace. The clipboard takes
    // ownership of the object, which is why nothing deletes it here.
    auto* before = new QMimeData;
    before->setHtml(QStringLiteral("<b>old</b>"));
    QGuiApplication::clipboard()->setMimeData(before);
    window.copyButtons().at(1)->click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("dockhaven://eject?drive=Travel%20SSD"));
    // Exactly one format: the old HTML must be gone, and no rich form of the link may come with
    // it.
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
}

// The switch promises only what the session gives: a key that could not be had is said so, with
// the command to give a key of the desktop's own.
TEST(SettingsWindow, saysWhenTheHotKeyCannotBeHad) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    SettingsWindow window(*model, harness.defaults.get(), placeholder());
    // The note is on the Automation page. isVisible() is true only for a widget on the current tab
    // of a shown window, so both this and show() are needed for the checks below to mean anything.
    window.tabs()->setCurrentIndex(1);
    window.show();
    const QString english = QStringLiteral(
        "Ctrl+Alt+Super+E can’t be used in this session: another program holds it, or the desktop doesn’t let apps "
        "take keys. To eject all from a key, add the command dockhaven eject-all as a shortcut in your desktop’s "
        "keyboard settings.");
    EXPECT_EQ(window.look().hotkeyUnavailable, english);
    EXPECT_EQ(window.hotkeyNote()->text(), english);
    EXPECT_EQ(window.hotkeyNote()->textFormat(), Qt::PlainText);

    // Sets the switch on whatever its default, as the note depends on two things: the switch being
    // on and the key not working.
    model->setHotkeyEnabled(true);
    model->setHotkeyWorks(true, QStringLiteral("Ctrl+Alt+Super+E"));
    EXPECT_FALSE(window.hotkeyNote()->isVisible());
    model->setHotkeyWorks(false, QString());
    EXPECT_TRUE(window.hotkeyNote()->isVisible());
    // With no working key, the label goes back to naming the key that was asked for.
    EXPECT_EQ(window.hotkeyBox()->text(), QStringLiteral("Eject All with Ctrl+Alt+Super+E from any app"));
    // Switched off, the key is promised nowhere and nothing needs saying.
    window.hotkeyBox()->click();
    // Proves that the click switched it off, so the hidden note below is due to the switch and not
    // to the key having begun to work.
    EXPECT_FALSE(model->hotkeyEnabled());
    EXPECT_FALSE(window.hotkeyNote()->isVisible());

    // Installed only now, since the window above had to be built and checked in English. The
    // Spanish texts are therefore taken from fresh calls and not from that window.
    const SpanishWords spanish;
    // A key without a name gives the general wording, a keyboard shortcut, instead of a gap in the
    // sentence.
    EXPECT_EQ(SettingsContent::hotkeyLabel(QString()),
              QStringLiteral("Expulsar todo con un atajo de teclado desde cualquier app"));
    EXPECT_EQ(SettingsContent::look(QString(), QString(), QDir::homePath()).hotkeyUnavailable,
              QStringLiteral("Ctrl+Alt+Super+E no se puede usar en esta sesión: otro programa la tiene, o el "
                             "escritorio no deja que las apps tomen teclas. Para expulsarlo todo con una tecla, añade "
                             "el comando dockhaven eject-all como atajo en la configuración de teclado de tu "
                             "escritorio."));
}

// A desktop portal may bind another key than the one asked for, or one it does not name: the
// switch names the key the desktop gave, or none, and never one it does not know.
TEST(SettingsWindow, theHotKeySwitchNamesTheKeyTheDesktopGave) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    SettingsWindow window(*model, harness.defaults.get(), placeholder());
    window.tabs()->setCurrentIndex(1);
    model->setHotkeyEnabled(true);
    // Whether the key works, the name the desktop gave it, and the label expected. The rows run in
    // turn on one window, so the last also shows that Ctrl+& from the row before is forgotten once
    // the key fails.
    const struct {
        bool works;
        const char* key;
        const char* title;
    } cases[] = {
        {true, "Meta+Ctrl+Alt+E", "Eject All with Meta+Ctrl+Alt+E from any app"},
        {true, "", "Eject All with a keyboard shortcut from any app"},
        {true, "Ctrl+&", "Eject All with Ctrl+& from any app"},
        {false, "", "Eject All with Ctrl+Alt+Super+E from any app"},
    };
    for (const auto& c : cases) {
        model->setHotkeyWorks(c.works, QString::fromUtf8(c.key));
        EXPECT_EQ(window.hotkeyBox()->accessibleName(), QString::fromUtf8(c.title)) << c.key;
        // Qt reads a single & in a button's text as the mark of a shortcut letter, so it has to be
        // doubled to be seen: Ctrl+& is set as Ctrl+&&. The spoken name above is not parsed that
        // way and keeps the single one.
        EXPECT_EQ(window.hotkeyBox()->text(), QString::fromUtf8(c.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The window is never shown in this test, so isVisible() would be false in every row.
        // isVisibleTo() asks whether the note would appear if the window were shown, which must be
        // so only when the key does not work.
        EXPECT_EQ(window.hotkeyNote()->isVisibleTo(&window), !c.works) << c.key;
    }
}
