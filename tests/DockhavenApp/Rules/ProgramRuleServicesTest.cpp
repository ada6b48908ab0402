#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Rules/AskPanel.h"
#include "DockhavenApp/Shell/AppShell.h"
#include "DockhavenApp/Shell/WindowOpener.h"
#include "DockhavenApp/Windows/MainWindow.h"
#include "Platform/Defaults/Defaults.h"
#include "Platform/Desktop/AccessibleAnnouncer.h"
#include "tests/DockhavenApp/Rules/RuleFakes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/OwnHomeTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The drive rules as the program wires them: the real shell, its model and the model's rules
// controller, over a home of the test's own. Each of the services the rules reach outside the
// controller is checked by what the user meets: the report toast, the ask panel's announcement,
// and Set Up…, which writes the main window's page and opens that window.

namespace {

QString toastText() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("toast") && window->isVisible()) {
            if (auto* text = window->findChild<QLabel*>(QStringLiteral("toastText"))) {
                return text->text();
            }
        }
    }
    return {};
}

using ProgramRuleServices = OwnHomeTest;

} // namespace

TEST_F(ProgramRuleServices, reachTheToastTheAnnouncerTheWindowsAndTheDefaults) {
    AppShell shell;
    QSignalSpy spoken(&shell.announcer(), &Platform::AccessibleAnnouncer::spoken);
    DriveRulesController& rules = *shell.model().rules();
    ASSERT_TRUE(rules.isLive());
    const MountedVolume card = cardVolume(QStringLiteral("5C1A-22F0"), QStringLiteral("CARD"), home.path());

    // A finished job's report is shown as a toast.
    rules.runJob({RuleStep::openApp(home.filePath(QStringLiteral("viewer.desktop")))}, card);
    ASSERT_TRUE(spinUntil(
        [&] { return rules.jobs().contains(card.id) && !rules.jobs().value(card.id).isRunning(); }));
    EXPECT_EQ(toastText(), QStringLiteral("CARD: viewer couldn’t be opened."));

    // A drive to ask about is announced with the panel.
    rules.enqueueAsk(card);
    ASSERT_NE(rules.askPanel(), nullptr);
    ASSERT_NE(rules.askPanel()->view(), nullptr);
    ASSERT_FALSE(spoken.isEmpty());
    EXPECT_EQ(spoken.last().value(0).toString(),
              QStringLiteral("CARD is connected. Dockhaven can open it or copy its new files."));

    // Set Up… opens the main window on the Rules page, with the drive selected.
    QAbstractButton* setUp = nullptr;
    for (QAbstractButton* button : rules.askPanel()->view()->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("Set Up…")) {
            setUp = button;
        }
    }
    ASSERT_NE(setUp, nullptr);
    setUp->click();
    EXPECT_EQ(Platform::Defaults().stringValue(QStringLiteral("mainPage")), QStringLiteral("rules"));
    QWidget* window = shell.windows().window(QStringLiteral("main"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto* main = window->findChild<MainWindow*>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->page(), MainPage::rules);
    EXPECT_EQ(rules.selected(), card.id);
    EXPECT_TRUE(rules.asks().isEmpty());
}
