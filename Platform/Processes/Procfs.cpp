#include "Platform/Processes/Procfs.h"

#include "Platform/DeviceNumber.h"
#include "Platform/FileDescriptor.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Procfs {

namespace {

std::string procPath(std::int32_t pid, const char* leaf) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "/proc/%d/%s", pid, leaf);
    return buffer;
}

bool isNumber(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    return true;
}

constexpr size_t maxSmallFile = 1u << 20;

// Reads a small procfs file whole (up to a little past maxSmallFile); the loop covers files
// longer than one read. A file the kernel renders in one piece at its first read (`oneRender`:
// a process's stat and status) has ended when a read comes back short, which saves the read
// that would only say so. None when it cannot be opened or read.
std::optional<std::string> readSmallFileAt(int dirFd, const char* path, bool oneRender = false) {
    const FileDescriptor fd(::openat(dirFd, path, O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            return text;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > maxSmallFile || (oneRender && static_cast<size_t>(n) < sizeof buffer)) {
            return text;
        }
    }
}

std::optional<std::string> readSmallFile(const std::string& path) {
    return readSmallFileAt(AT_FDCWD, path.c_str());
}

// The process's folder in procfs, through which each of its files is reached by one short
// lookup; a process that ended (or whose pid was reused) is never read through it.
FileDescriptor openProcessFolder(std::int32_t pid) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d", pid);
    return FileDescriptor(::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// readlink that gives the whole target, also one longer than a page-sized first guess.
std::optional<QByteArray> readLinkAt(int dirFd, const char* name) {
    char buffer[4097];
    const ssize_t n = ::readlinkat(dirFd, name, buffer, sizeof buffer);
    if (n < 0) {
        return std::nullopt;
    }
    if (static_cast<size_t>(n) < sizeof buffer) {
        return QByteArray(buffer, n);
    }
    QByteArray large(65536, Qt::Uninitialized);
    const ssize_t m = ::readlinkat(dirFd, name, large.data(), static_cast<size_t>(large.size()));
    if (m < 0 || m >= large.size()) {
        return std::nullopt;
    }
    large.resize(m);
    return large;
}

// Device and inode of what a procfs magic link (fd/N, cwd) points at. Only the inode number is
// asked for and AT_STATX_DONT_SYNC is set: no attribute that a network file system would have
// to fetch from its server, so a hung share answers from what the kernel already has and the
// scan never waits on it. (Reading fdinfo's mnt_id and ino with the process's mountinfo would
// avoid the file system too, but costs a file read per descriptor and a mount table per process.)
bool targetIdentity(int dirFd, const char* name, std::uint32_t* device, std::uint64_t* inode) {
    struct statx info {};
    if (::statx(dirFd, name, AT_STATX_DONT_SYNC, STATX_INO, &info) != 0) {
        return false;
    }
    *device = encodeDevice(info.stx_dev_major, info.stx_dev_minor);
    *inode = info.stx_ino;
    return true;
}

template <typename Number>
bool parseNumber(std::string_view text, Number* value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string_view nextField(std::string_view* rest) {
    size_t start = 0;
    while (start < rest->size() && (*rest)[start] == ' ') {
        ++start;
    }
    size_t end = start;
    while (end < rest->size() && (*rest)[end] != ' ' && (*rest)[end] != '\n') {
        ++end;
    }
    const std::string_view field = rest->substr(start, end - start);
    rest->remove_prefix(end);
    return field;
}

// The kernel writes a newline in a maps path as "\012".
QByteArray unescapeMapsPath(std::string_view path) {
    QByteArray result;
    result.reserve(static_cast<qsizetype>(path.size()));
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && path.substr(i, 4) == "\\012") {
            result.append('\n');
            i += 3;
        } else {
            result.append(path[i]);
        }
    }
    return result;
}

// One maps line: "start-end perms offset MM:mm inode   path". Gives false for lines without a
// path that begins with "/" ([heap], [vdso], anonymous regions).
bool parseMapsLine(std::string_view line, FileEntry* entry) {
    std::string_view rest = line;
    nextField(&rest); // addresses
    nextField(&rest); // perms
    nextField(&rest); // offset
    const std::string_view device = nextField(&rest);
    const std::string_view inode = nextField(&rest);
    size_t start = 0;
    while (start < rest.size() && rest[start] == ' ') {
        ++start;
    }
    rest.remove_prefix(start);
    if (rest.empty() || rest.front() != '/' || device.size() > 32) {
        return false;
    }
    std::uint32_t deviceNumber = 0;
    const std::string deviceText(device);
    std::uint64_t inodeNumber = 0;
    if (!parseMajorMinor(deviceText.c_str(), 16, &deviceNumber) || !parseNumber(inode, &inodeNumber)) {
        return false;
    }
    entry->path = unescapeMapsPath(rest);
    entry->device = deviceNumber;
    entry->inode = inodeNumber;
    entry->writing = false;
    return true;
}

} // namespace

