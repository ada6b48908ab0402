#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

class AppModel;

// What the tray icon shows for the number of drives that need the user: the plain eject symbol
// and the product's name when none does, the filled one and the count otherwise.
struct TrayLook {
    QString symbol;
    QString label;

    friend bool operator==(const TrayLook&, const TrayLook&) = default;
};

TrayLook trayLook(int attentionCount);

// The app's status item: a tray icon parented to the application object (so the status menu
// finds it and gives it its right-click menu), following the model's attention count. A left
// click hands the icon's rectangle on screen (none when the tray tells none) to `onClick`, which
// opens the menu panel there. Main thread.
class StatusTray final : public QObject {
    Q_OBJECT
public:
    using Click = std::function<void(const std::optional<QRect>& anchor)>;

    StatusTray(AppModel& model, Click onClick);
    ~StatusTray() override;

    QSystemTrayIcon* icon() const { return m_icon; }
    const TrayLook& look() const { return m_look; }

    // Redraws the icon from the model.
    void refresh();

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    QPointer<AppModel> m_model;
    Click m_onClick;
    QPointer<QSystemTrayIcon> m_icon;
    TrayLook m_look;
};
