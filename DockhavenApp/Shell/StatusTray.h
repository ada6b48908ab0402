#pragma once

#include "Platform/Desktop/TrayWatch.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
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
//
// The icon is made once a tray is there, at launch or whenever one comes later (a panel that
// starts after the program), and shown again when a tray comes back (a panel restarted). It is
// not made before: Qt decides once, on the first icon, whether a StatusNotifier tray exists.
class StatusTray final : public QObject {
    Q_OBJECT
public:
    using Click = std::function<void(const std::optional<QRect>& anchor)>;

    StatusTray(AppModel& model, Click onClick, std::unique_ptr<Platform::TrayWatch> watch);
    ~StatusTray() override;

    // None until a tray has been there.
    QSystemTrayIcon* icon() const { return m_icon; }
    const TrayLook& look() const { return m_look; }
    // A tray is there now.
    bool present() const;

    // Redraws the icon from the model.
    void refresh();

private:
    void trayAppeared(Platform::TrayWatch::Kind kind);
    void makeIcon();
    void activated(QSystemTrayIcon::ActivationReason reason);

    QPointer<AppModel> m_model;
    Click m_onClick;
    std::unique_ptr<Platform::TrayWatch> m_watch;
    QPointer<QSystemTrayIcon> m_icon;
    TrayLook m_look;
};
