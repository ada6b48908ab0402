/*
 * Unpacks a tar or zip archive into an existing folder through libarchive, streaming each entry
 * from a reader to a disk writer. Each header is checked for name, type and declared size before
 * anything of that entry is written, and the data is then counted against that size. The first
 * problem ends the run with a message. Entries written before it stay on disk, so clearing a
 * partly filled folder is left to the caller.
 */
#include "Platform/SoftwareUpdate/Extractor.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace SoftwareUpdate::Extractor {

namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

// A relative name of plain components: not empty, no leading "/", no "." or ".." component.
// A trailing "/" (folders in tar) is allowed.
bool isPlainRelativeName(const QByteArray& name, bool allowDot) {
    if (name.isEmpty() || name.startsWith('/')) {
        return false;
    }
    // Folder names such as "app/lib/" lose their trailing slash here; otherwise split would yield
    // an empty last component and the name would be refused.
    QByteArray trimmed = name;
    while (trimmed.endsWith('/')) {
        trimmed.chop(1);
    }
    if (trimmed.isEmpty()) {
        return false;
    }
    // "a/../b" is refused even though it would stay inside the folder, and "a//b" is refused for
    // its empty middle component. With allowDot, "./a" passes.
    for (const QByteArray& component : trimmed.split('/')) {
        if (component == "..") {
            return false;
        }
        if (component.isEmpty() || (component == "." && !allowDot)) {
            return false;
        }
    }
    return true;
}

// Both texts are filled in by one arg call, so a "%1" inside the library's message is not replaced
// in turn. libarchive may have no message to give, hence the fallback.
QString archiveError(archive* a, const char* what) {
    const char* message = archive_error_string(a);
    return QStringLiteral("%1: %2").arg(QLatin1String(what), message ? QString::fromLocal8Bit(message)
                                                                     : QStringLiteral("unknown error"));
}

} // namespace

