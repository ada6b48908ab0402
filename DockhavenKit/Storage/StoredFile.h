#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Writing the program's own files so that nothing the user had is lost: the folder is made
// first, the new bytes replace the old file atomically, and an existing file that the program
// cannot read is moved aside rather than overwritten unread.
namespace StoredFile {

// Reads the whole file; none when it is missing or cannot be read.
std::optional<QByteArray> read(const QString& path);

// Creates the parent folder (with its parents) and replaces the file atomically. Returns an
// error text, or none on success; on failure the old file is left as it was.
//
// When `isReadable` is given and the file already exists but is not readable by it (or cannot
// be read at all), the old file is first renamed to "<path>.unreadable-<UTC time>".
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes,
                                       const std::function<bool(const QByteArray&)>& isReadable = {});

// Renames the file to "<path>.unreadable-YYYYMMDDTHHMMSSZ" (a number appended when that is
// taken). Returns the new path, or none when the rename failed.
std::optional<QString> keepAside(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace StoredFile
