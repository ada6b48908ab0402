#pragma once

#include "DockhavenKit/Rules/CopyProgress.h"
#include "DockhavenKit/Rules/CopySummary.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// Copies the files of a drive that its ledger does not list yet into a folder. The drive is only
// read; only the destination folder and the ledger file are written. Nothing in the destination
// is ever replaced: a regular file of the same relative path, size and modification time counts as
// already there, any other clash gets a free name, and a file appears under its final name only
// when complete.
// One call is one synchronous run on the caller's thread.
namespace NewFileCopier {

// One candidate file of the drive.
struct Item {
    // Below the drive's folder, components joined by "/".
    QString relativePath;
    std::uint64_t size = 0;
    QString key;
    // The kernel's bytes of `relativePath`, which the copy uses.
    QByteArray rawPath;
    // Whole seconds since 1970, rounded down.
    std::int64_t modified = 0;

    friend bool operator==(const Item&, const Item&) = default;
};

struct Listing {
    QList<Item> items;
    // Folders that could not be read, by relative path.
    QStringList unreadable;
};

using ProgressCallback = std::function<void(const CopyProgress&)>;
using StopProbe = std::function<bool()>;
using Clock = std::function<QDateTime()>;

inline const QSet<QString> skippedNames = {QStringLiteral("System Volume Information"), QStringLiteral("$RECYCLE.BIN"),
                                           QStringLiteral("RECYCLER")};
// The ext2/3/4 file system's own folder, at the root of the volume only: root's and mode 0700, so
// a normal user cannot list it, and what fsck puts there is no file of the user's.
inline const QByteArray lostAndFound = QByteArrayLiteral("lost+found");
// Endings a free name keeps whole, in this order.
inline const std::array<QByteArray, 2> wholeExtensions = {QByteArray(".gcode.3mf"), QByteArray(".tar.gz")};
inline const QByteArray partialPrefix = QByteArrayLiteral(".dockhaven-partial-");
// The ledger is saved after every this many new keys, and at the end.
inline constexpr int ledgerSaveInterval = 25;
inline constexpr int lastFreeNumber = 9999;
// A date for a file without one: the platform's distant past, in seconds since 1970.
inline constexpr std::int64_t distantPast = -62135769600LL;

// One run. `endings` as normalised by DriveRule::endings (lower case, no leading dot); empty
// means every file. The stop probe is asked before each file, never during one.
CopySummary copy(const QString& source, const QString& destination, const QStringList& endings,
                 const QString& ledgerPath, const ProgressCallback& progress, const StopProbe& shouldStop,
                 const Clock& now = {});

// The drive's matching files, sorted as a file browser lists them, and the folders that could
// not be read. Never follows a symbolic link.
Listing items(const QString& source, const QStringList& endings);
QList<Item> itemsOnly(const QString& source, const QStringList& endings);

// Names beginning with "." and the skipped names.
bool isSkipped(const QString& name);
bool matchesEndings(const QString& name, const QStringList& endings);
// None for the modification time keys the file with `distantPast`.
QString ledgerKey(const QString& relativePath, std::uint64_t size, std::optional<std::int64_t> modifiedSeconds);

// A path in the target's folder at which nothing is: the stem, a blank, 2 to 9999 (else a UUID)
// and the ending, a whole double ending kept together.
QByteArray freeName(const QByteArray& target);

} // namespace NewFileCopier
