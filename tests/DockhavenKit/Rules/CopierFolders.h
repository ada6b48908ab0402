#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>

// Folders for the copier's tests. A drive is a file system of its own, and the copier treats a
// destination on the drive's device as inside the drive, so the drive is a small tmpfs mounted
// for the test (which needs root; without it `mounted()` is false and the test skips).
class TmpfsFolder {
public:
    explicit TmpfsFolder(const char* size = "64m", const char* mode = "0755") {
        ::chmod(QFile::encodeName(parent_.path()).constData(), 0755);
        path_ = parent_.path() + QStringLiteral("/card");
        QDir().mkpath(path_);
        const QByteArray options = QByteArray("size=") + size + ",mode=" + mode;
        mounted_ = parent_.isValid() &&
                   ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.constData()) == 0;
    }
    ~TmpfsFolder() {
        if (mounted_) {
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
        }
    }
    TmpfsFolder(const TmpfsFolder&) = delete;
    TmpfsFolder& operator=(const TmpfsFolder&) = delete;

    bool mounted() const { return mounted_; }
    // The mount point.
    QString path() const { return path_; }
    // The folder that holds the mount point, on the ordinary file system.
    QString parent() const { return parent_.path(); }

private:
    QTemporaryDir parent_;
    QString path_;
    bool mounted_ = false;
};

// Writes the file with its folders; with `modified`, sets both times to it (whole seconds).
inline bool writeFile(const QString& path, const QByteArray& bytes, std::optional<qint64> modified = std::nullopt,
                      mode_t mode = 0644) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        return false;
    }
    file.close();
    const QByteArray raw = QFile::encodeName(path);
    if (::chmod(raw.constData(), mode) != 0) {
        return false;
    }
    if (modified) {
        const struct timespec times[2] = {{*modified, 0}, {*modified, 0}};
        return ::utimensat(AT_FDCWD, raw.constData(), times, 0) == 0;
    }
    return true;
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file, folder and link below the folder (hidden ones too), by relative path, sorted;
// folders end in "/".
inline QStringList entriesBelow(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString relative = QDir(folder).relativeFilePath(info.filePath());
        if (info.isDir() && !info.isSymLink()) {
            relative += QLatin1Char('/');
        }
        entries.append(relative);
    }
    entries.sort();
    return entries;
}
