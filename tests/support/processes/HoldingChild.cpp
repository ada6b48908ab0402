/*
 * Forks children that keep files, folders, mappings or a program in use, and tells the caller
 * whether each got that far. The parent does its lookups and allocations first, forks, then blocks
 * on a status pipe: start() waits for a Report with step 0, run() for the pipe to close on exec.
 * Failures travel the same pipe as a step number and errno, which the parent turns into text. The
 * HoldingChild object then owns the pid and, for start(), the write end of a control pipe, until
 * stop() kills and reaps the process.
 */
#include "tests/support/processes/HoldingChild.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the child reports on its status pipe: 0 when ready, else the failing step's number
// (1-based; 255 for the user switch) followed by errno.
struct Report {
    // Sent as raw bytes, padding included, which works because both ends of the pipe run the same
    // program.
    unsigned char step;
    int error;
};

// Picks the kinds whose file start() must create beforehand. openForWriting is left out because
// its open call has O_CREAT, and sitIn because it needs a folder.
bool needsContent(HoldingChild::Step::Kind kind) {
    using Kind = HoldingChild::Step::Kind;
    return kind == Kind::openForReading || kind == Kind::map || kind == Kind::openAndDelete
           || kind == Kind::openForReadWrite || kind == Kind::openForAppending;
}

// An existing file is left as it is, whatever its size or mode.
bool ensureFile(const QString& path, QString* error) {
    if (QFileInfo::exists(path)) {
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot create %1: %2").arg(path, file.errorString());
        return false;
    }
    // 8192 bytes cover the 4096 that the map step maps; touching a mapped page that lies beyond
    // the end of a file raises SIGBUS.
    file.write(QByteArray(8192, 'h'));
    file.close();
    // Set explicitly because the umask narrows the mode given at creation, and a child that has
    // switched to another user must still be able to open the file.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                        | QFile::ReadOther | QFile::WriteOther);
    return true;
}

// Continues after short writes and EINTR. Another failure just ends the loop, and the reader then
// finds a short report or end of file.
void writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

// In the forked child only async-signal-safe calls are made: everything is prepared before fork.
[[noreturn]] void failChild(int statusFd, unsigned char step) {
    // errno is copied before the write below can change it.
    const Report report{step, errno};
    writeAll(statusFd, &report, sizeof report);
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which exit()
    // would run and flush a second time.
    _exit(127);
}

bool changeCredentials(uid_t uid, gid_t gid) {
    // The order matters: once the user id is no longer root's, the process may not change its
    // groups. Real, effective and saved ids are set together, so none of them keeps the old user.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
        return false;
    }
    // Changing credentials makes the kernel hide the process's /proc entries from their new
    // owner; a process the user started normally is readable by that user, so this one is too.
    ::prctl(PR_SET_DUMPABLE, 1);
    return true;
}

void switchUser(uid_t uid, gid_t gid, int statusFd) {
    if (!changeCredentials(uid, gid)) {
        failChild(statusFd, 255);
    }
}

// Called before fork, as getpwuid is not async-signal-safe. A uid without a passwd entry gets the
// group of the same number: 1234 gives gid 1234.
gid_t groupOf(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry != nullptr ? entry->pw_gid : static_cast<gid_t>(uid);
}

// Collects a whole Report across short reads. None means that the write end closed, or the read
// failed, before all its bytes had come.
std::optional<Report> readReport(int fd) {
    Report report{};
    size_t got = 0;
    char* bytes = reinterpret_cast<char*>(&report);
    while (got < sizeof report) {
        const ssize_t n = ::read(fd, bytes + got, sizeof report - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        got += static_cast<size_t>(n);
    }
    return report;
}

// Forks a child that dies with the test process. In the child, 0 is returned and the caller
// goes on with async-signal-safe calls only.
pid_t forkBoundChild(QString* reason) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        *reason = QStringLiteral("fork: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal is set only after the fork, so it misses a parent that died in between.
        // A changed parent pid reveals that case.
        if (::getppid() != parent) {
            _exit(0);
        }
    }
    return pid;
}

// Leaves uid unset, so the child keeps the test's own user.
HoldingChild::Options oneStep(HoldingChild::Step::Kind kind, const QString& path) {
    HoldingChild::Options options;
    options.steps = {HoldingChild::Step{kind, path}};
    return options;
}

} // namespace

