#include "Platform/Desktop/LinuxRunningApps.h"

#include "Platform/Desktop/AppEntries.h"
#include "Platform/Desktop/SessionType.h"
#include "Platform/Processes/AppBundleRule.h"
#include "Platform/Processes/Procfs.h"
#include "Platform/Signals/Signals.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

namespace Platform {

namespace {

std::optional<QString> executableOf(std::int32_t pid) {
    const std::optional<QByteArray> exe = Procfs::executable(pid);
    return exe ? std::optional<QString>(QFile::decodeName(*exe)) : std::nullopt;
}

} // namespace

LinuxRunningApps::LinuxRunningApps(const QByteArray& displayName, QObject* parent) : QObject(parent) {
    m_x11 = X11Session::connect(displayName);
    m_hasX11 = m_x11 != nullptr;
    m_x11SeesEveryWindow = !isWaylandSession();
    if (m_x11) {
        m_notifier = new QSocketNotifier(m_x11->fileDescriptor(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LinuxRunningApps::onX11Events);
        refresh();
    }
}

LinuxRunningApps::~LinuxRunningApps() = default;

bool LinuxRunningApps::canAskApps() const {
    return m_hasX11 && m_x11 && !m_x11->broken();
}

void LinuxRunningApps::onX11Events() {
    if (m_x11 && m_x11->takeWindowListChanges()) {
        refresh();
    }
    if (m_x11 && m_x11->broken()) {
        m_notifier->setEnabled(false);
        m_hasX11 = false;
        QMutexLocker lock(&m_mutex);
        m_windows.clear();
        m_order.clear();
    }
}

void LinuxRunningApps::refresh() {
    if (!m_x11 || m_x11->broken()) {
        return;
    }
    QHash<std::int32_t, ProcessWindows> windows;
    QList<std::int32_t> order;
    for (const X11Window& window : m_x11->topLevelWindows()) {
        if (window.pid <= 0) {
            continue;
        }
        auto found = windows.find(window.pid);
        if (found == windows.end()) {
            const std::optional<ProcessStamp> stamp = Signals::readStamp(window.pid);
            if (!stamp || stamp->zombie) {
                continue;
            }
            found = windows.insert(window.pid, ProcessWindows{});
            found->startTime = stamp->startTime;
            order.append(window.pid);
        }
        found->windows.append(window);
        found->regular = found->regular || window.regular();
        if (found->windowClass.isEmpty()) {
            found->windowClass = window.windowClass;
        }
        if (!found->entryByClass && (!window.windowClass.isEmpty() || !window.instance.isEmpty())) {
            found->entryByClass = AppEntries::entryForWindowClass(windowClassIndex(), window.instance, window.windowClass);
        }
    }
    {
        QMutexLocker lock(&m_mutex);
        m_windows = std::move(windows);
        m_order = std::move(order);
    }
    readAgainIfChanged();
}

const AppEntries::WindowClassIndex& LinuxRunningApps::windowClassIndex() {
    // Read again only when an applications folder changed (an app installed or removed).
    QList<qint64> stamp;
    for (const QString& folder : AppEntries::applicationFolders()) {
        const QFileInfo info(folder);
        stamp.append(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1);
    }
    if (!m_index || stamp != m_indexStamp) {
        m_index = AppEntries::indexWindowClasses();
        m_indexStamp = stamp;
    }
    return *m_index;
}

void LinuxRunningApps::readAgainIfChanged() {
    // Replies to our own requests bring the events queued before them into xcb's queue, where
    // the descriptor no longer shows them: a window mapped while we read is seen only so.
    if (m_x11 && m_x11->takeWindowListChanges() && !m_readAgain) {
        m_readAgain = true;
        QTimer::singleShot(0, this, [this] {
            m_readAgain = false;
            refresh();
        });
    }
}

std::optional<RunningApp> LinuxRunningApps::identity(std::int32_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const std::optional<ProcessStamp> stamp = Signals::readStamp(pid);
    if (!stamp || stamp->zombie) {
        return std::nullopt;
    }
    std::optional<ProcessWindows> windows;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_windows.constFind(pid);
        // Windows seen under this pid belong to this process only while its start time matches.
        if (found != m_windows.constEnd() && found->startTime == stamp->startTime) {
            windows = *found;
        }
    }
    const QString executable = executableOf(pid).value_or(QString());

    std::optional<AppEntries::AppEntry> entry;
    bool sandboxed = false;
    std::optional<QString> path;
    if (const std::optional<AppEntries::AppScope> scope = AppEntries::appScopeOf(pid)) {
        sandboxed = scope->flatpak;
        for (const QString& id : scope->desktopIds) {
            if ((path = AppEntries::findEntry(id))) {
                break;
            }
        }
    }
    if (!path) {
        path = AppEntries::launchedDesktopFile(pid);
    }
    if (path) {
        entry = AppEntries::readEntry(*path);
    }
    // A launched app's scope also holds what it starts (a terminal's shell and its commands):
    // the entry is the process's own only when the process shows windows, lives in the app's
    // sandbox, or runs the entry's program.
    const bool runsEntryProgram = entry && AppEntries::runsProgramOf(*entry, executable);
    if (entry && !windows && !sandboxed && !runsEntryProgram) {
        entry.reset();
    }
    if (!entry && windows && windows->entryByClass) {
        entry = AppEntries::readEntry(*windows->entryByClass);
    }
    if (!entry && !windows) {
        return std::nullopt;
    }

    RunningApp app;
    app.pid = pid;
    app.startTime = stamp->startTime;
    app.name = entry && !entry->name.isEmpty() ? entry->name : (windows ? windows->windowClass : QString());
    if (entry) {
        app.desktopId = entry->desktopId;
        app.desktopFile = entry->path;
    }
    app.appFolder = executable.isEmpty() ? std::nullopt : appBundlePath(executable);
    app.hasWindows = windows.has_value();
    if (windows) {
        app.regular = windows->regular;
    } else {
        // Without the windows to look at (no X11, or a native Wayland client beside X11), an
        // app's own program that its entry shows as a graphical app counts as one.
        const bool windowsUnknown = !m_hasX11 || !m_x11SeesEveryWindow;
        app.regular = windowsUnknown && entry && entry->graphical && (runsEntryProgram || sandboxed);
    }
    return app;
}

QList<RunningApp> LinuxRunningApps::apps() {
    refresh();
    QList<std::int32_t> order;
    {
        QMutexLocker lock(&m_mutex);
        order = m_order;
    }
    QList<RunningApp> apps;
    for (const std::int32_t pid : order) {
        if (std::optional<RunningApp> app = identity(pid)) {
            apps.append(*app);
        }
    }
    return apps;
}

QList<X11Window> LinuxRunningApps::windowsOfApp(const RunningApp& app) {
    if (!canAskApps()) {
        return {};
    }
    refresh();
    const std::optional<ProcessStamp> stamp = Signals::readStamp(app.pid);
    if (!stamp || stamp->zombie || stamp->startTime != app.startTime) {
        return {}; // the pid names another process now
    }
    QMutexLocker lock(&m_mutex);
    const auto found = m_windows.constFind(app.pid);
    if (found == m_windows.constEnd() || found->startTime != app.startTime) {
        return {};
    }
    return found->windows;
}

bool LinuxRunningApps::quit(const RunningApp& app) {
    if (app.pid == ::getpid()) {
        return false;
    }
    bool sent = false;
    for (const X11Window& window : windowsOfApp(app)) {
        if (window.normal && window.mapped && m_x11->requestClose(window)) {
            sent = true;
        }
    }
    readAgainIfChanged();
    return sent;
}

bool LinuxRunningApps::show(const RunningApp& app) {
    const QList<X11Window> windows = windowsOfApp(app);
    // The last normal window in the client list is the one mapped most recently.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (it->normal && it->mapped) {
            const bool sent = m_x11->activate(*it);
            readAgainIfChanged();
            return sent;
        }
    }
    return false;
}

} // namespace Platform
