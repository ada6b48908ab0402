#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace Platform {

// A top-level client window as its owner and the window manager describe it.
struct X11Window {
    std::uint32_t id = 0;
    // _NET_WM_PID; 0 when absent or when WM_CLIENT_MACHINE names another machine (a remote
    // client's pid would name some local process).
    std::int32_t pid = 0;
    QString instance;    // WM_CLASS
    QString windowClass; // WM_CLASS
    // _NET_WM_WINDOW_TYPE is NORMAL, or absent on a window that is no transient.
    bool normal = false;
    // Shown: managed by the window manager (minimized counts), or viewable without one.
    bool mapped = false;
    bool skipTaskbar = false;
    // WM_PROTOCOLS holds WM_DELETE_WINDOW: the owner answers a close request itself.
    bool takesDelete = false;

    // A window of a regular app: normal, mapped, on the taskbar.
    bool regular() const { return normal && mapped && !skipTaskbar; }

    friend bool operator==(const X11Window&, const X11Window&) = default;
};

// Our own connection to the X server (not Qt's), for the window facts of other programs.
// Main thread only.
class X11Session {
public:
    // None when there is no X display to connect to.
    static std::unique_ptr<X11Session> connect(const QByteArray& displayName = {});
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // An EWMH window manager runs (its _NET_SUPPORTING_WM_CHECK window names itself).
    bool hasWindowManager();
    // _NET_CLIENT_LIST when a window manager runs, else the root's children; override-redirect
    // and input-only windows left out.
    QList<X11Window> topLevelWindows();

    // Asks the window to close as its close button would: _NET_CLOSE_WINDOW through the window
    // manager, else WM_DELETE_WINDOW to the window. Only a window that takes WM_DELETE_WINDOW is
    // asked: for any other, a window manager answers a close request by killing its client.
    bool requestClose(const X11Window& window);
    // _NET_ACTIVE_WINDOW with source indication 2 (a pager, which the window manager obeys), or
    // without a window manager, map, raise and focus.
    bool activate(const X11Window& window);

    // The connection's descriptor, readable when events arrive.
    int fileDescriptor() const;
    // Takes every pending event; true when the list of top-level windows may have changed.
    bool takeWindowListChanges();
    // The connection broke (the server went away).
    bool broken() const;

private:
    X11Session() = default;
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Platform
