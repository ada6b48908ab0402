/*
 * Reads a mount table through libmount into plain `MountEntry` values and offers two lookups over
 * such a list. `read` owns the libmount table, lets the given function fill it, and copies the
 * lines out before the table is released, so callers hold no libmount memory. Both lookups deal
 * with mounts stacked on one mount point.
 */
#include "Platform/Volumes/MountTable.h"

#include "Platform/DeviceNumber.h"

#include <libmount/libmount.h>

#include <algorithm>
#include <memory>

namespace Platform::MountTable {

namespace {

struct TableDeleter {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IterDeleter {
    void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
};

// A positive answer tells libmount to drop the line and read on.
int skipMalformedLine(libmnt_table*, const char*, int) {
    return 1;
}

// Fields libmount does not have come back as null and become empty byte arrays.
QByteArray bytes(const char* text) {
    return text == nullptr ? QByteArray() : QByteArray(text);
}

std::vector<MountEntry> entriesOf(libmnt_table* table) {
    std::vector<MountEntry> entries;
    std::unique_ptr<libmnt_iter, IterDeleter> iter(mnt_new_iter(MNT_ITER_FORWARD));
    if (!iter) {
        return entries;
    }
    libmnt_fs* fs = nullptr;
    // Zero means an entry was delivered; the end of the table and an error both stop the loop.
    // `fs` and its strings belong to the table, hence the copies below.
    while (mnt_table_next_fs(table, iter.get(), &fs) == 0) {
        const char* target = mnt_fs_get_target(fs);
        if (target == nullptr || *target == '\0') {
            continue;
        }
        MountEntry entry;
        entry.id = mnt_fs_get_id(fs);
        entry.parentId = mnt_fs_get_parent_id(fs);
        entry.device = encodeDevice(mnt_fs_get_devno(fs));
        entry.root = bytes(mnt_fs_get_root(fs));
        entry.mountPoint = bytes(target);
        entry.source = bytes(mnt_fs_get_source(fs));
        entry.fileSystemType = bytes(mnt_fs_get_fstype(fs));
        entry.vfsOptions = bytes(mnt_fs_get_vfs_options(fs));
        entry.fsOptions = bytes(mnt_fs_get_fs_options(fs));
        entry.userOptions = bytes(mnt_fs_get_user_options(fs));
        entries.push_back(std::move(entry));
    }
    return entries;
}

template <typename Parse>
std::vector<MountEntry> read(Parse parse) {
    std::unique_ptr<libmnt_table, TableDeleter> table(mnt_new_table());
    if (!table) {
        return {};
    }
    // Has to be in place before `parse` runs, since libmount calls it while reading lines.
    mnt_table_set_parser_errcb(table.get(), skipMalformedLine);
    // A table that fails part-way still gives the lines read before the failure.
    parse(table.get());
    return entriesOf(table.get());
}

} // namespace

std::vector<MountEntry> readCurrent() {
    // This call also merges libmount's utab into the kernel's table, which is where `userOptions`
    // comes from.
    return read([](libmnt_table* table) { mnt_table_parse_mtab(table, nullptr); });
}

std::vector<MountEntry> readFile(const QByteArray& path) {
    return read([&](libmnt_table* table) { mnt_table_parse_file(table, path.constData()); });
}

std::optional<MountEntry> findByMountPoint(const std::vector<MountEntry>& entries, const QByteArray& mountPoint) {
    // Searches from the end because a later mount on the same point lies on top: with two lines
    // for /mnt, the last one is returned.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->mountPoint == mountPoint) {
            return *it;
        }
    }
    return std::nullopt;
}

std::vector<MountEntry> withoutCovered(const std::vector<MountEntry>& entries) {
    std::vector<MountEntry> visible;
    for (const MountEntry& entry : entries) {
        // A mount placed over another at the same path has the lower one as its parent. With ids
        // 30, 41 (parent 30) and 52 (parent 41) all on /mnt, only 52 stays. The address test keeps
        // an entry that is its own parent from covering itself. A mount at /mnt/sub with parent 30
        // is kept, as only equal mount points are compared.
        const bool covered = std::any_of(entries.begin(), entries.end(), [&](const MountEntry& other) {
            return &other != &entry && other.parentId == entry.id && other.mountPoint == entry.mountPoint;
        });
        if (!covered) {
            visible.push_back(entry);
        }
    }
    return visible;
}

} // namespace Platform::MountTable
