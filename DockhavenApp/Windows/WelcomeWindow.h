#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppModel;
class QCheckBox;
class QPushButton;
class WindowOpening;

struct WelcomePoint {
    QString symbol;
    QString title;
    QString text;
    friend bool operator==(const WelcomePoint&, const WelcomePoint&) = default;
};

// What the welcome window shows, as plain values.
struct WelcomeLook {
    QString windowTitle;
    QString title;
    QString subtitle;
    QList<WelcomePoint> points;
    QString launchAtLogin;
    QString help;
    QString getStarted;
    friend bool operator==(const WelcomeLook&, const WelcomeLook&) = default;
};

namespace WelcomeContent {
// The first point says where the drives are shown: the panel of the tray icon, else the main
// window.
WelcomeLook look(bool hasTray = true);
} // namespace WelcomeContent

// The first-run window: four points on what the app does and does not do, the launch-at-login
// toggle, Help, and Get Started (Return), which records that the user has been onboarded and
// closes this window. Closing it never ends the app.
class WelcomeWindow final : public QWidget {
    Q_OBJECT
public:
    WelcomeWindow(AppModel& model, WindowOpening* opener, bool hasTray = true, QWidget* parent = nullptr);

    const WelcomeLook& look() const { return look_; }
    QCheckBox* launchAtLoginBox() const { return launch_; }
    QPushButton* helpButton() const { return help_; }
    QPushButton* getStartedButton() const { return getStarted_; }

    void getStarted();

protected:
    void keyPressEvent(class QKeyEvent* event) override;

private:
    void syncFromModel();

    QPointer<AppModel> model_;
    WindowOpening* opener_ = nullptr;
    WelcomeLook look_;
    QCheckBox* launch_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* getStarted_ = nullptr;
};
