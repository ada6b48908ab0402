#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Panel/MenuPanel.h"
#include "DockhavenApp/Panel/PanelHost.h"
#include "DockhavenApp/Views/DriveCard.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/widgets/Settle.h"
#include "tests/support/widgets/ShownWhole.h"
#include "tests/support/widgets/DesktopSetting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <optional>

#include <gtest/gtest.h>

// The menu panel as it is laid out on screen: its card list as tall as its cards up to its
// limit, then scrolling, whatever the cards do after the panel opened.
namespace {

using ModelHarness::drive;

struct Rig {
    ModelHarness::Harness harness;
    std::unique_ptr<AppModel> model = harness.model(false);
    QList<Drive> drives;
    MenuPanel* panel = nullptr;
    std::unique_ptr<PanelHost> host;

    explicit Rig(int count) {
        for (int i = 0; i < count; ++i) {
            drives.append(drive(QStringLiteral("Stick %1").arg(i + 1), QStringLiteral("sd%1").arg(QChar(u'b' + i)),
                                0x811 + static_cast<std::uint32_t>(i)));
        }
        model->setDrives(drives);
        MenuPanel::Services services;
        services.now = [] { return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC); };
        panel = new MenuPanel(*model, services);
        host = std::make_unique<PanelHost>(panel);
    }

    // Each drive checking, as on opening the panel; then each held by a program, as the checks
    // answer a moment later.
    void checkingThenHeld() {
        QMap<QString, DriveState> states;
        for (const Drive& each : drives) {
            states[each.id].busy = Busy::checking;
        }
        model->setStates(states);
        settle();
        for (qsizetype i = 0; i < drives.size(); ++i) {
            ScanResult scan;
            scan.holders = {ModelHarness::holding(700 + static_cast<std::int32_t>(i), drives.at(i))};
            scan.checked = 12;
            states[drives.at(i).id] = DriveState{scan, std::nullopt, std::nullopt, std::nullopt};
        }
        model->setStates(states);
        settle();
    }

    QScrollArea* scroll() const { return panel->findChild<QScrollArea*>(QStringLiteral("drives")); }

    QList<DriveCard*> cards() const {
        QList<DriveCard*> shown;
        for (DriveCard* card : panel->findChildren<DriveCard*>()) {
            if (card->isVisible()) {
                shown.append(card);
            }
        }
        return shown;
    }

    // What of each card is not shown, each card scrolled into view in turn.
    QStringList cutOfEachCard() const {
        QStringList cut;
        for (DriveCard* card : cards()) {
            scroll()->ensureWidgetVisible(card, 0, 0);
            settle();
            for (const QString& what : ShownWhole::cut(card)) {
                cut.append(card->drive().displayName() + QStringLiteral(": ") + what);
            }
        }
        return cut;
    }
};

} // namespace

TEST(MenuPanelLayout, aHeldCardIsShownWholeWithItsButtonsOnceItsCheckAnswersAndAfterReopening) {
    Rig rig(1);
    rig.host->showAt(std::nullopt);
    settle();
    rig.checkingThenHeld();
    DriveCard* card = rig.cards().value(0);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->look().chip.text, QStringLiteral("In use"));
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "first opening" : "reopened");
        EXPECT_EQ(rig.cutOfEachCard(), QStringList{});
        EXPECT_FALSE(rig.scroll()->verticalScrollBar()->isVisible()) << "one card fits without scrolling";
        EXPECT_EQ(rig.scroll()->height(), rig.scroll()->widget()->height());
        EXPECT_EQ(ShownWhole::cut(rig.host.get()), QStringList{});
        EXPECT_EQ(ShownWhole::shortLabels(rig.host.get()), QStringList{});
        EXPECT_EQ(ShownWhole::elided(rig.host.get()), QStringList{});
        rig.host->hide();
        settle();
        rig.host->showAt(std::nullopt);
        settle();
    }
}

TEST(MenuPanelLayout, fiveHeldCardsScrollInTheirLimitAndEachIsWholeWhenScrolledTo) {
    Rig rig(5);
    rig.host->showAt(std::nullopt);
    settle();
    rig.checkingThenHeld();
    ASSERT_EQ(rig.cards().size(), 5);
    EXPECT_EQ(rig.scroll()->height(), menuPanelDrivesMaxHeight);
    EXPECT_TRUE(rig.scroll()->verticalScrollBar()->isVisible());
    EXPECT_EQ(rig.cutOfEachCard(), QStringList{});
    // Everything outside the card list is whole too.
    rig.scroll()->verticalScrollBar()->setValue(0);
    settle();
    EXPECT_EQ(ShownWhole::cut(rig.host.get(), rig.scroll()->widget()), QStringList{});
}

// At the desktop fonts users have, in English and Spanish: nothing of the panel is cut, no text
// runs under another (the Eject All title beside its hot key), the links are whole.
TEST(MenuPanelLayout, aHeldCardAndThePanelAreWholeAtNineAndElevenPointsInEnglishAndSpanish) {
    for (const DesktopSetting& setting : desktopSettings) {
        {
            SCOPED_TRACE(setting.name());
            const AtDesktopSetting desktop(setting);
            ASSERT_TRUE(desktop.ready());
            Rig rig(1);
            rig.model->setHotkeyEnabled(true);
            rig.host->showAt(std::nullopt);
            settle();
            rig.checkingThenHeld();
            EXPECT_EQ(ShownWhole::cut(rig.host.get()), QStringList{});
            EXPECT_EQ(ShownWhole::shortLabels(rig.host.get()), QStringList{});
            EXPECT_EQ(ShownWhole::elided(rig.host.get()), QStringList{});
            auto* title = rig.panel->findChild<QWidget*>(QStringLiteral("ejectAllTitle"));
            ASSERT_NE(title, nullptr);
            for (QLabel* hotkey : title->parentWidget()->findChildren<QLabel*>()) {
                if (hotkey != title && hotkey->isVisible()) {
                    EXPECT_FALSE(hotkey->geometry().intersects(title->geometry())) << hotkey->text().toStdString();
                }
            }
        }
    }
}