std::vector<std::int32_t> processIds() {
    std::vector<std::int32_t> ids;
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr) {
        return ids;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!isNumber(entry->d_name)) {
            continue;
        }
        std::int32_t pid = 0;
        if (parseNumber(std::string_view(entry->d_name), &pid) && pid > 0) {
            ids.push_back(pid);
        }
    }
    ::closedir(dir);
    return ids;
}

std::optional<StatFields> parseStat(std::string_view text) {
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    StatFields fields;
    fields.comm = QByteArray(text.data() + open + 1, static_cast<qsizetype>(close - open - 1));
    // After the name: field 3 (state), 4 (ppid), ... 22 (starttime).
    std::string_view rest = text.substr(close + 1);
    std::string_view field;
    for (int number = 3; number <= 22; ++number) {
        field = nextField(&rest);
        if (field.empty()) {
            return std::nullopt;
        }
        if (number == 3) {
            fields.state = field.front();
        }
        if (number == 4 && !parseNumber(field, &fields.parentPID)) {
            return std::nullopt;
        }
    }
    if (!parseNumber(field, &fields.startTime)) {
        return std::nullopt;
    }
    return fields;
}

std::optional<std::uint32_t> parseEffectiveUid(std::string_view status) {
    size_t at = 0;
    while (at < status.size()) {
        size_t end = status.find('\n', at);
        if (end == std::string_view::npos) {
            end = status.size();
        }
        std::string_view line = status.substr(at, end - at);
        if (line.substr(0, 4) == "Uid:") {
            line.remove_prefix(4);
            std::string spaced(line);
            for (char& c : spaced) {
                if (c == '\t') {
                    c = ' ';
                }
            }
            std::string_view fields = spaced;
            nextField(&fields); // real
            std::uint32_t uid = 0;
            if (parseNumber(nextField(&fields), &uid)) {
                return uid;
            }
            return std::nullopt;
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<StatFields> stat(std::int32_t pid) {
    const FileDescriptor folder = openProcessFolder(pid);
    return folder.valid() ? statAt(folder.get()) : std::nullopt;
}

std::optional<std::uint32_t> effectiveUid(std::int32_t pid) {
    const FileDescriptor folder = openProcessFolder(pid);
    return folder.valid() ? effectiveUidAt(folder.get()) : std::nullopt;
}

std::optional<QByteArray> executable(std::int32_t pid) {
    const FileDescriptor folder = openProcessFolder(pid);
    return folder.valid() ? executableAt(folder.get()) : std::nullopt;
}

std::optional<StatFields> statAt(int processFolder) {
    const std::optional<std::string> text = readSmallFileAt(processFolder, "stat", true);
    if (!text) {
        return std::nullopt;
    }
    return parseStat(*text);
}

std::optional<std::uint32_t> effectiveUidAt(int processFolder) {
    const std::optional<std::string> text = readSmallFileAt(processFolder, "status", true);
    if (!text) {
        return std::nullopt;
    }
    return parseEffectiveUid(*text);
}

std::optional<QByteArray> executableAt(int processFolder) {
    std::optional<QByteArray> path = readLinkAt(processFolder, "exe");
    if (path && path->endsWith(" (deleted)")) {
        path->chop(10);
    }
    return path;
}

namespace {

// The descriptor table, every file in full without a test, else only what passes it.
std::optional<std::vector<FileEntry>> readDescriptors(int processFolder, const EntryTest* test) {
    // The directory is read with getdents64 into a buffer on the stack: opendir would add an
    // fstat and an allocation for each of the thousands of processes.
    const FileDescriptor dir(::openat(processFolder, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        return std::nullopt;
    }
    const int dirFd = dir.get();
    std::vector<std::pair<int, FileEntry>> entries;
    alignas(dirent64) char buffer[16384];
    std::vector<std::string> names;
    for (;;) {
        const ssize_t n = ::getdents64(dirFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && names.empty()) {
            return std::nullopt;
        }
        if (n <= 0) {
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            if (isNumber(entry->d_name)) {
                names.emplace_back(entry->d_name);
            }
            at += entry->d_reclen;
        }
    }
    for (const std::string& name : names) {
        const char* const entryName = name.c_str();
        FileEntry file;
        if (test == nullptr) {
            std::optional<QByteArray> target = readLinkAt(dirFd, entryName);
            // socket:[…], pipe:[…] and anon_inode:… are no files.
            if (!target || !target->startsWith('/')
                || !targetIdentity(dirFd, entryName, &file.device, &file.inode)) {
                continue;
            }
            file.path = std::move(*target);
        } else {
            // The identity first: on most descriptors it settles the test without the path.
            if (!targetIdentity(dirFd, entryName, &file.device, &file.inode)) {
                continue; // closed since it was listed
            }
            const bool identityPasses = test->byIdentity(file.device, file.inode);
            if (!identityPasses && test->skipPathWhenIdentityFails) {
                continue;
            }
            std::optional<QByteArray> target = readLinkAt(dirFd, entryName);
            if (!target || !target->startsWith('/') || !(identityPasses || test->byPath(*target))) {
                continue;
            }
            file.path = std::move(*target);
        }
        // The link's own mode mirrors how the descriptor was opened: owner-write is set exactly
        // when it was opened for writing (r → lr-x, w and append → l-wx, rw → lrwx).
        struct stat link {};
        if (::fstatat(dirFd, entryName, &link, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        file.writing = (link.st_mode & S_IWUSR) != 0;
        int number = 0;
        parseNumber(std::string_view(name), &number);
        entries.emplace_back(number, std::move(file));
    }
    // Directory order of fd/ is already ascending on current kernels; sorting keeps descriptor
    // order whatever the kernel does.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FileEntry> files;
    files.reserve(entries.size());
    for (auto& [number, file] : entries) {
        files.push_back(std::move(file));
    }
    return files;
}

std::optional<FileEntry> readCurrentFolder(int processFolder, const EntryTest* test) {
    const char* const link = "cwd";
    FileEntry folder;
    if (!targetIdentity(processFolder, link, &folder.device, &folder.inode)) {
        return std::nullopt;
    }
    const bool identityPasses = test != nullptr && test->byIdentity(folder.device, folder.inode);
    if (test != nullptr && !identityPasses && test->skipPathWhenIdentityFails) {
        return std::nullopt;
    }
    std::optional<QByteArray> path = readLinkAt(processFolder, link);
    if (!path || path->isEmpty()) {
        return std::nullopt;
    }
    if (test != nullptr && !identityPasses && !test->byPath(*path)) {
        return std::nullopt;
    }
    folder.path = std::move(*path);
    return folder;
}

} // namespace

std::optional<std::vector<FileEntry>> openFiles(std::int32_t pid) {
    const FileDescriptor folder = openProcessFolder(pid);
    return folder.valid() ? readDescriptors(folder.get(), nullptr) : std::nullopt;
}

std::optional<std::vector<FileEntry>> openFilesPassing(std::int32_t pid, const EntryTest& test) {
    const FileDescriptor folder = openProcessFolder(pid);
    return folder.valid() ? readDescriptors(folder.get(), &test) : std::nullopt;
}

std::optional<FileEntry> currentFolder(std::int32_t pid) {
    const FileDescriptor folder = openProcessFolder(pid);
    return folder.valid() ? readCurrentFolder(folder.get(), nullptr) : std::nullopt;
}

std::optional<FileEntry> currentFolderPassing(std::int32_t pid, const EntryTest& test) {
    const FileDescriptor folder = openProcessFolder(pid);
    return folder.valid() ? readCurrentFolder(folder.get(), &test) : std::nullopt;
}

std::optional<ProcessFiles> filesPassing(std::int32_t pid, EntryTest test, const QByteArray* pathsOnlyInNamespace) {
    const FileDescriptor folder = openProcessFolder(pid);
    if (!folder.valid()) {
        return std::nullopt;
    }
    test.skipPathWhenIdentityFails =
        pathsOnlyInNamespace != nullptr && readLinkAt(folder.get(), "ns/mnt") == *pathsOnlyInNamespace;
    std::optional<std::vector<FileEntry>> files = readDescriptors(folder.get(), &test);
    if (!files) {
        return std::nullopt;
    }
    return ProcessFiles{std::move(*files), readCurrentFolder(folder.get(), &test), executableAt(folder.get())};
}

std::vector<MountPoint> parseMountInfo(std::string_view text) {
    std::vector<MountPoint> mounts;
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view rest = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        nextField(&rest); // mount id
        nextField(&rest); // parent id
        const std::string device(nextField(&rest));
        nextField(&rest); // root within the file system
        const std::string_view mountPoint = nextField(&rest);
        const size_t separator = rest.find(" - ");
        if (mountPoint.empty() || separator == std::string_view::npos) {
            continue;
        }
        rest.remove_prefix(separator + 3);
        const std::string_view type = nextField(&rest);
        MountPoint mount;
        if (!parseMajorMinor(device.c_str(), 10, &mount.device)) {
            continue;
        }
        const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
        for (size_t i = 0; i < mountPoint.size(); ++i) {
            if (mountPoint[i] == '\\' && i + 3 < mountPoint.size() && isOctal(mountPoint[i + 1])
                && isOctal(mountPoint[i + 2]) && isOctal(mountPoint[i + 3])) {
                mount.path.append(static_cast<char>((mountPoint[i + 1] - '0') * 64 + (mountPoint[i + 2] - '0') * 8
                                                    + (mountPoint[i + 3] - '0')));
                i += 3;
            } else {
                mount.path.append(mountPoint[i]);
            }
        }
        mount.fileSystemType = QByteArray(type.data(), static_cast<qsizetype>(type.size()));
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::vector<MountPoint> mountPoints() {
    const std::optional<std::string> text = readSmallFile("/proc/self/mountinfo");
    // A table cut at the reading limit could hide a mount; none is the cautious answer.
    if (!text || text->size() > maxSmallFile) {
        return {};
    }
    return parseMountInfo(*text);
}

std::optional<QByteArray> mountNamespace(std::int32_t pid) {
    return readLinkAt(AT_FDCWD, pid == 0 ? "/proc/self/ns/mnt" : procPath(pid, "ns/mnt").c_str());
}

std::optional<ProcessRecord> record(std::int32_t pid) {
    const FileDescriptor folder = openProcessFolder(pid);
    if (!folder.valid()) {
        return std::nullopt;
    }
    std::optional<StatFields> fields = statAt(folder.get());
    const std::optional<std::uint32_t> uid = fields ? effectiveUidAt(folder.get()) : std::nullopt;
    if (!uid) {
        return std::nullopt;
    }
    return ProcessRecord{std::move(*fields), *uid, executableAt(folder.get())};
}

std::optional<ProcessName> name(std::int32_t pid) {
    const FileDescriptor folder = openProcessFolder(pid);
    if (!folder.valid()) {
        return std::nullopt;
    }
    std::optional<StatFields> fields = statAt(folder.get());
    if (!fields) {
        return std::nullopt;
    }
    return ProcessName{std::move(fields->comm), executableAt(folder.get())};
}

std::optional<std::vector<FileEntry>> mappedFiles(std::int32_t pid) {
    const FileDescriptor fd(::open(procPath(pid, "maps").c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;
    }
    return readMaps(fd.get());
}

std::optional<std::vector<FileEntry>> readMaps(int fd, int maxLines) {
    std::vector<FileEntry> files;
    QSet<QByteArray> seen;
    std::string pending;
    char buffer[65536];
    int lines = 0;
    bool firstRead = true;
    // A line longer than this is no line the kernel writes; it is skipped.
    constexpr size_t longestLine = 65536;
    bool skipping = false;

    const auto takeLine = [&](std::string_view line) {
        ++lines;
        FileEntry entry;
        if (parseMapsLine(line, &entry) && !seen.contains(entry.path)) {
            seen.insert(entry.path);
            files.push_back(std::move(entry));
        }
    };

    while (lines < maxLines) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (firstRead) {
                return std::nullopt;
            }
            break;
        }
        firstRead = false;
        if (n == 0) {
            break;
        }
        std::string_view chunk(buffer, static_cast<size_t>(n));
        while (!chunk.empty() && lines < maxLines) {
            const size_t newline = chunk.find('\n');
            if (newline == std::string_view::npos) {
                if (!skipping) {
                    pending.append(chunk);
                    if (pending.size() > longestLine) {
                        pending.clear();
                        skipping = true;
                    }
                }
                break;
            }
            if (skipping) {
                skipping = false;
                ++lines;
            } else if (pending.empty()) {
                takeLine(chunk.substr(0, newline));
            } else {
                pending.append(chunk.substr(0, newline));
                takeLine(pending);
                pending.clear();
            }
            chunk.remove_prefix(newline + 1);
        }
    }
    if (!pending.empty() && lines < maxLines) {
        takeLine(pending);
    }
    return files;
}

} // namespace Platform::Procfs
