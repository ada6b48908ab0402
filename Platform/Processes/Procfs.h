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

// What a scan asks of every process first, read through one handle on its procfs folder: the
// open files and current folder that pass the test, and the executable. With
// `pathsOnlyInNamespace`, the test's skipPathWhenIdentityFails is set exactly when the process is
// in that mount namespace (read once). None when the descriptor table cannot be read.
struct ProcessFiles {
    std::vector<FileEntry> openFiles;
    std::optional<FileEntry> currentFolder;
    std::optional<QByteArray> executable;
};
std::optional<ProcessFiles> filesPassing(std::int32_t pid, EntryTest test, const QByteArray* pathsOnlyInNamespace);

// stat, the effective uid and the executable together, through one handle; none when stat or
// status cannot be read.
struct ProcessRecord {
    StatFields stat;
    std::uint32_t effectiveUid = 0;
    std::optional<QByteArray> executable;
};
std::optional<ProcessRecord> record(std::int32_t pid);
// What a process is called: its command name and executable; none when stat cannot be read.
struct ProcessName {
    QByteArray comm;
    std::optional<QByteArray> executable;
};
std::optional<ProcessName> name(std::int32_t pid);

// The same questions asked through an open procfs folder of a process.
std::optional<StatFields> statAt(int processFolder);
std::optional<std::uint32_t> effectiveUidAt(int processFolder);
std::optional<QByteArray> executableAt(int processFolder);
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
