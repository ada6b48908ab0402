// Runs a system test program as the test account, the way a desktop user runs the program:
//   dockhaven-as-test-account PROGRAM [ARGUMENT...]
// CTest starts every system test through it. Run by root, it starts PROGRAM as the account made by
// scripts/test-services (DOCKHAVEN_TEST_ACCOUNT, else "dockhaven-test") with that account's
// groups, home and runtime folder, and stays beside it as root for the few set-up steps only root
// can take (a tmpfs, another user's process, a loop device attached by hand): the test asks for
// them on the socket named in DOCKHAVEN_ROOT_FIXTURE (tests/support/system/RootFixture). Run by
// anyone else, or without the account, it runs PROGRAM as it is (without the account, with the
// reason in DOCKHAVEN_TEST_ACCOUNT_MISSING, for which system tests skip).
//
// The socket takes one request per connection: NUL-terminated fields, the first of them the verb.
//   run ARGV...    runs ARGV as root and waits; answers its exit code and output
//   start ARGV...  starts ARGV as root in a process group of its own; answers its pid once it
//                  has written its first line (or ended), and that line
//   stop PID       ends the group of a process "start" started
// The answer is two NUL-terminated fields: a number and a text. Whatever was started is ended
// when the test ends; the exit status is the test's.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const me = "dockhaven-as-test-account";

struct Account {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", me, message.c_str());
    std::exit(1);
}

std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// The environment a login of the account would have; the rest of the caller's stays, without
// what points at root's own session and folders.
void becomeAccountEnvironment(const Account& account, const std::string& socketPath) {
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS",
          "XAUTHORITY", "MAIL", "SUDO_USER", "SUDO_UID", "SUDO_GID"}) {
        ::unsetenv(name);
    }
    ::setenv("HOME", account.home.c_str(), 1);
    ::setenv("USER", account.name.c_str(), 1);
    ::setenv("LOGNAME", account.name.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", ("/run/user/" + std::to_string(account.uid)).c_str(), 1);
    ::setenv("DOCKHAVEN_ROOT_FIXTURE", socketPath.c_str(), 1);
}

bool becomeAccount(const Account& account) {
    return ::initgroups(account.name.c_str(), account.gid) == 0 &&
           ::setresgid(account.gid, account.gid, account.gid) == 0 &&
           ::setresuid(account.uid, account.uid, account.uid) == 0;
}

// Reads NUL-terminated fields until the peer shuts its side.
std::vector<std::string> readFields(int fd) {
    std::string data;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        data.append(buffer, static_cast<size_t>(got));
    }
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end = data.find('\0'); end != std::string::npos; end = data.find('\0', start)) {
        fields.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

void answer(int fd, long number, const std::string& text) {
    std::string data = std::to_string(number);
    data.push_back('\0');
    data += text;
    data.push_back('\0');
    for (size_t sent = 0; sent < data.size();) {
        const ssize_t wrote = ::write(fd, data.data() + sent, data.size() - sent);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;
        }
        sent += static_cast<size_t>(wrote);
    }
}

// Forks ARGV as root with its standard output and error on a pipe; gives the pid and the pipe's
// read end.
std::pair<pid_t, int> spawnAsRoot(std::vector<std::string> words, bool ownGroup) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return {-1, -1};
    }
    std::vector<char*> argv = argvOf(words);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (ownGroup) {
            ::setpgid(0, 0);
        }
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::execvp(argv[0], argv.data());
        std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return {-1, -1};
    }
    if (ownGroup) {
        ::setpgid(pid, pid);
    }
    return {pid, out[0]};
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    return text;
}

// Up to the first line break, or what came before the writer closed; empty after 30 s.
std::string readFirstLine(int fd) {
    std::string line;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 30000) <= 0) {
            return line;
        }
        char c;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || c == '\n') {
            return line;
        }
        line.push_back(c);
    }
}

class RootSide {
public:
    explicit RootSide(uid_t account) : m_account(account) {}
    ~RootSide() {
        for (const Started& started : m_started) {
            end(started);
        }
    }

    void serve(int connection) {
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
            (peer.uid != m_account && peer.uid != 0)) {
            answer(connection, -1, "only the test account may ask");
            return;
        }
        std::vector<std::string> fields = readFields(connection);
        if (fields.empty()) {
            answer(connection, -1, "no request");
            return;
        }
        const std::string verb = fields.front();
        fields.erase(fields.begin());
        if (verb == "run" && !fields.empty()) {
            const auto [pid, output] = spawnAsRoot(fields, false);
            if (pid < 0) {
                answer(connection, -1, "could not start " + fields.front());
                return;
            }
            const std::string text = readAll(output);
            ::close(output);
            int status = 0;
            ::waitpid(pid, &status, 0);
            answer(connection, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text);
        } else if (verb == "start" && !fields.empty()) {
            const auto [pid, output] = spawnAsRoot(fields, true);
            if (pid < 0) {
                answer(connection, -1, "could not start " + fields.front());
                return;
            }
            const std::string line = readFirstLine(output);
            m_started.push_back({pid, output});
            answer(connection, pid, line);
        } else if (verb == "stop" && fields.size() == 1) {
            const pid_t pid = static_cast<pid_t>(std::atol(fields.front().c_str()));
            const auto found = std::find_if(m_started.begin(), m_started.end(),
                                            [&](const Started& started) { return started.pid == pid; });
            if (found == m_started.end()) {
                answer(connection, -1, "no such process was started");
                return;
            }
            end(*found);
            m_started.erase(found);
            answer(connection, 0, {});
        } else {
            answer(connection, -1, "unknown request " + verb);
        }
    }