// Returns none on success and the reason as text on failure. The reader and writer are freed on
// every return path by their unique_ptr deleters.
std::optional<QString> extract(const QString& archivePath, const QString& destination, const Limits& limits,
                               const std::function<bool(double)>& progress) {
    // The destination's own path has no link in it, so the secure-links check, which looks at
    // every component of the path written, meets only the archive's own entries.
    const QString root = QFileInfo(destination).canonicalFilePath();
    // canonicalFilePath gives an empty string for a path that does not exist, so the folder has to
    // be created before the call.
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        return QStringLiteral("the extraction folder does not exist");
    }
    const QByteArray rootBytes = QFile::encodeName(root);
    const qint64 archiveSize = QFileInfo(archivePath).size();

    ReadArchive reader(archive_read_new(), &archive_read_free);
    WriteArchive writer(archive_write_disk_new(), &archive_write_free);
    if (!reader || !writer) {
        return QStringLiteral("out of memory");
    }
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_xz(reader.get());
    archive_read_support_filter_zstd(reader.get());
    archive_read_support_filter_bzip2(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_gnutar(reader.get());
    archive_read_support_format_zip(reader.get());
    // The entries' own names are checked for an absolute form below, before the folder is put
    // in front of them, which is why the no-absolute-paths flag cannot be used on the result.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_NO_OVERWRITE);
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        return archiveError(reader.get(), "cannot open the archive");
    }

    // Running totals over the whole archive: headers seen, and the sizes that regular files
    // declare.
    std::int64_t entries = 0;
    std::int64_t bytes = 0;
    archive_entry* entry = nullptr;
    while (true) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // Anything but ARCHIVE_OK stops the run, including ARCHIVE_WARN, which libarchive uses for
        // trouble it could continue after.
        if (status != ARCHIVE_OK) {
            return archiveError(reader.get(), "cannot read the archive");
        }
        // Counted before the test, so with a limit of 3 the fourth header fails.
        if (++entries > limits.maxEntries) {
            return QStringLiteral("the archive has more than %1 entries").arg(limits.maxEntries);
        }
        const char* rawName = archive_entry_pathname(entry);
        // Copied because the entry's path is replaced further down, while the bare name is still
        // needed for messages and for building the full path.
        const QByteArray name = rawName ? QByteArray(rawName) : QByteArray();
        if (!isPlainRelativeName(name, true)) {
            return QStringLiteral("the archive holds an unsafe name: %1").arg(QString::fromUtf8(name));
        }
        // Tested apart from the file type, since a hard link is marked by its target path and not
        // by a type of its own.
        if (archive_entry_hardlink(entry) != nullptr) {
            return QStringLiteral("the archive holds a hard link: %1").arg(QString::fromUtf8(name));
        }
        const auto type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            // The target obeys the same rule as entry names, so a link to "lib/x.so" passes, while
            // "/usr/lib" and "../x" are refused, even where ".." would stay inside the folder.
            if (target == nullptr || !isPlainRelativeName(QByteArray(target), true)) {
                return QStringLiteral("the archive holds a link that leads out of its folder: %1")
                    .arg(QString::fromUtf8(name));
            }
        } else if (type == AE_IFREG) {
            // The declared size is added before any data is read, so an archive that announces too
            // much stops before this entry is created. A negative size counts as 0 and cannot
            // lower the total.
            bytes += std::max<std::int64_t>(archive_entry_size(entry), 0);
            if (bytes > limits.maxBytes) {
                return QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maxBytes);
            }
        } else if (type != AE_IFDIR) {
            return QStringLiteral("the archive holds a special file: %1").arg(QString::fromUtf8(name));
        }
        // Drops write permission for group and others as well as the setuid, setgid and sticky
        // bits: 0664 becomes 0644 and 04777 becomes 0755.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        archive_entry_set_pathname(entry, (rootBytes + '/' + name).constData());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return archiveError(writer.get(), "cannot write an entry");
        }
        if (type == AE_IFREG) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            std::int64_t written = 0;
            while (true) {
                const int readStatus = archive_read_data_block(reader.get(), &block, &size, &offset);
                if (readStatus == ARCHIVE_EOF) {
                    break;
                }
                if (readStatus != ARCHIVE_OK) {
                    return archiveError(reader.get(), "cannot read the archive");
                }
                written += static_cast<std::int64_t>(size);
                // bytes already includes this entry's declared size, so that is swapped for what
                // has really arrived. With 60 bytes from earlier files and a declared 30, bytes is
                // 90; after 20 have arrived the sum is 90 - 30 + 20 = 80. The test comes before
                // the write, so a surplus block never reaches the disk.
                if (written > archive_entry_size(entry) || bytes - archive_entry_size(entry) + written > limits.maxBytes) {
                    return QStringLiteral("an entry is longer than its header says");
                }
                if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                    return archiveError(writer.get(), "cannot write an entry");
                }
            }
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return archiveError(writer.get(), "cannot finish an entry");
        }
        // Progress is measured in compressed bytes taken from the archive file, as the unpacked
        // total is not known ahead: 5 MB read of 20 MB gives 0.25. The callback runs once per
        // entry, so a cancellation takes effect only between entries.
        if (progress && archiveSize > 0 &&
            !progress(std::min(1.0, double(archive_filter_bytes(reader.get(), -1)) / double(archiveSize)))) {
            return QStringLiteral("the extraction was cancelled");
        }
    }
    // Closing applies the folder times and permissions that libarchive holds back until their
    // contents are written. Left to the deleter, a failure here would go unnoticed.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return archiveError(writer.get(), "cannot finish the extraction");
    }
    if (entries == 0) {
        return QStringLiteral("the archive is empty");
    }
    // Reports completion even when the archive's size was unknown; the answer is ignored because
    // nothing is left to cancel.
    if (progress) {
        progress(1.0);
    }
    return std::nullopt;
}

} // namespace SoftwareUpdate::Extractor
