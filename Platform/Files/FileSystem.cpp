/*
 * Provides the file operations for walking, copying, moving and inspecting paths, mostly straight
 * on Linux system calls with paths held as raw bytes. Failures come back as false, an empty
 * optional or a result code. walk() drives a stack of open folders filled by openFolder, and
 * copyFile() checks and opens both ends before copyData moves the bytes. Copies and moves refuse a
 * target that already exists, and keepAside relies on that refusal to find a free name.
 */
#include "Platform/Files/FileSystem.h"

#include "Platform/FileDescriptor.h"

#include <QFile>
#include <QList>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace Platform::FileSystem {

namespace {

// Added to the opens here so that a program started by this process doesn't inherit the
// descriptors.
constexpr int openFlags = O_CLOEXEC;

// One level of the walk. Its directory stays open while it is on the stack, since its entries are
// examined relative to that descriptor; a deep tree therefore holds one descriptor per level.
struct Folder {
    DIR* dir = nullptr;
    QByteArray prefix; // relative path of the folder plus "/", empty for the root
    // The folder's entries in inode order: stat'ing them so reads the inode table in order rather
    // than in the directory's hash order, which is what a cold walk of a card waits for.
    std::vector<std::pair<ino_t, QByteArray>> names;
    // Index of the next name to visit; the folder is finished when it equals the size of names.
    size_t next = 0;
};

// Lists the folder of `fd` (which it takes over) onto the stack; false, with `fd` closed, when it
// cannot be read. A read error part-way through fails the whole folder rather than hiding part of
// it.
bool openFolder(int fd, QByteArray prefix, std::vector<Folder>* stack) {
    // On success the stream owns the descriptor, so from here on closedir closes both.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    Folder folder{dir, std::move(prefix), {}, 0};
    while (true) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It must be cleared before each call, or a leftover value would look like a read error.
        errno = 0;
        const dirent* record = ::readdir(dir);
        if (record == nullptr) {
            break;
        }
        const char* name = record->d_name;
        // "." and ".." would make the walk loop or climb out of the tree. A name with a slash,
        // which a damaged directory could hold, would be taken as a path to somewhere else.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || std::strchr(name, '/') != nullptr) {
            continue;
        }
        folder.names.emplace_back(record->d_ino, QByteArray(name));
    }
    if (errno != 0) {
        ::closedir(dir);
        return false;
    }
    std::sort(folder.names.begin(), folder.names.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    stack->push_back(std::move(folder));
    return true;
}

// Expects a mode from a stat that doesn't follow links; otherwise the link case could not occur.
EntryType typeOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryType::regular;
    }
    if (S_ISDIR(mode)) {
        return EntryType::folder;
    }
    if (S_ISLNK(mode)) {
        return EntryType::symbolicLink;
    }
    return EntryType::other;
}

// Writes all of `size` bytes or fails; EINTR is retried.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may take only part of the data. If 6 of 10 bytes are taken, the pointer moves on
        // by 6 and the next round writes the remaining 4.
        data += written;
        size -= written;
    }
    return true;
}

// From the current offsets of both descriptors to the end of the source.
bool copyData(int from, int to) {
    bool useCopyRange = true;
    while (useCopyRange) {
        // The null offsets make the kernel use and advance the descriptors' own positions, which
        // is what lets the loop, and the fallback below, carry on without counting. One call asks
        // for at most 1 GiB, so a larger file takes several rounds until 0 marks the end.
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied == 0) {
            return true;
        }
        if (copied > 0) {
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        // Across file systems, or where a file system lacks it, copy through a buffer from
        // where the kernel stopped.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
            useCopyRange = false;
        } else {
            return false;
        }
    }
    constexpr size_t bufferSize = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[bufferSize]);
    while (true) {
        const ssize_t got = ::read(from, buffer.get(), bufferSize);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (!writeAll(to, buffer.get(), got)) {
            return false;
        }
    }
}

} // namespace

