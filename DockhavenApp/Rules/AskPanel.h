#pragma once

#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/RuleStep.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

inline constexpr int askPanelWidth = 380;
// The height when the panel has no content to measure.
inline constexpr int askPanelDefaultHeight = 300;
// The shown drive leaves the queue after this long without a change of the queue.
inline constexpr double askPanelSeconds = 90;

// Where the panel goes: 16 from the right edge and 10 below the top of the screen's available
// area, `askPanelWidth` wide; with no screen, in a 1440 by 900 area at the origin.
QRect askPanelFrame(const std::optional<QRect>& available, int height);

// One connected drive and what can be done with it. Return runs Open in the file manager and
// Escape closes, whichever control of the panel has the focus.
class AskView final : public QWidget {
    Q_OBJECT
public:
    using StepTitle = std::function<QString(const RuleStep&)>;

    AskView(DriveRulesController& controller, MountedVolume volume, StepTitle stepTitle,
            std::function<void(const MountedVolume&)> setUp, QWidget* parent = nullptr);

    const MountedVolume& volume() const { return volume_; }
    // The drive's rule as the view shows it.
    const DriveRule& rule() const { return rule_; }
    // The "Waiting: n" line, from the controller's queue.
    void refreshWaiting();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* addRow(const QString& title, const QString& symbol, const std::function<void()>& action);

    DriveRulesController& controller_;
    MountedVolume volume_;
    DriveRule rule_;
    StepTitle stepTitle_;
    QPushButton* openRow_ = nullptr;
    QToolButton* close_ = nullptr;
    QLabel* waiting_ = nullptr;
};

// The one floating panel that shows the first drive of the ask queue. It never takes the focus
// when it shows (a Return typed into another app must not reach it), floats above ordinary
// windows, announces each new drive, and takes the drive off the queue after 90 seconds
// without a change of the queue.
class AskPanel final : public QObject {
    Q_OBJECT
public:
    AskPanel(DriveRulesController& controller, const DriveRulesController::Services& services, QObject* parent = nullptr);
    ~AskPanel() override;

    // Shows, changes or hides the panel to match the queue, and restarts the count.
    void update();

    // None before the panel was first needed.
    QWidget* window() const { return panel_.get(); }
    AskView* view() const { return view_; }
    const std::optional<QString>& shownID() const { return shownID_; }

private:
    // A new view of the volume in the panel, and the panel fitted to it.
    void showView(const MountedVolume& volume);
    void place();
    // The shown drive's rule edited meanwhile (on the Rules page): the view shows it as it is now.
    void followRule();
    void dismissLater(const QString& id);
    void setUp(const MountedVolume& volume);

    DriveRulesController& controller_;
    std::shared_ptr<Platform::Clock> clock_;
    std::shared_ptr<Platform::Announcer> announcer_;
    AskView::StepTitle stepTitle_;
    QPointer<Platform::Defaults> defaults_;
    std::function<void(const QString&)> openWindow_;

    std::unique_ptr<QWidget> panel_;
    QPointer<AskView> view_;
    std::optional<QString> shownID_;
    std::unique_ptr<Platform::Alarm> dismissTask_;
};
