/*
 * Finds a runner program, builds its argument list and waits for it as a child process. The short
 * form of run picks the runner and passes only a time-out on to the full form, which reduces the
 * child's result to one yes or no.
 */
#include "DockhavenKit/Rules/ShortcutTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ShortcutTool {

QStringList arguments(const QString& name, const QString& inputPath) {
    return {QStringLiteral("run"), name, QStringLiteral("--input-path"), inputPath};
}

QString runnerPath() {
    if (QFileInfo(toolPath).isExecutable()) {
        return toolPath;
    }
    // applicationDirPath needs an application object; without one this place is passed over and
    // PATH is searched.
    if (QCoreApplication::instance() != nullptr) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(standInName);
        if (QFileInfo(beside).isExecutable()) {
            return beside;
        }
    }
    const QString found = QStandardPaths::findExecutable(standInName);
    return found.isEmpty() ? toolPath : found;
}

bool run(const QString& name, const QString& inputPath, std::chrono::milliseconds timeout) {
    // Only the time-out is set; the other options keep their defaults.
    Platform::ChildOptions options;
    options.timeout = timeout;
    return run(runnerPath(), name, inputPath, options);
}

bool run(const QString& runner, const QString& name, const QString& inputPath, const Platform::ChildOptions& options) {
    QList<QByteArray> encoded;
    for (const QString& argument : arguments(name, inputPath)) {
        // Converted to the encoding of file names, so that a path reaches the runner as the bytes
        // the file system uses.
        encoded.append(QFile::encodeName(argument));
    }
    const Platform::ChildResult result = Platform::ChildProcess::run(QFile::encodeName(runner), encoded, options);
    // A Shortcut cut off at the time-out did not finish, whatever status it ended with.
    return result.succeeded() && !result.timedOut;
}

} // namespace ShortcutTool
