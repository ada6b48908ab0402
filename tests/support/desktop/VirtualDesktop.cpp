/*
 * Builds a throwaway X11 desktop from real programs: an X server, a session bus and, on request, a
 * window manager, a tray and the accessibility services. start() launches them in that order and
 * waits for a sign of readiness before going on, because later ones need the display or bus
 * address found by earlier ones. spawn() notes the processes in m_children, so dropping the
 * object, even after a start that failed halfway, stops them. environment() describes the desktop
 * for child programs, and applyToThisProcess() puts the same values into the test process until
 * the object is dropped.
 */
#include "tests/support/desktop/VirtualDesktop.h"

#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
// Applies to a single wait, not to the whole start: with all options there are six waits, so a
// slow start can last close to 90 seconds.
constexpr auto readyWithin = std::chrono::seconds(15);
constexpr auto pollEvery = std::chrono::milliseconds(20);

// The path is absolute because execve does not search PATH; the package only serves the message
// about a missing program.
struct Program {
    const char* path;
    const char* package;
};
constexpr Program xvfb{"/usr/bin/Xvfb", "xvfb"};
constexpr Program dbusDaemon{"/usr/bin/dbus-daemon", "dbus"};
constexpr Program openbox{"/usr/bin/openbox", "openbox"};
constexpr Program touch{"/usr/bin/touch", "coreutils"};
constexpr Program trayer{"/usr/bin/trayer", "trayer"};
constexpr Program busLauncher{"/usr/libexec/at-spi-bus-launcher", "at-spi2-core"};
constexpr Program registry{"/usr/libexec/at-spi2-registryd", "at-spi2-core"};

std::optional<QString> missingProgram(const Program& program) {
    if (::access(program.path, X_OK) != 0) {
        return QStringLiteral("%1 is not installed (package %2)").arg(QLatin1String(program.path),
                                                                       QLatin1String(program.package));
    }
    return std::nullopt;
}

// One line from a pipe the child writes, within the deadline; none when the child closed it or
// the time ran out.
std::optional<QByteArray> readLine(int fd, Clock::time_point deadline) {
    QByteArray line;
    while (Clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // At least 1 ms, because the time left can round down to 0 or turn negative after the
        // check above, and poll takes a negative timeout as waiting forever.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 1)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char c = 0;
        // Read byte by byte so that the deadline is checked between bytes and nothing after the
        // newline is consumed. "99" and a newline give "99"; "99" followed by a closed pipe gives
        // none.
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) {
            break;
        }
        if (c == '\n') {
            return line;
        }
        line.append(c);
    }
    return std::nullopt;
}

// WNOWAIT leaves an ended child unreaped, so stopGroup() can still collect it and its id cannot
// pass to another process meanwhile. With WNOHANG a running child also returns 0, so si_pid tells
// the two cases apart.
bool hasExited(pid_t pid) {
    siginfo_t info{};
    info.si_pid = 0;
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Ends a child and its process group, and reaps the child.
void stopGroup(pid_t pid) {
    // The group is signalled only while its leader is unreaped, so its id is still ours.
    ::kill(-pid, SIGTERM);
    // The leader gets 2 seconds to end by itself. The SIGKILL after the loop goes to the group in
    // either case, to end helpers that outlived their leader.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!hasExited(pid) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the test to pass, giving up when the child ended or the time ran out.
template <typename Test>
bool waitFor(pid_t child, Test test) {
    const auto deadline = Clock::now() + readyWithin;
    while (Clock::now() < deadline) {
        if (test()) {
            return true;
        }
        if (hasExited(child)) {
            // Tested once more, since the condition may have come true between the last test and
            // the child's end.
            return test();
        }
        std::this_thread::sleep_for(pollEvery);
    }
    return false;
}

// A system tray announces itself by owning the _NET_SYSTEM_TRAY_S0 selection of screen 0, so an
// owner means the tray is ready to take icons. Each call opens and closes a connection of its own.
bool ownsTraySelection(const QString& display) {
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    bool owned = false;
    // xcb_connect returns an object even when it fails, so the error is asked for here and the
    // object is released below in both cases.
    if (!xcb_connection_has_error(connection)) {
        const QByteArray name = QByteArrayLiteral("_NET_SYSTEM_TRAY_S0");
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_NONE;
            std::free(owner);
            std::free(atom);
        }
    }
    xcb_disconnect(connection);
    return owned;
}

// Asks the bus daemon itself and takes a failed call as no owner, so waitFor() simply tries again.
// The connection is checked first because interface() is null without one.
bool nameHasOwner(const QDBusConnection& bus, const QString& name) {
    if (!bus.isConnected()) {
        return false;
    }
    const QDBusReply<bool> reply = bus.interface()->call(QStringLiteral("NameHasOwner"), name);
    return reply.isValid() && reply.value();
}

} // namespace

