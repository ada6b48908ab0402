#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// Reads what the kernel's procfs tells of a process: names and metadata only. Nothing here
// opens a target file, and nothing reads a process's cmdline or environ (they can carry
// secrets). Every failure (another user's process, one that ended, a descriptor closed between
// listing and reading) is an absent answer or a skipped entry. Paths are the kernel's bytes.
namespace Platform::Procfs {

struct FileEntry {
    QByteArray path;
    std::uint32_t device = 0; // Platform::encodeDevice
    std::uint64_t inode = 0;
    bool writing = false;

    friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

struct StatFields {
    QByteArray comm;
    char state = 0; // field 3: R, S, D, Z (zombie), X (dead), ...
    std::int32_t parentPID = 0;
    std::uint64_t startTime = 0; // clock ticks since boot (field 22)
};

// Numeric entries of /proc above 0 (thread-group leaders), in directory order.
std::vector<std::int32_t> processIds();

// Contents of /proc/PID/stat: the command name lies between the first "(" and the last ")",
// because the name itself may hold blanks and parentheses.
std::optional<StatFields> parseStat(std::string_view text);
// The effective user id: the second number of the "Uid:" line of /proc/PID/status.
std::optional<std::uint32_t> parseEffectiveUid(std::string_view status);

std::optional<StatFields> stat(std::int32_t pid);
std::optional<std::uint32_t> effectiveUid(std::int32_t pid);
// /proc/PID/exe without the kernel's " (deleted)" mark.
std::optional<QByteArray> executable(std::int32_t pid);

// Files open through descriptors, in descriptor order; sockets, pipes and anonymous inodes
// are skipped. None when the descriptor table cannot be read.
std::optional<std::vector<FileEntry>> openFiles(std::int32_t pid);
std::optional<FileEntry> currentFolder(std::int32_t pid);

// The same, keeping only what a test passes: a file passes when `byPath` passes its path, or
// else when `byIdentity` passes its device and inode. The target's identity is read only when
// the path did not pass already, and the open mode only for files kept.
struct EntryTest {
    std::function<bool(const QByteArray& path)> byPath;
    std::function<bool(std::uint32_t device, std::uint64_t inode)> byIdentity;
    // byPath cannot pass for a file whose identity fails, so such a file's path is not read.
    bool skipPathWhenIdentityFails = false;
};
std::optional<std::vector<FileEntry>> openFilesPassing(std::int32_t pid, const EntryTest& test);
std::optional<FileEntry> currentFolderPassing(std::int32_t pid, const EntryTest& test);
// One line of /proc/self/mountinfo, as far as the scan needs it.
struct MountPoint {
    QByteArray path; // octal escapes decoded
    std::uint32_t device = 0;
    QByteArray fileSystemType;
};
// This process's mounts. A small reader of its own: the full mount-table reader costs
// milliseconds and hundreds of kilobytes a call, more than the rest of a scan.
std::vector<MountPoint> mountPoints();
std::vector<MountPoint> parseMountInfo(std::string_view text);

// The process's mount namespace as the kernel names it ("mnt:[4026531841]"); pid 0 is this
// process. None when it cannot be read.
std::optional<QByteArray> mountNamespace(std::int32_t pid);

// Files mapped into memory, each path once (the first region stands). None when the memory map
// cannot be opened or its first read fails.
std::optional<std::vector<FileEntry>> mappedFiles(std::int32_t pid);

// The maps parser, reading from an open descriptor. At most maxLines lines are looked at.
inline constexpr int maxMapsLines = 200000;
std::optional<std::vector<FileEntry>> readMaps(int fd, int maxLines = maxMapsLines);

} // namespace Platform::Procfs
