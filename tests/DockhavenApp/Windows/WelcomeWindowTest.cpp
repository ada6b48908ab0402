/*
 * Checks the welcome window at two levels: the words that WelcomeContent::look() returns as plain
 * data, and a real WelcomeWindow clicked and typed at over a model from ModelHarness. The window
 * acts on the model it is given by reference, and the tests read the result from the model, from
 * the harness's fake defaults and login item, or from the recording opener. Language is shared
 * state: from the moment a SpanishWords object exists, look() answers in Spanish, so English
 * expectations come before it. In the window tests the harness is declared first and the window
 * last, so the window is destroyed before what it refers to.
 */
#include "DockhavenApp/Windows/WelcomeWindow.h"

#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/RecordingWindowOpener.h"
#include "tests/support/widgets/ScreenReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(WelcomeWindow, lookOfItsPoints) {
    const WelcomeLook look = WelcomeContent::look();
    EXPECT_EQ(look.windowTitle, QStringLiteral("Welcome to Dockhaven"));
    EXPECT_EQ(look.subtitle, QStringLiteral("Find out what’s keeping a drive from ejecting."));
    // An assertion, because the at(0) to at(3) calls below would be out of range with fewer
    // points, and at() on a QList aborts in debug builds.
    ASSERT_EQ(look.points.size(), 4);
    const QStringList symbols = {look.points.at(0).symbol, look.points.at(1).symbol, look.points.at(2).symbol,
                                 look.points.at(3).symbol};
    EXPECT_EQ(symbols, (QStringList{"menubar.rectangle", "text.magnifyingglass", "eye.slash", "lock.open"}));
    EXPECT_EQ(look.points.at(0).title, QStringLiteral("It lives in the panel"));
    // Only what this build makes true: no macOS parts, no promise of naming the system's services.
    for (const WelcomePoint& point : look.points) {
        for (const char* word : {"macOS", "Spotlight", "Time Machine", "Quick Look", "Full Disk Access", "menu bar"}) {
            EXPECT_FALSE(point.text.contains(QLatin1String(word))) << point.text.toStdString();
        }
    }
    EXPECT_EQ(look.getStarted, QStringLiteral("Get Started"));
}

TEST(WelcomeWindow, withoutATrayTheFirstPointNamesTheWindow) {
    const WelcomeLook withTray = WelcomeContent::look(true);
    const WelcomeLook without = WelcomeContent::look(false);
    EXPECT_EQ(without.points.at(0).title, QStringLiteral("It lives in its own window"));
    EXPECT_EQ(without.points.at(0).text,
              QStringLiteral(
                  "The Dockhaven window shows every drive, whether it’s ready, and what’s using it. Open "
                  "Dockhaven again to bring it back."));
    EXPECT_EQ(withTray.points.at(0).text,
              QStringLiteral(
                  "Click the eject symbol in the panel to see every drive, whether it’s ready, and what’s "
                  "using it."));
    // The tray changes the first point alone; mid(1) compares the remaining points as whole
    // values, so a difference in any compared member fails here.
    EXPECT_EQ(without.points.mid(1), withTray.points.mid(1));
    const SpanishWords spanish;
    // look() is called again because the strings in withTray and without were made in English and
    // do not change with the language.
    EXPECT_EQ(WelcomeContent::look(false).points.at(0).title, QStringLiteral("Vive en su propia ventana"));
    EXPECT_EQ(WelcomeContent::look(false).points.at(0).text,
              QStringLiteral(
                  "La ventana de Dockhaven muestra cada unidad, si está lista y qué la está usando. Vuelve "
                  "a abrir Dockhaven para recuperarla."));
}

TEST(WelcomeWindow, lookInSpanish) {
    const SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    const WelcomeLook look = WelcomeContent::look();
    EXPECT_EQ(look.windowTitle, QStringLiteral("Te damos la bienvenida a Dockhaven"));
    EXPECT_EQ(look.points.at(3).title, QStringLiteral("Sin permisos especiales"));
    EXPECT_EQ(look.getStarted, QStringLiteral("Empezar"));
    EXPECT_EQ(look.help, QStringLiteral("Ayuda"));
}

// Help opens the help window; Return runs Get Started, which records "onboarded" and closes the
// window without ending the app.
TEST(WelcomeWindow, helpGetStartedAndClosing) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    RecordingWindowOpener opener;
    WelcomeWindow window(*model, &opener);
    window.show();
    window.helpButton()->click();
    EXPECT_EQ(opener.opened, QStringList{QStringLiteral("help")});
    EXPECT_TRUE(window.isVisible());

    // The close button leaves onboarded false.
    window.close();
    EXPECT_FALSE(model->onboarded());
    // Shown again so that the invisible window expected after Return is the work of Get Started
    // and not left over from close().
    window.show();

    // Created after the first close(), so that the count covers just the closing that Get Started
    // causes.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // With the focus on the check box, Return has to reach Get Started as the window's default
    // action, not because that button happens to be focused.
    window.launchAtLoginBox()->setFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(model->onboarded());
    EXPECT_EQ(harness.defaults->boolValue(QStringLiteral("onboarded")), std::optional<bool>(true));
    EXPECT_FALSE(window.isVisible());

    // Closing the only window is no reason to quit.
    QCoreApplication::processEvents();
    // Read after the event loop has run once, so a signal that was queued by the closing is
    // counted too.
    EXPECT_EQ(lastClosed.count(), 0);
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
}

TEST(WelcomeWindow, aPreviewModelIsOnboardedInMemoryOnly) {
    ModelHarness::Harness harness;
    auto model = harness.model(false);
    WelcomeWindow window(*model, nullptr);
    window.getStartedButton()->click();
    // The click changes the model as usual, while the stored value stays nullopt, which means
    // never written and differs from a stored false.
    EXPECT_TRUE(model->onboarded());
    EXPECT_EQ(harness.defaults->boolValue(QStringLiteral("onboarded")), std::nullopt);
}

TEST(WelcomeWindow, theToggleFollowsTheSystem) {
    ModelHarness::Harness harness;
    // Set before the model and the window are built, so both start with a login item that needs
    // approval.
    harness.loginItem->needsApproval = true;
    auto model = harness.model();
    WelcomeWindow window(*model, nullptr);
    window.launchAtLoginBox()->click();
    // A click alone turns an unchecked box into a checked one, so ending unchecked shows that the
    // box was set back to the login item's state.
    EXPECT_FALSE(window.launchAtLoginBox()->isChecked());
}

// The screen reader's toggle of the box (no click) sets launch at login as a click does.
TEST(WelcomeWindow, theScreenReadersToggleReachesTheLoginItem) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    WelcomeWindow window(*model, nullptr);
    screenReaderToggle(window.launchAtLoginBox());
    // Checks both ends of the path: the login item was switched on, and the model reports the
    // same.
    EXPECT_TRUE(harness.loginItem->enabled);
    EXPECT_TRUE(model->launchAtLogin());
}