std::optional<QString> VirtualDesktop::missing(const Options& options) {
    // The desktop and its programs run as the test account, never as root for want of it.
    if (auto reason = SystemFacilities::launchedWithoutAccount()) {
        return reason;
    }
    // openbox and touch are required even when the window manager is switched off. touch is what
    // openbox runs at startup to create the file that start() waits for.
    std::vector<Program> needed{xvfb, dbusDaemon, openbox, touch};
    if (options.tray) {
        needed.push_back(trayer);
    }
    if (options.accessibility) {
        needed.push_back(busLauncher);
        needed.push_back(registry);
    }
    for (const Program& program : needed) {
        if (std::optional<QString> reason = missingProgram(program)) {
            return reason;
        }
    }
    return std::nullopt;
}

// Runs argv[0] as the leader of its own process group, with input from /dev/null and output
// appended to a log named after it. A passFd of 0 or more reaches the program as descriptor 3. A
// returned id only means that fork worked: a program that cannot be executed ends with status 127,
// which callers notice through readLine() or waitFor().
pid_t VirtualDesktop::spawn(const QString& name, const QStringList& argv, const QProcessEnvironment& environment,
                            int passFd, QString* error) {
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<QByteArray> argBytes;
    for (const QString& arg : argv) {
        argBytes.push_back(QFile::encodeName(arg));
    }
    // These pointers lead into argBytes, as those in env do into envBytes, so the byte arrays must
    // stay unchanged until execve. Both lists end with a null pointer, as execve expects.
    std::vector<char*> args;
    for (QByteArray& arg : argBytes) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (const QString& entry : environment.toStringList()) {
        envBytes.push_back(entry.toLocal8Bit());
    }
    std::vector<char*> env;
    for (QByteArray& entry : envBytes) {
        env.push_back(entry.data());
    }
    env.push_back(nullptr);
    const QByteArray logPath = QFile::encodeName(logFolder() + QLatin1Char('/') + name + QStringLiteral(".log"));
    // Appending keeps the earlier output when a program of the same name is started again, such as
    // a tray after stopTray().
    const int log = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Taken before fork so the child can compare. The kernel sends the death signal only for a
    // parent that ends after prctl, so a child whose parent is already gone must quit by itself.
    // The signal follows the thread that forked, so that thread has to last as long as the
    // desktop.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(log);
        ::close(devNull);
        return -1;
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(devNull, 0);
        // Without a log file the program writes to the test's own output.
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        if (passFd >= 0) {
            // dup2 clears close-on-exec on the copy, but does nothing when both numbers are equal,
            // so a descriptor that is already 3 has its flag cleared by hand. The close_range
            // below then starts at 4 to spare it, or at 3 when nothing is passed.
            if (passFd == 3) {
                ::fcntl(3, F_SETFD, 0);
            } else {
                ::dup2(passFd, 3);
            }
        }
        ::syscall(SYS_close_range, passFd >= 0 ? 4U : 3U, ~0U, 0U);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::close(log);
    ::close(devNull);
    // Set here too, so the group exists before the parent signals it.
    ::setpgid(pid, pid);
    // Noted before the program is known to be ready, so one that never gets there is still stopped
    // with the rest.
    m_children.push_back(pid);
    return pid;
}

