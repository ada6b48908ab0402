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

// A tmpfs root mounts at an existing folder (mode 1777, 1 MiB), detached again when dropped.
class Tmpfs {
public:
    static std::unique_ptr<Tmpfs> mount(const QString& folder, QString* error);
    ~Tmpfs();
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

private:
    explicit Tmpfs(QString folder) : m_folder(std::move(folder)) {}
    QString m_folder;
};

} // namespace RootFixture
