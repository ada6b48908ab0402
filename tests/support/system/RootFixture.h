#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <sys/types.h>

// The set-up steps only root may take for a system test that runs as the test account: a tmpfs,
// a kernel mount, another user's process, a loop device attached by hand. CTest runs system tests
// through dockhaven-as-test-account (tests/programs/AsTestAccount.cpp), which stays beside the test
// as root and takes these steps on its socket (DOCKHAVEN_ROOT_FIXTURE). Everything else the test
// does, it does as the account; a test that needs this says so in its name ("AsRoot").
namespace RootFixture {

// None when root's side is there, else the reason.
std::optional<QString> missing();

// Runs a program as root and waits for it; gives none, or what went wrong with its output. A
// test run as root without the launcher runs it itself.
std::optional<QString> run(const QStringList& arguments);

// A process root started, in a process group of its own, ended (the whole group) when dropped.
class Process {
public:
    // Ready once the program wrote its first line (a holder prints one when it holds), or ended.
    static std::unique_ptr<Process> start(const QStringList& arguments, QString* error);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    QString firstLine() const { return m_firstLine; }

private:
    Process(pid_t pid, QString firstLine) : m_pid(pid), m_firstLine(std::move(firstLine)) {}
    pid_t m_pid;
    QString m_firstLine;
};

// A file system root mounts at an existing folder, lazily unmounted when dropped.
class Mount {
public:
    // A tmpfs (1 MiB, mode 1777).
    static std::unique_ptr<Mount> tmpfs(const QString& folder, QString* error);
    // The block device's file system, straight through the kernel (not through udisks2).
    static std::unique_ptr<Mount> device(const QString& device, const QString& folder, QString* error);
    ~Mount();
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

private:
    explicit Mount(QString folder) : m_folder(std::move(folder)) {}
    static std::unique_ptr<Mount> mount(const QStringList& source, const QString& folder, QString* error);
    QString m_folder;
};

// A folder root makes (with its parents) where the user may not, such as in /media; removed
// with all it holds when dropped.
class Folder {
public:
    static std::unique_ptr<Folder> make(const QString& path, QString* error);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

private:
    explicit Folder(QString path) : m_path(std::move(path)) {}
    QString m_path;
};

} // namespace RootFixture