// On failure the reason goes to `error` and the half-built desktop is dropped, whose destructor
// stops what was started so far.
std::unique_ptr<VirtualDesktop> VirtualDesktop::start(const Options& options, QString* error) {
    if (std::optional<QString> reason = missing(options)) {
        *error = *reason;
        return nullptr;
    }
    std::unique_ptr<VirtualDesktop> desktop(new VirtualDesktop);
    if (!desktop->m_folder.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return nullptr;
    }
    const QString root = desktop->m_folder.path();
    for (const char* sub : {"logs", "config", "cache", "data", "runtime", "bus"}) {
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    }
    // The XDG rules want the runtime folder open to its owner only, while mkpath leaves the mode
    // to the umask.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner);

    // 1. The X server picks a free display and tells it through descriptor 3.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe failed");
        return nullptr;
    }
    // Only for the X server and the bus: environment() needs the display and the bus address,
    // which these two have yet to report.
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    const pid_t server = desktop->spawn(QStringLiteral("xvfb"),
                                        {QLatin1String(xvfb.path), QStringLiteral("-displayfd"), QStringLiteral("3"),
                                         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
                                        base, pipeFds[1], error);
    ::close(pipeFds[1]);
    // The parent's write end is closed before reading, so if Xvfb dies the pipe reports its end at
    // once instead of holding readLine() until the deadline.
    std::optional<QByteArray> number = server > 0 ? readLine(pipeFds[0], Clock::now() + readyWithin) : std::nullopt;
    ::close(pipeFds[0]);
    desktop->m_xServer = server;
    if (!number || number->isEmpty()) {
        *error = QStringLiteral("Xvfb did not start (see its log in %1)").arg(desktop->logFolder());
        return nullptr;
    }
    // The server writes the bare number, so "99" becomes ":99".
    desktop->m_display = QLatin1Char(':') + QString::fromLatin1(number->trimmed());

    // 2. The private session bus prints its address through descriptor 3. It finds the services
    // it can start in the desktop's own data folder, where a program of the desktop installs them.
    base.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe failed");
        return nullptr;
    }
    const pid_t bus = desktop->spawn(
        QStringLiteral("dbus-daemon"),
        {QLatin1String(dbusDaemon.path), QStringLiteral("--session"), QStringLiteral("--nofork"),
         QStringLiteral("--nopidfile"), QStringLiteral("--nosyslog"),
         QStringLiteral("--address=unix:dir=") + root + QStringLiteral("/bus"), QStringLiteral("--print-address=3")},
        base, pipeFds[1], error);
    ::close(pipeFds[1]);
    std::optional<QByteArray> address = bus > 0 ? readLine(pipeFds[0], Clock::now() + readyWithin) : std::nullopt;
    ::close(pipeFds[0]);
    if (!address || address->isEmpty()) {
        *error = QStringLiteral("the session bus did not start (see %1)").arg(desktop->logFolder());
        return nullptr;
    }
    // With unix:dir the daemon picks the socket's name inside the folder, so the address is known
    // only from what it prints.
    desktop->m_sessionBusAddress = QString::fromUtf8(address->trimmed());
    // Qt keeps connections by name, so a unique one stops two desktops in a process from sharing a
    // connection. An empty name tells the destructor that there is none to close.
    desktop->m_busConnectionName = QStringLiteral("virtual-desktop-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    // Holds the display and the session bus but no accessibility address yet, which is why the
    // registry below gets a newly built one.
    const QProcessEnvironment environment = desktop->environment();

    // 3. The window manager; its startup command runs once it manages the screen.
    if (options.windowManager) {
        const QString readyMark = root + QStringLiteral("/openbox-ready");
        const pid_t manager = desktop->spawn(QStringLiteral("openbox"),
                                             {QLatin1String(openbox.path), QStringLiteral("--sm-disable"),
                                              QStringLiteral("--startup"),
                                              QStringLiteral("%1 '%2'").arg(QLatin1String(touch.path), readyMark)},
                                             environment, -1, error);
        // The file can only appear after openbox ran its startup command, which makes it a better
        // sign than the process merely running.
        if (manager < 0 || !waitFor(manager, [&] { return QFileInfo::exists(readyMark); })) {
            *error = QStringLiteral("openbox did not start (see %1)").arg(desktop->logFolder());
            return nullptr;
        }
    }

    // 4. The tray.
    if (options.tray && !desktop->startTray(error)) {
        return nullptr;
    }

    // 5. The accessibility bus and its registry.
    if (options.accessibility) {
        const pid_t launcher = desktop->spawn(QStringLiteral("at-spi-bus-launcher"),
                                              {QLatin1String(busLauncher.path), QStringLiteral("--launch-immediately"),
                                               QStringLiteral("--a11y=1")},
                                              environment, -1, error);
        const QDBusConnection session = desktop->sessionBus();
        if (launcher < 0 || !waitFor(launcher, [&] { return nameHasOwner(session, QStringLiteral("org.a11y.Bus")); })) {
            *error = QStringLiteral("the accessibility bus did not start (see %1)").arg(desktop->logFolder());
            return nullptr;
        }
        // A plain call: QDBusInterface would introspect and keep a meta-object per connection.
        const QDBusReply<QString> a11yAddress = session.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            QStringLiteral("GetAddress")));
        if (!a11yAddress.isValid() || a11yAddress.value().isEmpty()) {
            *error = QStringLiteral("the accessibility bus gave no address");
            return nullptr;
        }
        // Stored before environment() is called for the registry, so that AT_SPI_BUS_ADDRESS leads
        // it to this bus.
        desktop->m_accessibilityBusAddress = a11yAddress.value();
        const pid_t registryd = desktop->spawn(QStringLiteral("at-spi2-registryd"), {QLatin1String(registry.path)},
                                               desktop->environment(), -1, error);
        const QString a11yName = desktop->m_busConnectionName + QStringLiteral("-a11y");
        const QDBusConnection a11yBus = QDBusConnection::connectToBus(desktop->m_accessibilityBusAddress, a11yName);
        const bool ready = registryd > 0 && waitFor(registryd, [&] {
            return nameHasOwner(a11yBus, QStringLiteral("org.a11y.atspi.Registry"));
        });
        // The connection served only this wait, so it is closed before the result is looked at,
        // whether the registry came up or not.
        QDBusConnection::disconnectFromBus(a11yName);
        if (!ready) {
            *error = QStringLiteral("at-spi2-registryd did not start (see %1)").arg(desktop->logFolder());
            return nullptr;
        }
    }
    return desktop;
}

