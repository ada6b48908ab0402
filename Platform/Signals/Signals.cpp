#include "Platform/Signals/Signals.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {
namespace {

// Called through syscall(): Debian 12's C library declares these without C linkage for C++.
int openPidfd(std::int32_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool sendTerm(int pidfd) {
    return ::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) == 0;
}

QByteArray readProcFile(std::int32_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The command name in /proc/PID/stat may itself hold ") " and blanks; the fields after it
// start behind the last ")".
bool parseStat(const QByteArray& stat, char* state, std::uint64_t* startTime) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        return false;
    }
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (state); field 22 is fields[19].
    if (fields.size() < 20 || fields.at(0).isEmpty()) {
        return false;
    }
    bool ok = false;
    const qulonglong start = fields.at(19).toULongLong(&ok);
    if (!ok) {
        return false;
    }
    *state = fields.at(0).at(0);
    *startTime = start;
    return true;
}

std::optional<std::uint32_t> effectiveUID(const QByteArray& status) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            bool ok = false;
            const uint uid = ids.value(1).toUInt(&ok);
            if (ok) {
                return uid;
            }
        }
    }
    return std::nullopt;
}

bool names(const std::optional<ProcessStamp>& stamp, std::uint64_t startTime, std::uint32_t uid) {
    return stamp && !stamp->zombie && stamp->startTime == startTime && stamp->uid == uid;
}

} // namespace

namespace Signals {

std::optional<ProcessStamp> readStamp(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    char state = 0;
    ProcessStamp stamp;
    stamp.pid = pid;
    if (!parseStat(readProcFile(pid, "stat"), &state, &stamp.startTime)) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> uid = effectiveUID(readProcFile(pid, "status"));
    if (!uid) {
        return std::nullopt;
    }
    stamp.uid = *uid;
    stamp.zombie = state == 'Z' || state == 'X' || state == 'x';
    return stamp;
}

bool terminate(std::int32_t pid, std::uint64_t startTime, std::uint32_t uid) {
    if (pid < 2 || pid == ::getpid() || startTime == 0) {
        return false;
    }
    const int pidfd = openPidfd(pid);
    if (pidfd < 0) {
        return false;
    }
    // The pidfd was opened first: if the pid still shows the expected start time now, the
    // pidfd refers to that very process, whatever happens to the pid afterwards.
    bool sent = false;
    if (names(readStamp(pid), startTime, uid)) {
        sent = sendTerm(pidfd);
    }
    ::close(pidfd);
    return sent;
}

bool isRunning(std::int32_t pid, std::uint64_t startTime, std::uint32_t uid) {
    if (pid <= 0) {
        return false;
    }
    const std::optional<ProcessStamp> stamp = readStamp(pid);
    if (startTime != 0) {
        return names(stamp, startTime, uid);
    }
    if (stamp) {
        return !stamp->zombie;
    }
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace Signals
} // namespace Platform