// Goes depth first and reports a folder before its contents, so the visitor can decline to enter
// it. Only a root that can't be opened or listed gives false; a folder further down goes to
// unreadable and the walk continues.
bool walk(const QByteArray& root, const std::function<Visit(const Entry&)>& visit,
          const std::function<void(const QByteArray&)>& unreadable) {
    const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | openFlags);
    if (rootFd < 0) {
        return false;
    }
    std::vector<Folder> stack;
    if (!openFolder(rootFd, QByteArray(), &stack)) {
        return false;
    }
    while (!stack.empty()) {
        Folder& folder = stack.back();
        // All names are done, so the folder is closed and the loop resumes in its parent at the
        // position kept there.
        if (folder.next == folder.names.size()) {
            ::closedir(folder.dir);
            stack.pop_back();
            continue;
        }
        const QByteArray name = std::move(folder.names[folder.next++].second);
        const int folderFd = ::dirfd(folder.dir);
        struct stat info {};
        // An entry that can't be examined, for example one deleted since the folder was listed, is
        // passed over without a report. Links are not followed, so they are reported as links.
        if (::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        Entry entry;
        entry.name = name;
        entry.relativePath = folder.prefix + name;
        entry.type = typeOf(info.st_mode);
        entry.size = static_cast<std::int64_t>(info.st_size);
        entry.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec);
        const Visit answer = visit(entry);
        if (entry.type != EntryType::folder || answer == Visit::skipDescendants) {
            continue;
        }
        // Opens relative to the parent's descriptor, so renaming a folder higher up doesn't
        // misdirect the walk. O_NOFOLLOW makes the open fail if the folder was swapped for a link
        // since it was examined.
        const int childFd = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | openFlags);
        // `folder` may move once a child is pushed; nothing below uses it.
        if (childFd < 0 || !openFolder(childFd, entry.relativePath + '/', &stack)) {
            unreadable(entry.relativePath);
        }
    }
    return true;
}

// Follows links, so a link to a folder counts as a folder.
bool isFolder(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Looks at the entry itself, so a link whose target is missing still exists.
bool exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// A link gives no stamp even if it points to a regular file. The time is cut to whole seconds, so
// two changes within one second that keep the size give equal stamps.
std::optional<FileStamp> regularFileStamp(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec)};
}

// Tests by really opening the folder, so permissions and mount state are judged by the kernel; the
// entries themselves aren't read.
bool canList(const QByteArray& path) {
    DIR* dir = ::opendir(path.constData());
    if (dir == nullptr) {
        return false;
    }
    ::closedir(dir);
    return true;
}