// Needs the display to be known, and can follow stopTray() to bring the tray back. m_tray is set
// only on success; a trayer that missed its wait stays in m_children and ends with the desktop.
bool VirtualDesktop::startTray(QString* error) {
    const pid_t tray = spawn(
        QStringLiteral("trayer"),
        {QLatin1String(trayer.path), QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
         QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true"), QStringLiteral("--transparent"),
         QStringLiteral("false")},
        environment(), -1, error);
    const QString display = m_display;
    if (tray < 0 || !waitFor(tray, [&] { return ownsTraySelection(display); })) {
        *error = QStringLiteral("trayer did not take the tray (see %1)").arg(logFolder());
        return false;
    }
    m_tray = tray;
    return true;
}

// Does nothing when no tray runs. The id leaves m_children once the process is reaped, because
// stopAll() would otherwise signal a number that may belong to another process by then.
void VirtualDesktop::stopTray() {
    const auto tray = std::find(m_children.begin(), m_children.end(), m_tray);
    if (m_tray > 0 && tray != m_children.end()) {
        stopGroup(m_tray);
        m_children.erase(tray);
    }
    m_tray = -1;
}

VirtualDesktop::~VirtualDesktop() {
    if (!m_busConnectionName.isEmpty()) {
        QDBusConnection::disconnectFromBus(m_busConnectionName);
    }
    stopAll();
    // Restored newest first, so the oldest saved value wins. If DISPLAY was saved as ":0" and
    // later as ":5", it is set to ":5" and then to ":0".
    for (auto it = m_savedEnvironment.rbegin(); it != m_savedEnvironment.rend(); ++it) {
        if (it->second) {
            qputenv(it->first.constData(), *it->second);
        } else {
            qunsetenv(it->first.constData());
        }
    }
}

void VirtualDesktop::stopAll() {
    // Last started first: the tray and the window manager before the X server they talk to.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        stopGroup(*it);
    }
    // Emptied so that a second call has no reaped ids to signal.
    m_children.clear();
}

