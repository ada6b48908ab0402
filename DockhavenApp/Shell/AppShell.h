#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

class AppModel;
class AlertPresenter;
class AppQuitter;
class ModelShellActions;
class PanelHost;
class QWidget;
class ShellRequests;
class StatusTray;
class Toast;
class WindowOpener;

namespace Platform {
class AccessibleAnnouncer;
class Clock;
class Defaults;
class HotkeyRegistering;
class LinuxDesktopActions;
class LinuxRunningApps;
} // namespace Platform

// The running program: the live app model over this machine's core and desktop, its windows, the
// tray icon with its panel and menu, the toast and the announcer. Made once, on the main thread,
// after the QApplication; finishLaunching() then puts the icon into the tray and runs the launch
// sequence.
class AppShell final : public QObject {
    Q_OBJECT
public:
    AppShell();
    ~AppShell() override;

    void finishLaunching();

    AppModel& model() const { return *m_model; }
    WindowOpener& windows() const { return *m_opener; }
    Platform::AccessibleAnnouncer& announcer() const { return *m_announcer; }
    // None before finishLaunching(); its icon none while no tray has been there.
    StatusTray* tray() const { return m_tray.get(); }
    PanelHost* panel() const;
    // Carries out what reaches the program from outside: links, the session-bus actions, the
    // hot key.
    ShellRequests& requests() const { return *m_requests; }

    // Opens the menu panel at the anchor, or closes it when it is open.
    void togglePanel(const std::optional<QRect>& anchor);
    // Opens the menu panel at the tray icon (a second start of the program asks for it).
    void showPanelAtTheIcon();

private:
    void registerWindows();
    void installStatusMenu();
    void refreshServices();
    void setUpHotkey();

    std::shared_ptr<Platform::Clock> m_clock;
    std::shared_ptr<Platform::AccessibleAnnouncer> m_announcer;
    std::shared_ptr<Toast> m_toast;
    std::shared_ptr<Platform::LinuxRunningApps> m_apps;
    std::shared_ptr<AppQuitter> m_quitter;
    std::shared_ptr<Platform::Defaults> m_defaults;
    std::shared_ptr<Platform::LinuxDesktopActions> m_desktop;
    // The confirmations of the cards and pages: modal dialogs.
    std::shared_ptr<AlertPresenter> m_alerts;
    // The windows go before the model they show.
    std::unique_ptr<AppModel> m_model;
    std::shared_ptr<WindowOpener> m_opener;
    std::unique_ptr<StatusTray> m_tray;
    QPointer<QWidget> m_panel;
    std::unique_ptr<ModelShellActions> m_actions;
    std::unique_ptr<ShellRequests> m_requests;
    std::unique_ptr<Platform::HotkeyRegistering> m_hotkey;
};
