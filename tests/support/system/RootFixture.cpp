/*
 * Sends set-up steps to a helper running as root and wraps what they make in objects whose
 * destructors undo it. Each request opens its own connection, writes its fields, closes the
 * writing side and reads until the helper hangs up. Mounts and folders are built on run(), so they
 * also work in a root process without a socket; a Process needs the socket in every case.
 */
#include "tests/support/system/RootFixture.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <sys/socket.h>

namespace RootFixture {

namespace {

// Longer than a set-up step takes; root's side waits 30 s at most for a started program's first line.
constexpr int answerWithinMs = 120000;

QByteArray socketPath() {
    return qgetenv("DOCKHAVEN_ROOT_FIXTURE");
}

// One request to root's side: the verb and its fields; gives the number and the text answered,
// or none with the reason in `error`.
std::optional<std::pair<long, QString>> ask(const QString& verb, const QStringList& fields, QString* error) {
    const QByteArray path = socketPath();
    if (path.isEmpty()) {
        *error = QStringLiteral("no root side to ask");
        return std::nullopt;
    }
    QLocalSocket socket;
    socket.connectToServer(QFile::decodeName(path));
    if (!socket.waitForConnected(5000)) {
        *error = QStringLiteral("root's side does not answer: ") + socket.errorString();
        return std::nullopt;
    }
    // Every field ends in a NUL, which no path or argument can contain, so spaces and newlines
    // need no quoting: run, mkdir, /x goes out as "run\0mkdir\0/x\0".
    QByteArray request = verb.toUtf8() + '\0';
    for (const QString& field : fields) {
        request += QFile::encodeName(field) + '\0';
    }
    socket.write(request);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
    }
    // The end of the request is the end of what this side writes.
    ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);
    QByteArray reply;
    // The reply carries no length; the helper's hanging up ends it. The time limit counts for each
    // pause between pieces, not for the whole reply.
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(answerWithinMs)) {
        reply += socket.readAll();
    }
    // Bytes that arrived together with the hang-up are still buffered when the loop ends.
    reply += socket.readAll();
    // "0\0done\0" splits into "0", "done" and an empty rest. A single part means that not even the
    // number was finished.
    const QList<QByteArray> parts = reply.split('\0');
    if (parts.size() < 2) {
        *error = QStringLiteral("root's side gave no answer to ") + verb;
        return std::nullopt;
    }
    return std::pair<long, QString>{parts.at(0).toLong(), QString::fromLocal8Bit(parts.at(1)).trimmed()};
}

// A test run as root without the launcher takes the step itself.
std::optional<QString> runHere(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(arguments.value(0), arguments.mid(1));
    // A program that could not be started ends here too, since waitForFinished() gives false for
    // it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAll());
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> missing() {
    if (socketPath().isEmpty()) {
        return QStringLiteral(
            "no root side for the set-up (CTest runs system tests through dockhaven-as-test-account)");
    }
    return std::nullopt;
}

std::optional<QString> run(const QStringList& arguments) {
    if (socketPath().isEmpty() && ::geteuid() == 0) {
        return runHere(arguments);
    }
    QString error;
    const auto answer = ask(QStringLiteral("run"), arguments, &error);
    if (!answer) {
        return error;
    }
    if (answer->first != 0) {
        return arguments.join(QLatin1Char(' ')) +
               QStringLiteral(" (as root) exited %1: ").arg(answer->first) + answer->second;
    }
    return std::nullopt;
}

std::unique_ptr<Process> Process::start(const QStringList& arguments, QString* error) {
    const auto answer = ask(QStringLiteral("start"), arguments, error);
    if (!answer) {
        return nullptr;
    }
    // A process id is above zero; otherwise the text holds the reason instead of a first line.
    if (answer->first <= 0) {
        *error = QStringLiteral("root could not start %1: %2").arg(arguments.value(0), answer->second);
        return nullptr;
    }
    return std::unique_ptr<Process>(new Process(static_cast<pid_t>(answer->first), answer->second));
}

Process::~Process() {
    QString error;
    ask(QStringLiteral("stop"), {QString::number(m_pid)}, &error);
}

std::unique_ptr<Mount> Mount::mount(const QStringList& source, const QString& folder, QString* error) {
    if (const auto failure = run(QStringList{QStringLiteral("mount")} + source + QStringList{folder})) {
        *error = *failure;
        return nullptr;
    }
    return std::unique_ptr<Mount>(new Mount(folder));
}

std::unique_ptr<Mount> Mount::tmpfs(const QString& folder, QString* error) {
    return mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                  QStringLiteral("size=1m,mode=1777"), QStringLiteral("dhtmpfs")},
                 folder, error);
}

std::unique_ptr<Mount> Mount::device(const QString& device, const QString& folder, QString* error) {
    return mount({device}, folder, error);
}

Mount::~Mount() {
    // A lazy unmount takes the folder out of the tree at once, even while files on it are open.
    run({QStringLiteral("umount"), QStringLiteral("--lazy"), m_folder});
}

std::unique_ptr<Folder> Folder::make(const QString& path, QString* error) {
    // With -p an existing folder counts as success, yet the destructor removes it all the same, so
    // the path must belong to the test alone.
    if (const auto failure =
            run({QStringLiteral("mkdir"), QStringLiteral("-p"), QStringLiteral("--"), path})) {
        *error = *failure;
        return nullptr;
    }
    return std::unique_ptr<Folder>(new Folder(path));
}

// A Mount inside this folder has to be dropped first, because rm -rf descends into mounted file
// systems. Locals are destroyed in reverse order, so declare the Folder before the Mount.
Folder::~Folder() {
    run({QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("--"), m_path});
}

} // namespace RootFixture
