/*
 * Decides whether an install folder may be replaced by its user, and replaces it. replaceInstall
 * copies the staged tree into a hidden sibling of the install, exchanges the two names in one
 * system call, and deletes whatever the sibling then holds: the half-made copy after a failure,
 * the old install after success. Until the exchange the install is not touched. Both public
 * functions resolve links in the install path first, so they judge and swap the real folder.
 */
#include "Platform/SoftwareUpdate/Installer.h"

#include "Platform/Files/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SoftwareUpdate::Installer {

namespace {

// Copies the tree below `from` into the new folder `to`: folders, regular files and links as
// links. False at the first failure.
bool copyTree(const QByteArray& from, const QByteArray& to) {
    // Fails if the target already exists, so the caller clears leftovers before copying.
    if (::mkdir(to.constData(), 0755) != 0) {
        return false;
    }
    bool ok = true;
    const bool walked = Platform::FileSystem::walk(
        from,
        [&](const Platform::FileSystem::Entry& entry) {
            // After a failure the remaining callbacks do no work, and ok stays false for the final
            // result.
            if (!ok) {
                return Platform::FileSystem::Visit::skipDescendants;
            }
            const QByteArray source = from + '/' + entry.relativePath;
            const QByteArray target = to + '/' + entry.relativePath;
            switch (entry.type) {
            case Platform::FileSystem::EntryType::folder: {
                struct stat status {};
                // Group and other lose write permission, and the owner keeps full access so that
                // entries can be created inside. A folder with mode 0555 becomes 0755, and so does
                // one with 0777.
                ok = ::lstat(source.constData(), &status) == 0 &&
                     ::mkdir(target.constData(), (status.st_mode & 0755) | 0700) == 0;
                break;
            }
            case Platform::FileSystem::EntryType::regular:
                ok = Platform::FileSystem::copyFile(source, target) == Platform::FileSystem::CopyResult::copied;
                break;
            case Platform::FileSystem::EntryType::symbolicLink: {
                QByteArray link(4096, '\0');
                const ssize_t length = ::readlink(source.constData(), link.data(), static_cast<size_t>(link.size()));
                // readlink adds no terminator and cuts long targets silently, so a result that
                // fills the buffer is treated as cut. The longest accepted target has 4095 bytes.
                ok = length > 0 && length < link.size();
                if (ok) {
                    link.truncate(length);
                    ok = ::symlink(link.constData(), target.constData()) == 0;
                }
                break;
            }
            case Platform::FileSystem::EntryType::other:
                ok = false;
                break;
            }
            return ok ? Platform::FileSystem::Visit::descend : Platform::FileSystem::Visit::skipDescendants;
        },
        [&](const QByteArray&) { ok = false; });
    return walked && ok;
}

// Both paths must exist and lie on one file system. The kernel swaps them atomically, so no moment
// passes in which the install path is missing.
bool exchange(const QByteArray& a, const QByteArray& b) {
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
}

} // namespace

bool isUserWritableInstall(const QString& installFolder, const QString& executable) {
    const QFileInfo info(installFolder);
    if (installFolder.isEmpty() || !info.isAbsolute()) {
        return false;
    }
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || canonical == u"/usr" || canonical.startsWith(u"/usr/")) {
        return false;
    }
    const QString program = QFileInfo(executable).canonicalFilePath();
    // The added slash keeps a sibling with the same prefix out: /opt/app does not match
    // /opt/app-old/bin/app.
    if (program.isEmpty() || !program.startsWith(canonical + u'/')) {
        return false;
    }
    const QByteArray path = QFile::encodeName(canonical);
    const QByteArray parent = QFile::encodeName(QFileInfo(canonical).path());
    struct stat status {};
    if (::stat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return false;
    }
    // The parent must be writable because the copy is created there and the exchange changes two
    // of its entries.
    return ::access(path.constData(), W_OK) == 0 && ::access(parent.constData(), W_OK) == 0;
}

std::optional<QString> replaceInstall(const QString& stagedFolder, const QString& installFolder) {
    const QString canonical = QFileInfo(installFolder).canonicalFilePath();
    if (canonical.isEmpty()) {
        return QStringLiteral("the install folder does not exist");
    }
    const QFileInfo installInfo(canonical);
    const QByteArray install = QFile::encodeName(canonical);
    // The new copy is made beside the install, on its file system, so the swap is one rename.
    const QByteArray fresh = QFile::encodeName(
        installInfo.path() + QStringLiteral("/.%1.update-%2").arg(installInfo.fileName()).arg(::getpid()));
    // Clears what an earlier process with the same id may have left, since copyTree needs a new
    // folder. For /home/me/App and process 4242 the name is /home/me/.App.update-4242.
    QDir(QFile::decodeName(fresh)).removeRecursively();
    if (!copyTree(QFile::encodeName(stagedFolder), fresh)) {
        QDir(QFile::decodeName(fresh)).removeRecursively();
        return QStringLiteral("the update could not be copied beside the install");
    }
    if (!exchange(fresh, install)) {
        // Saved before the clean-up, whose own system calls may overwrite errno.
        const int error = errno;
        QDir(QFile::decodeName(fresh)).removeRecursively();
        return QStringLiteral("the install could not be replaced: %1").arg(QString::fromLocal8Bit(strerror(error)));
    }
    // `fresh` now names the old install.
    QDir(QFile::decodeName(fresh)).removeRecursively();
    return std::nullopt;
}

} // namespace SoftwareUpdate::Installer
