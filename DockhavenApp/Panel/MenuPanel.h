#pragma once

#include "DockhavenApp/Panel/MenuPanelShown.h"
#include "DockhavenApp/Views/CardServices.h"
#include "DockhavenKit/Volumes/Drive.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppModel;
class EmptyDrives;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class WindowOpening;

namespace Platform {
class Defaults;
}

inline constexpr int menuPanelWidth = 400;
inline constexpr int menuPanelDrivesMaxHeight = 520;

// The menu panel: the drives as compact cards with the actions for them, the newest eject
// result, Eject All, the running rule jobs, the links into the main window and the More menu.
// It keeps no state of its own; it follows the model and its rules controller, and checks the
// idle drives each time it is shown.
class MenuPanel final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        WindowOpening* opener = nullptr;
        // Where "mainPage" is written before the main window opens.
        Platform::Defaults* defaults = nullptr;
        // The wall clock, for the newest result's age.
        std::function<QDateTime()> now;
        // The shared updater's user-asked check.
        std::function<void()> checkForUpdates;
        std::function<void()> showAbout;
        std::function<void()> quit;
        // What the drive cards reach; the model is set to the panel's.
        CardServices cards;
        // The drive card of one drive; the app's compact DriveCard when none.
        std::function<QWidget*(const Drive& drive, QWidget* parent)> makeCard;
    };

    MenuPanel(AppModel& model, Services services, QWidget* parent = nullptr);

    // Rebuilds what the panel shows from the model.
    void refresh();
    // The header's refresh button: lists the drives again, then checks the idle ones.
    void recheck();
    void ejectAll();
    void openMainPage(const QString& page);
    void openAppWindow(const QString& windowId);

    QMenu* moreMenu() const { return more_; }
    const Services& services() const { return services_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildCards();
    void rebuildJobs(const QList<RuleJobLineShown>& jobs);

    AppModel& model_;
    Services services_;

    QLabel* subtitle_ = nullptr;
    QScrollArea* drivesScroll_ = nullptr;
    QWidget* cardsColumn_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    QList<Drive> cardDrives_;
    EmptyDrives* empty_ = nullptr;
    QWidget* newest_ = nullptr;
    QLabel* newestText_ = nullptr;
    QPushButton* ejectAll_ = nullptr;
    QLabel* ejectAllTitle_ = nullptr;
    QLabel* ejectAllHotkey_ = nullptr;
    QWidget* jobsBox_ = nullptr;
    QVBoxLayout* jobsLayout_ = nullptr;
    QList<RuleJobLineShown> jobLines_;
    // The line of each running job, by volume id.
    QHash<QString, QPointer<QWidget>> jobWidgets_;
    QPushButton* rulesLink_ = nullptr;
    QToolButton* moreButton_ = nullptr;
    QMenu* more_ = nullptr;
};
