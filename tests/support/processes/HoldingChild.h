#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <sys/types.h>

// A child process that holds things for a system test: files open for reading or writing,
// a current folder, a mapped file, a file deleted while open, or a program run from a path
// (a copy on a test drive). It is ready when start() returns, and is killed and reaped when the
// object is dropped; it also dies with the test process, so none outlives a crashed run.
class HoldingChild {
public:
    struct Step {
        enum class Kind {
            openForReading,
            openForWriting,  // O_WRONLY, created when missing
            openForAppending,
            openForReadWrite,
            sitIn,           // chdir into a folder
            map,             // mmap the file read-only, then close its descriptor
            openAndDelete,   // open for reading, then unlink the path
        };
        Kind kind;
        QString path;
    };

    struct Options {
        // Done in order; the child reports the first step that fails.
        QList<Step> steps;
        // Switch to this user (and its group) before the steps, or after them when
        // `switchAfterSteps` is set (to hold a place the user could not reach, such as a drive
        // mounted under root's /media folder).
        std::optional<uid_t> uid;
        bool switchAfterSteps = false;
        // The kernel's command name (prctl), at most 15 bytes.
        QByteArray commandName;
    };

    // Forks a child that performs the steps and then waits. Files to open for reading or to map
    // that do not exist are created first with a few kilobytes of content (mode 0666).
    static std::unique_ptr<HoldingChild> start(const Options& options, QString* error);
    // Runs a program with arguments (no shell); ready once the program has replaced the child.
    static std::unique_ptr<HoldingChild> run(const QString& program, const QStringList& arguments,
                                             std::optional<uid_t> uid, QString* error);

    // Shorthands for one step.
    static std::unique_ptr<HoldingChild> reading(const QString& path, QString* error);
    static std::unique_ptr<HoldingChild> writing(const QString& path, QString* error);
    static std::unique_ptr<HoldingChild> sittingIn(const QString& folder, QString* error);
    static std::unique_ptr<HoldingChild> mapping(const QString& path, QString* error);
    static std::unique_ptr<HoldingChild> deletedWhileOpen(const QString& path, QString* error);

    // Copies a small program that sleeps until killed (the system's sleep) into a folder, mode
    // 0755, and gives its path; run it with run(path, {"3600"}, ...).
    static std::optional<QString> copySleeper(const QString& folder, QString* error);

    // copySleeper, then run the copy: a process whose executable lies in the folder.
    static std::unique_ptr<HoldingChild> runSleeperFrom(const QString& folder, std::optional<uid_t> uid,
                                                        QString* error);
    // Where copySleeper puts its copy.
    static QString sleeperPath(const QString& folder);

    // Switches the calling process (a forked child, as root) to the user and group for good,
    // keeping its /proc entries readable by that user. Async-signal-safe: look the ids up
    // before forking.
    static bool becomeUser(uid_t uid, gid_t gid);

    // The unprivileged "nobody" user and its group.
    static uid_t nobody();
    static gid_t nobodyGroup();

    ~HoldingChild();
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    pid_t pid() const { return m_pid; }
    // Kills and reaps the child now.
    void stop();

private:
    explicit HoldingChild(pid_t pid, int controlFd) : m_pid(pid), m_controlFd(controlFd) {}
    pid_t m_pid;
    int m_controlFd;
};
