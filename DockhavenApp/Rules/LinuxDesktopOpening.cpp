/*
 * Opens folders and apps on a Linux desktop by handing them to other programs. openFolder()
 * prefers xdg-open, falls back to gio and reports nothing back. openApp() sends a desktop entry
 * through gio and starts other executables directly, answering whether that worked. No state is
 * kept between calls.
 */
#include "DockhavenApp/Rules/DesktopOpening.h"

#include "Platform/ChildProcess/ChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>

namespace {

// `gio launch` returns once the app is started; one that hangs is given up on.
constexpr std::chrono::seconds launchTimeout{30};

class LinuxDesktopOpening final : public DesktopOpening {
public:
    void openFolder(const QString& path) override {
        // Only an absolute path, so no name is ever read as an option.
        if (!QFileInfo(path).isAbsolute()) {
            return;
        }
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (!xdgOpen.isEmpty()) {
            // Finding xdg-open settles the choice: gio is the fallback for a missing program, not
            // for a failed start.
            QProcess::startDetached(xdgOpen, {path});
            return;
        }
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (!gio.isEmpty()) {
            QProcess::startDetached(gio, {QStringLiteral("open"), path});
        }
    }

    bool openApp(const QString& path) override {
        const QFileInfo info(path);
        if (!info.isAbsolute() || !info.isFile()) {
            return false;
        }
        if (path.endsWith(QStringLiteral(".desktop"))) {
            const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
            if (gio.isEmpty()) {
                return false;
            }
            Platform::ChildOptions options;
            options.timeout = launchTimeout;
            // Waits for gio to end, because its exit tells whether the launch worked; the calling
            // thread is held meanwhile.
            return Platform::ChildProcess::run(QFile::encodeName(gio), {QByteArrayLiteral("launch"), QFile::encodeName(path)},
                                               options)
                .succeeded();
        }
        if (!info.isExecutable()) {
            return false;
        }
        // True here says that the process was started, not that the app went on to run well.
        return QProcess::startDetached(path, {});
    }
};

} // namespace

std::shared_ptr<DesktopOpening> makeLinuxDesktopOpening() {
    return std::make_shared<LinuxDesktopOpening>();
}
