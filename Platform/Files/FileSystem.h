#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The file calls of the new-file copier, over POSIX. Paths are the kernel's bytes. Nothing here
// follows a symbolic link where it reads a drive: the walk opens every folder relative to its
// parent with O_NOFOLLOW, and a source file is opened with O_NOFOLLOW and must be a regular file.
namespace Platform::FileSystem {

enum class EntryType { regular, folder, symbolicLink, other };

// One entry met by `walk`, with what lstat gives of it.
struct Entry {
    QByteArray name;
    // Below the walked folder, components joined by "/", no leading "/".
    QByteArray relativePath;
    EntryType type = EntryType::other;
    std::int64_t size = 0;
    // Whole seconds since 1970, rounded down.
    std::int64_t modified = 0;
};

enum class Visit { descend, skipDescendants };

// Walks the tree below `root` depth first, calling `visit` for every entry whose lstat succeeds
// (an entry that cannot be stat'ed is passed over). `visit`'s answer matters for folders only.
// A folder below the root that cannot be opened goes to `unreadable` with its relative path and
// the walk goes on. Returns false, walking nothing, when the root itself cannot be opened.
bool walk(const QByteArray& root, const std::function<Visit(const Entry&)>& visit,
          const std::function<void(const QByteArray&)>& unreadable);

// stat (following links): the path names a folder.
bool isFolder(const QByteArray& path);
// lstat: anything at all is at the path, a dangling link included.
bool exists(const QByteArray& path);
// What lstat gives of a regular file.
struct FileStamp {
    std::int64_t size = 0;
    // Whole seconds since 1970, rounded down.
    std::int64_t modified = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// lstat: a regular file is at the path; its size and modification time.
std::optional<FileStamp> regularFileStamp(const QByteArray& path);
// The folder can be opened for listing.
bool canList(const QByteArray& path);
// mkdir of every missing component; true when the path is a folder afterwards.
bool makeFolders(const QByteArray& path);

// Absolute, with "." and ".." and every symbolic link resolved; the part that does not exist yet
// is appended as it stands below its nearest existing ancestor.
QByteArray resolved(const QByteArray& path);
// st_dev of the path or, when it does not exist yet, of its nearest existing ancestor.
std::optional<std::uint64_t> deviceOf(const QByteArray& path);

// Bytes that an unprivileged writer may still use on the path's file system (f_bavail).
std::optional<std::uint64_t> availableBytes(const QByteArray& path);

enum class CopyResult { copied, sourceNotRegular, failed };

// Copies the regular file `source` into a new file `target` that must not exist yet (O_EXCL),
// keeping its access and modification times and its permissions without setuid, setgid and
// sticky bits. On any failure the new file is removed.
CopyResult copyFile(const QByteArray& source, const QByteArray& target);

enum class MoveResult { moved, targetTaken, failed };

// Moves `from` onto `to` only when nothing is at `to`: renameat2 with RENAME_NOREPLACE, or, on a
// file system without it, link and unlink. Never replaces a file.
MoveResult moveNoReplace(const QByteArray& from, const QByteArray& to);

// Reads the whole file; none when it is missing or cannot be read.
std::optional<QByteArray> readAll(const QString& path);

// Renames a file the program cannot read to "<path>.unreadable-YYYYMMDDTHHMMSSZ" (a number
// appended when that is taken; an earlier copy kept aside is never replaced). Returns the new
// path, or none when the rename failed.
std::optional<QString> keepAside(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());

// Asks the kernel to start reading the regular file into the page cache without waiting for it
// (POSIX_FADV_WILLNEED); a hint, errors ignored.
void prefetch(const QByteArray& path);

// unlink, errors ignored.
void removeFile(const QByteArray& path);

// syncfs of the file system that holds the path: the data of every file written there so far is
// on disk when it returns true.
bool syncFileSystem(const QByteArray& path);

} // namespace Platform::FileSystem