std::unique_ptr<HoldingChild> HoldingChild::start(const Options& options, QString* error) {
    QString ignored;
    QString& reason = error != nullptr ? *error : ignored;
    std::vector<QByteArray> paths;
    for (const Step& step : options.steps) {
        if (needsContent(step.kind) && !ensureFile(step.path, &reason)) {
            return nullptr;
        }
        // Encoded here because the child may not allocate; it only reads these bytes.
        paths.push_back(QFile::encodeName(step.path));
    }
    // Without a uid the 0 goes unused, as both switchUser calls below test options.uid first.
    const gid_t gid = options.uid ? groupOf(*options.uid) : 0;

    int status[2];
    int control[2];
    // O_CLOEXEC keeps the pipe ends out of programs executed later, where a leftover copy would
    // hold the pipe open.
    if (::pipe2(status, O_CLOEXEC) != 0) {
        reason = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    if (::pipe2(control, O_CLOEXEC) != 0) {
        reason = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(status[0]);
        ::close(status[1]);
        return nullptr;
    }
    const pid_t pid = forkBoundChild(&reason);
    if (pid < 0) {
        for (int fd : {status[0], status[1], control[0], control[1]}) {
            ::close(fd);
        }
        return nullptr;
    }
    // The child drops the pipe ends it does not use. With its own copy of control[1] still open,
    // its final read could never see end of file.
    if (pid == 0) {
        ::close(status[0]);
        ::close(control[1]);
        if (!options.commandName.isEmpty()) {
            ::prctl(PR_SET_NAME, options.commandName.constData());
        }
        if (options.uid && !options.switchAfterSteps) {
            switchUser(*options.uid, gid, status[1]);
        }
        for (size_t index = 0; index < paths.size(); ++index) {
            const char* path = paths[index].constData();
            // Numbered from 1 because 0 means ready: a failure in the second step sends 2, and the
            // parent names steps[1].
            const auto number = static_cast<unsigned char>(index + 1);
            // Only the sign counts after the switch. Descriptors stay open on purpose, as they are
            // what the child holds; steps that keep none set 0 for success.
            int fd = -1;
            switch (options.steps[static_cast<qsizetype>(index)].kind) {
            case Step::Kind::openForReading: fd = ::open(path, O_RDONLY); break;
            case Step::Kind::openForWriting: fd = ::open(path, O_WRONLY | O_CREAT, 0666); break;
            case Step::Kind::openForAppending: fd = ::open(path, O_WRONLY | O_APPEND); break;
            case Step::Kind::openForReadWrite: fd = ::open(path, O_RDWR); break;
            case Step::Kind::sitIn: fd = ::chdir(path) == 0 ? 0 : -1; break;
            case Step::Kind::map: {
                fd = ::open(path, O_RDONLY);
                if (fd >= 0) {
                    // A mapping outlives its descriptor, so after the close the file is held by
                    // the mapping alone.
                    void* region = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
                    ::close(fd);
                    fd = region == MAP_FAILED ? -1 : 0;
                }
                break;
            }
            case Step::Kind::openAndDelete:
                fd = ::open(path, O_RDONLY);
                // The open descriptor keeps the file's data alive once its name is gone.
                if (fd >= 0 && ::unlink(path) != 0) {
                    fd = -1;
                }
                break;
            }
            if (fd < 0) {
                failChild(status[1], number);
            }
        }
        if (options.uid && options.switchAfterSteps) {
            switchUser(*options.uid, gid, status[1]);
        }
        // Sent after the last step and any user switch, so start() cannot succeed before
        // everything is in place.
        const Report ready{0, 0};
        writeAll(status[1], &ready, sizeof ready);
        // Wait until the test drops this child (it is killed) or the test process ends (the
        // control pipe closes).
        char byte;
        // Nothing is ever written to this pipe, so the read blocks until end of file; the loop
        // only restarts it after a signal.
        while (::read(control[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    ::close(status[1]);
    ::close(control[0]);
    // From here the object owns the pid, so the failure return below kills and reaps the child
    // through the destructor.
    std::unique_ptr<HoldingChild> child(new HoldingChild(pid, control[1]));
    // The parent's write end is already closed, so a child that dies early gives end of file here
    // instead of a hang.
    const std::optional<Report> report = readReport(status[0]);
    ::close(status[0]);
    if (!report || report->step != 0) {
        if (!report) {
            reason = QStringLiteral("the child ended before it was ready");
        } else if (report->step == 255) {
            reason = QStringLiteral("switching to uid %1 failed: %2")
                         .arg(*options.uid)
                         .arg(QString::fromLocal8Bit(std::strerror(report->error)));
        } else {
            reason = QStringLiteral("step %1 (%2) failed: %3")
                         .arg(report->step)
                         .arg(options.steps[report->step - 1].path)
                         .arg(QString::fromLocal8Bit(std::strerror(report->error)));
        }
        return nullptr;
    }
    return child;
}

std::unique_ptr<HoldingChild> HoldingChild::run(const QString& program, const QStringList& arguments,
                                                std::optional<uid_t> uid, QString* error) {
    QString ignored;
    QString& reason = error != nullptr ? *error : ignored;
    const QByteArray programBytes = QFile::encodeName(program);
    std::vector<QByteArray> argumentBytes{programBytes};
    for (const QString& argument : arguments) {
        argumentBytes.push_back(argument.toUtf8());
    }
    std::vector<char*> argv;
    // The pointers lead into the buffers of argumentBytes, which must stay unchanged until exec.
    // execv needs the null pointer added after them to find the end.
    for (QByteArray& argument : argumentBytes) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const gid_t gid = uid ? groupOf(*uid) : 0;

    // The status pipe closes on exec: end of file means the program runs, a report means it did not.
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        reason = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    const pid_t pid = forkBoundChild(&reason);
    if (pid < 0) {
        ::close(status[0]);
        ::close(status[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::close(status[0]);
        if (uid) {
            switchUser(*uid, gid, status[1]);
        }
        ::execv(argv[0], argv.data());
        // Reached only when execv fails, since on success it does not return.
        failChild(status[1], 1);
    }
    ::close(status[1]);
    // There is no control pipe here, and -1 makes stop() skip it.
    std::unique_ptr<HoldingChild> child(new HoldingChild(pid, -1));
    Report report{};
    ssize_t n;
    while ((n = ::read(status[0], &report, sizeof report)) < 0 && errno == EINTR) {
    }
    ::close(status[0]);
    // Zero bytes is the good case, the reverse of start(). A report, from a failed user switch or
    // a failed exec alike, brings the child's errno; a negative count means the read itself
    // failed.
    if (n != 0) {
        reason = QStringLiteral("running %1 failed: %2")
                     .arg(program, QString::fromLocal8Bit(std::strerror(n > 0 ? report.error : errno)));
        return nullptr;
    }
    return child;
}

std::unique_ptr<HoldingChild> HoldingChild::reading(const QString& path, QString* error) {
    return start(oneStep(Step::Kind::openForReading, path), error);
}

std::unique_ptr<HoldingChild> HoldingChild::writing(const QString& path, QString* error) {
    return start(oneStep(Step::Kind::openForWriting, path), error);
}

std::unique_ptr<HoldingChild> HoldingChild::sittingIn(const QString& folder, QString* error) {
    return start(oneStep(Step::Kind::sitIn, folder), error);
}

std::unique_ptr<HoldingChild> HoldingChild::mapping(const QString& path, QString* error) {
    return start(oneStep(Step::Kind::map, path), error);
}

std::unique_ptr<HoldingChild> HoldingChild::deletedWhileOpen(const QString& path, QString* error) {
    return start(oneStep(Step::Kind::openAndDelete, path), error);
}

std::optional<QString> HoldingChild::copySleeper(const QString& folder, QString* error) {
    const QString sleeper = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    if (sleeper.isEmpty()) {
        if (error != nullptr) {
            *error = QStringLiteral("no sleep program on PATH");
        }
        return std::nullopt;
    }
    const QString target = sleeperPath(folder);
    // QFile::copy refuses to overwrite, so a copy left by an earlier call has to go first.
    QFile::remove(target);
    if (!QFile::copy(sleeper, target)
        || !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)) {
        if (error != nullptr) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(sleeper, target);
        }
        return std::nullopt;
    }
    return target;
}

std::unique_ptr<HoldingChild> HoldingChild::runSleeperFrom(const QString& folder, std::optional<uid_t> uid,
                                                           QString* error) {
    const std::optional<QString> program = copySleeper(folder, error);
    if (!program) {
        return nullptr;
    }
    // The copy sleeps for 3600 seconds, an hour, and then ends by itself if nothing stopped it
    // sooner.
    return run(*program, {QStringLiteral("3600")}, uid, error);
}

QString HoldingChild::sleeperPath(const QString& folder) {
    return folder + QStringLiteral("/dhsleeper");
}

// On false, earlier changes may already have taken effect: the groups can be dropped while the
// user id is still the old one.
bool HoldingChild::becomeUser(uid_t uid, gid_t gid) {
    return changeCredentials(uid, gid);
}

gid_t HoldingChild::nobodyGroup() {
    return groupOf(nobody());
}

uid_t HoldingChild::nobody() {
    const passwd* entry = ::getpwnam("nobody");
    // 65534 is the customary id of nobody on Linux, used when the passwd database lacks the name.
    return entry != nullptr ? entry->pw_uid : 65534;
}

HoldingChild::~HoldingChild() {
    stop();
}

void HoldingChild::stop() {
    // The test and the reset to -1 let stop() run again from the destructor. kill() with -1 would
    // signal every process it may reach, and a reaped pid can be given to another process.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Waiting reaps the zombie, which would otherwise keep its pid and its /proc entry.
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    if (m_controlFd >= 0) {
        ::close(m_controlFd);
        m_controlFd = -1;
    }
}
