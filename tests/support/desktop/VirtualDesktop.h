#pragma once

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

// A private X desktop for tests that need real windows: a virtual X server, a session bus of its
// own, a window manager, and on request a system tray and the accessibility bus. Nothing of the
// developer's own desktop or session is touched: the children run with HOME-independent XDG
// folders in a temporary folder, and the test talks to them only through the addresses below.
//
// Use it in a test like this:
//
//     const VirtualDesktop::Options options{.tray = true};
//     DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));   // skip (or fail under
//                                                                     // DOCKHAVEN_REQUIRE_SYSTEM=1)
//     QString error;
//     std::unique_ptr<VirtualDesktop> desktop = VirtualDesktop::start(options, &error);
//     ASSERT_TRUE(desktop) << error.toStdString();
//     // children: QProcess::setProcessEnvironment(desktop->environment()), or
//     // desktop->applyToThisProcess() so that what this process starts inherits it
//
// What start() gives, in order, each step waited for before the next:
//  1. Xvfb on a display it picks itself (-displayfd, so parallel tests never collide), 1280x800x24;
//  2. dbus-daemon --session --nofork on a socket in the temporary folder;
//  3. Options::windowManager (on by default): openbox, ready once its --startup command has run (a tray started before that is lost
//     now and then);
//  4. Options::tray: trayer as the XEmbed system tray (window class "panel"), ready once it owns
//     the _NET_SYSTEM_TRAY_S0 selection;
//  5. Options::accessibility: the AT-SPI bus (at-spi-bus-launcher --launch-immediately --a11y=1,
//     ready once org.a11y.Bus has an owner on the session bus; NameHasOwner is asked, never the
//     name itself, which would activate a second launcher), then at-spi2-registryd, ready once
//     org.a11y.atspi.Registry has an owner on the accessibility bus. A Qt program started with
//     environment() (which sets QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) registers there under its
//     application name; pyatspi runs under /usr/bin/python3 with environment().
//
// Each child leads a process group of its own and is killed (SIGKILL) when the test process
// dies. The destructor ends every group (SIGTERM, then SIGKILL after a short grace) and reaps
// each child, also when the test failed; the temporary folder (sockets, logs) goes with it.
// Logs of the children are kept in logFolder() while the desktop lives.
//
// Qt in this process: QDBusConnection::sessionBus() keeps the address it first saw, so use
// sessionBus() below for the private bus. An in-process QApplication must be made after the
// desktop started, with QT_QPA_PLATFORM=xcb and DISPLAY set; the ordinary test mains make it
// first. Tests in tests/desktop/ get that main (tests/main/DesktopTestMain.cpp): a desktop with
// the tray is started before the QApplication and applied to the process; such a test begins
// with DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::sharedMissing()) and reaches the desktop
// through VirtualDesktop::shared(). Its windows are real X11 windows under openbox.
class VirtualDesktop {
public:
    struct Options {
        // Without one, top-level windows are the root's children and nobody manages them.
        bool windowManager = true;
        bool tray = false;
        bool accessibility = false;
    };

    // None when every program the options need is installed, else which one is missing.
    static std::optional<QString> missing(const Options& options);

    // The running desktop, or none with the reason (a program that would not start or never
    // became ready within a few seconds).
    static std::unique_ptr<VirtualDesktop> start(const Options& options, QString* error);

    // The desktop the test main started for the whole program (tests/desktop/), or none with
    // the reason.
    static VirtualDesktop* shared();
    static std::optional<QString> sharedMissing();
    static void setShared(VirtualDesktop* desktop, const QString& reasonWhenNone);

    // The test app with one window, built with the tests (tests/programs/TestWindow.cpp):
    //   --title TEXT, --hold PATH (kept open for reading), --exit-after SECONDS (default 120).
    // It quits when its window is closed.
    static QString testWindowProgram();

    // Runs this thread's events until the test passes or the time is up; the answer of the test.
    // For what the desktop's programs do in their own time (a window appearing, an app quitting).
    static bool waitUntil(const std::function<bool()>& test,
                          std::chrono::milliseconds within = std::chrono::seconds(15));

    ~VirtualDesktop();
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    // ":N"
    QString display() const { return m_display; }
    QString sessionBusAddress() const { return m_sessionBusAddress; }
    // Empty without Options::accessibility.
    QString accessibilityBusAddress() const { return m_accessibilityBusAddress; }
    // A connection of this process to the private session bus.
    QDBusConnection sessionBus() const;

    // This process's environment with DISPLAY, DBUS_SESSION_BUS_ADDRESS, QT_QPA_PLATFORM=xcb,
    // QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, and the XDG config, cache, data and runtime folders in
    // the temporary folder. WAYLAND_DISPLAY is removed.
    QProcessEnvironment environment() const;
    // Sets those variables in this process until the desktop is dropped, when the earlier values
    // come back.
    void applyToThisProcess();

    QString logFolder() const;

    // Starts the tray (as Options::tray does) on a running desktop, as a panel that comes up
    // after the programs of the session; false with the reason when it did not take the tray.
    bool startTray(QString* error);
    // Ends the tray alone, as a panel that quits or restarts.
    void stopTray();

    // Ends the X server alone, as when a display goes away under its programs.
    void stopDisplay();
    // The temporary folder the children's XDG folders lie in.
    QString folder() const { return m_folder.path(); }

private:
    VirtualDesktop() = default;
    pid_t spawn(const QString& name, const QStringList& argv, const QProcessEnvironment& environment,
                int passFd, QString* error);
    void stopAll();

    QTemporaryDir m_folder;
    QString m_display;
    QString m_sessionBusAddress;
    QString m_accessibilityBusAddress;
    QString m_busConnectionName;
    std::vector<pid_t> m_children; // started first, ended last
    pid_t m_xServer = -1;
    pid_t m_tray = -1;
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_savedEnvironment;
};