private:
    struct Started {
        pid_t pid;
        int output;
    };
    static void end(const Started& started) {
        ::kill(-started.pid, SIGKILL);
        ::waitpid(started.pid, nullptr, 0);
        ::close(started.output);
    }

    uid_t m_account;
    std::vector<Started> m_started;
};

std::optional<Account> accountToUse(std::string* name) {
    const char* wanted = std::getenv("DOCKHAVEN_TEST_ACCOUNT");
    *name = wanted != nullptr && *wanted != '\0' ? wanted : "dockhaven-test";
    const passwd* entry = ::getpwnam(name->c_str());
    if (entry == nullptr) {
        return std::nullopt;
    }
    return Account{*name, entry->pw_uid, entry->pw_gid, entry->pw_dir};
}

int exitStatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", me);
        return 2;
    }
    std::string name;
    const std::optional<Account> found = ::geteuid() == 0 ? accountToUse(&name) : std::nullopt;
    if (!found) {
        // Not root, or no account to become: the program runs as it is, and its system tests
        // skip (or fail, where the machine must have every facility) for want of the account.
        if (::geteuid() == 0) {
            const std::string reason =
                "there is no test account \"" + name + "\" (scripts/test-services start makes it)";
            ::setenv("DOCKHAVEN_TEST_ACCOUNT_MISSING", reason.c_str(), 1);
        }
        ::execv(argv[1], argv + 1);
        fail(std::string(argv[1]) + ": " + std::strerror(errno));
    }
    const Account& account = *found;

    // The socket lies in a folder only the account (and root) can enter.
    // Named after this process, so scripts/cleanup-test-drives knows a left-over one.
    std::string folderTemplate = "/tmp/dockhaven-root-fixture-" + std::to_string(::getpid()) + "-XXXXXX";
    const char* folder = ::mkdtemp(folderTemplate.data());
    if (folder == nullptr || ::chown(folder, account.uid, account.gid) != 0) {
        fail("could not make a folder for the root side's socket");
    }
    const std::string socketPath = std::string(folder) + "/socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chown(socketPath.c_str(), account.uid, account.gid) != 0 || ::listen(listener, 8) != 0) {
        fail("could not open the root side's socket");
    }
    // The account's runtime folder, as a login would make it.
    const std::string runtime = "/run/user/" + std::to_string(account.uid);
    if (::mkdir(runtime.c_str(), 0700) == 0) {
        (void)!::chown(runtime.c_str(), account.uid, account.gid);
    }

    std::vector<std::string> words(argv + 1, argv + argc);
    std::vector<char*> testArgv = argvOf(words);
    const pid_t parent = ::getpid();
    const pid_t test = ::fork();
    if (test < 0) {
        fail("fork failed");
    }
    if (test == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(1);
        }
        becomeAccountEnvironment(account, socketPath);
        if (!becomeAccount(account)) {
            std::fprintf(stderr, "%s: could not become %s: %s\n", me, account.name.c_str(),
                         std::strerror(errno));
            ::_exit(1);
        }
        ::execv(testArgv[0], testArgv.data());
        std::fprintf(stderr,
                     "%s: %s cannot be run as %s: %s (the account must pass every folder above it, which "
                     "scripts/test-services start grants for this tree)\n",
                     me, testArgv[0], account.name.c_str(), std::strerror(errno));
        ::_exit(1);
    }

    // Serve the test's requests until it ends.
    const int testEnded = static_cast<int>(::syscall(SYS_pidfd_open, test, 0));
    if (testEnded < 0) {
        fail("pidfd_open failed");
    }
    int status = 0;
    {
        RootSide root(account.uid);
        for (;;) {
            pollfd watched[2] = {{testEnded, POLLIN, 0}, {listener, POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (watched[0].revents != 0) {
                break;
            }
            if (watched[1].revents != 0) {
                const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    root.serve(connection);
                    ::close(connection);
                }
            }
        }
        ::waitpid(test, &status, 0);
    }
    ::unlink(socketPath.c_str());
    ::rmdir(folder);
    return exitStatusOf(status);
}