// Ends the X server alone and leaves the buses and other programs running. A second call finds no
// entry and does nothing.
void VirtualDesktop::stopDisplay() {
    const auto server = std::find(m_children.begin(), m_children.end(), m_xServer);
    if (server != m_children.end()) {
        stopGroup(m_xServer);
        m_children.erase(server);
    }
}

namespace {
// Not owned: nothing here deletes it, so whoever calls setShared() must keep the desktop alive,
// and set null before dropping it if shared() may still be called.
VirtualDesktop* sharedDesktop = nullptr;
// The reason given until setShared() replaces it.
QString sharedReason = QStringLiteral("no virtual desktop was started for this test program");
} // namespace

VirtualDesktop* VirtualDesktop::shared() {
    return sharedDesktop;
}

std::optional<QString> VirtualDesktop::sharedMissing() {
    return sharedDesktop ? std::nullopt : std::optional<QString>(sharedReason);
}

void VirtualDesktop::setShared(VirtualDesktop* desktop, const QString& reasonWhenNone) {
    sharedDesktop = desktop;
    sharedReason = reasonWhenNone;
}

QString VirtualDesktop::testWindowProgram() {
    return QStringLiteral(DOCKHAVEN_TEST_WINDOW_PROGRAM);
}

// Runs Qt's event loop between tests, so signals and replies the condition depends on can arrive.
// The final test after the deadline means the condition is tried at least once, even with a limit
// of zero.
bool VirtualDesktop::waitUntil(const std::function<bool()>& test, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
        if (test()) {
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(pollEvery);
    }
    return test();
}

// Connects on first use and afterwards finds the same connection by its name, which the destructor
// closes.
QDBusConnection VirtualDesktop::sessionBus() const {
    QDBusConnection connection(m_busConnectionName);
    if (connection.isConnected()) {
        return connection;
    }
    return QDBusConnection::connectToBus(m_sessionBusAddress, m_busConnectionName);
}

// Starts from this process's variables and replaces those that would lead a program to the user's
// own session. HOME is left as it is; only the XDG folders move into the temporary folder.
QProcessEnvironment VirtualDesktop::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString root = m_folder.path();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBusAddress);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    // Left in place, WAYLAND_DISPLAY could draw a toolkit to the user's compositor, and
    // NO_AT_BRIDGE could switch a toolkit's accessibility off.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    if (m_accessibilityBusAddress.isEmpty()) {
        // An inherited address would belong to another session's accessibility bus.
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    } else {
        environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), m_accessibilityBusAddress);
    }
    return environment;
}

// Changes only the variables that differ from environment() and saves their old values for the
// destructor. Qt reads QT_QPA_PLATFORM when the GUI application is constructed, so this has to
// come before that to affect it.
void VirtualDesktop::applyToThisProcess() {
    const QProcessEnvironment wanted = environment();
    const QProcessEnvironment current = QProcessEnvironment::systemEnvironment();
    const auto set = [&](const QString& name, const std::optional<QString>& value) {
        const QByteArray key = name.toLocal8Bit();
        // A variable that was not set is saved as none rather than as empty, so the destructor
        // unsets it again.
        m_savedEnvironment.emplace_back(key, qEnvironmentVariableIsSet(key.constData())
                                                 ? std::optional<QByteArray>(qgetenv(key.constData()))
                                                 : std::nullopt);
        if (value) {
            qputenv(key.constData(), value->toLocal8Bit());
        } else {
            qunsetenv(key.constData());
        }
    };
    for (const QString& name : wanted.keys()) {
        // value() gives an empty string for a missing name too, so contains() is what gets a
        // variable set that is wanted empty but absent.
        if (current.value(name) != wanted.value(name) || !current.contains(name)) {
            set(name, wanted.value(name));
        }
    }
    // Covers what environment() removed, such as WAYLAND_DISPLAY, which the loop above cannot see.
    for (const QString& name : current.keys()) {
        if (!wanted.contains(name)) {
            set(name, std::nullopt);
        }
    }
}

QString VirtualDesktop::logFolder() const {
    return m_folder.path() + QStringLiteral("/logs");
}