// Creates each missing level from the top down. "/a/b" splits into an empty part, "a" and "b", so
// partial grows from "" to "/a" to "/a/b", and empty parts create nothing.
bool makeFolders(const QByteArray& path) {
    if (isFolder(path)) {
        return true;
    }
    QByteArray partial;
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const QByteArray& part = parts.at(index);
        if (index > 0) {
            partial += '/';
        }
        partial += part;
        if (part.isEmpty()) {
            continue;
        }
        // An existing entry is accepted here even if it is a file; the isFolder test at the end
        // decides whether the whole path is usable.
        if (::mkdir(partial.constData(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return isFolder(path);
}

// Makes the path absolute and resolves links in the part that exists, while the missing rest is
// only tidied. If that fails, the path is cleaned up by its text alone. Closing slashes go, except
// for the root itself.
QByteArray resolved(const QByteArray& path) {
    std::error_code error;
    const std::filesystem::path given(std::string(path.constData(), static_cast<size_t>(path.size())));
    std::filesystem::path result = std::filesystem::weakly_canonical(std::filesystem::absolute(given, error), error);
    if (error) {
        result = std::filesystem::absolute(given, error).lexically_normal();
    }
    std::string text = result.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Answers for paths that don't exist yet by climbing to the nearest existing ancestor. If only
// "/media/card" exists, "/media/card/new/x" is tried, then "/media/card/new", then "/media/card".
// Resolving first matters, because cutting the last part of a path with links or ".." might not
// give its real parent.
std::optional<std::uint64_t> deviceOf(const QByteArray& path) {
    QByteArray current = resolved(path);
    while (true) {
        struct stat info {};
        if (::stat(current.constData(), &info) == 0) {
            return static_cast<std::uint64_t>(info.st_dev);
        }
        // Only a missing entry justifies climbing. Any other error, such as a denied permission,
        // ends the search without an answer.
        if ((errno != ENOENT && errno != ENOTDIR) || current == "/" || current.isEmpty()) {
            return std::nullopt;
        }
        const qsizetype slash = current.lastIndexOf('/');
        if (slash < 0) {
            return std::nullopt;
        }
        current = slash == 0 ? QByteArray("/") : current.left(slash);
    }
}

std::optional<std::uint64_t> availableBytes(const QByteArray& path) {
    struct statvfs info {};
    if (::statvfs(path.constData(), &info) != 0) {
        return std::nullopt;
    }
    // f_bavail leaves out blocks reserved for privileged users, and it counts in units of
    // f_frsize: 1000 blocks of 4096 bytes give 4,096,000. Both are widened first so the product is
    // computed in 64 bits.
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

CopyResult copyFile(const QByteArray& source, const QByteArray& target) {
    // O_NONBLOCK: a FIFO put in a file's place after the walk must not hang the copy.
    FileDescriptor from(::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | openFlags));
    if (from.get() < 0) {
        // With O_NOFOLLOW, ELOOP is the error for a link in the last place of the path.
        return errno == ELOOP ? CopyResult::sourceNotRegular : CopyResult::failed;
    }
    struct stat info {};
    // Examines the opened descriptor rather than the path, so the type, times and mode belong to
    // the very file being copied.
    if (::fstat(from.get(), &info) != 0) {
        return CopyResult::failed;
    }
    if (!S_ISREG(info.st_mode)) {
        return CopyResult::sourceNotRegular;
    }
    ::posix_fadvise(from.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // O_EXCL makes the call fail on an existing target, which also means the cleanup below can
    // only remove a file created here. Mode 0600 keeps other users out until the copy is complete.
    FileDescriptor to(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | openFlags, 0600));
    if (to.get() < 0) {
        return CopyResult::failed;
    }
    // The times are set after the data, since writing would change them again, and the mode comes
    // last. The 0777 mask carries over the plain permissions but not the set-user-ID, set-group-ID
    // or sticky bits.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    const bool written = copyData(from.get(), to.get()) && ::futimens(to.get(), times) == 0 &&
                         ::fchmod(to.get(), info.st_mode & 0777) == 0;
    if (written) {
        // Start writing the data out now, without waiting: the sync before the next ledger save
        // then finds most of it on disk already instead of stalling the copy for all of it.
        ::sync_file_range(to.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    // The close stands first so that it runs even after a failed copy. It can report a delayed
    // write error, and then the target is removed like any other incomplete copy.
    if (!to.close() || !written) {
        removeFile(target);
        return CopyResult::failed;
    }
    return CopyResult::copied;
}

// Leaves an existing target untouched. The kernel makes the check and the rename one step, so no
// file can slip in between.
MoveResult moveNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return MoveResult::moved;
    }
    if (errno == EEXIST) {
        return MoveResult::targetTaken;
    }
    // These two errors mean the flag or the call isn't supported, so a hard link is tried instead:
    // link also refuses an existing target in a single step.
    if (errno != EINVAL && errno != ENOSYS) {
        return MoveResult::failed;
    }
    if (::link(from.constData(), to.constData()) != 0) {
        return errno == EEXIST ? MoveResult::targetTaken : MoveResult::failed;
    }
    ::unlink(from.constData());
    return MoveResult::moved;
}

// Asks the kernel to start reading the file into its cache. It is only a hint, so failures are
// ignored and anything but a regular file is skipped.
void prefetch(const QByteArray& path) {
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | openFlags));
    struct stat info {};
    if (fd.get() >= 0 && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_WILLNEED);
    }
}

void removeFile(const QByteArray& path) {
    ::unlink(path.constData());
}

// Flushes the whole file system that holds the path, not just that folder. The path must be a
// folder, as O_DIRECTORY refuses anything else.
bool syncFileSystem(const QByteArray& path) {
    FileDescriptor fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | openFlags));
    return fd.get() >= 0 && ::syncfs(fd.get()) == 0;
}

std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so the error state is checked to keep a
    // partial read from passing as the full content.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// Renames the file next to itself under a UTC time stamp and returns the new path. If that name is
// taken, the second attempt adds "-2", and so on up to "-999". Only a taken name leads to another
// attempt; any other failure ends the search.
std::optional<QString> keepAside(const QString& path, const QDateTime& now) {
    const QString stamp = now.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss")) + QLatin1Char('Z');
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        switch (moveNoReplace(QFile::encodeName(path), QFile::encodeName(target))) {
        case MoveResult::moved: return target;
        case MoveResult::targetTaken: break;
        case MoveResult::failed: return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace Platform::FileSystem
