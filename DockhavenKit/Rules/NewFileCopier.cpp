#include "DockhavenKit/Rules/NewFileCopier.h"

#include "DockhavenKit/Rules/CopyLedger.h"
#include "Platform/Files/FileSystem.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace NewFileCopier {

namespace FS = Platform::FileSystem;

namespace {

QByteArray newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QString lastComponent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// Absolute, "." and ".." removed, links left as they are.
QString standardized(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool insideDrive(const QByteArray& source, const QByteArray& destination) {
    const QByteArray from = FS::resolved(source);
    const QByteArray to = FS::resolved(destination);
    const QByteArray prefix = from.endsWith('/') ? from : from + '/';
    if (to == from || to.startsWith(prefix)) {
        return true;
    }
    // A bind mount or a second mount of the drive reaches it under another path; the device
    // tells.
    const std::optional<std::uint64_t> sourceDevice = FS::deviceOf(from);
    const std::optional<std::uint64_t> destinationDevice = FS::deviceOf(to);
    return sourceDevice && destinationDevice && *sourceDevice == *destinationDevice;
}

// The files a ledger save records must be on disk before the ledger says so, or a power cut
// would leave them empty or missing and never copied again; so every save follows a sync of the
// destination's file system. The syncs of the save points run beside the copy: a save point
// whose predecessor is still syncing is passed over, its keys going into the next save, so a
// slow disk costs fewer saves rather than a stalled copy. The last save waits for its sync on
// the copier's thread.
class LedgerWriter {
public:
    LedgerWriter(QByteArray destination, QString ledgerPath)
        : destination_(std::move(destination)), ledgerPath_(std::move(ledgerPath)) {}
    ~LedgerWriter() { wait(); }
    LedgerWriter(const LedgerWriter&) = delete;
    LedgerWriter& operator=(const LedgerWriter&) = delete;

    void saveInBackground(const QSet<QString>& keys) {
        if (worker_.joinable() && !idle_.load(std::memory_order_acquire)) {
            return;
        }
        wait();
        idle_.store(false, std::memory_order_relaxed);
        // The snapshot is taken here, after the data of every file it lists was written.
        worker_ = std::thread([this, snapshot = keys] {
            syncAndSave(snapshot);
            idle_.store(true, std::memory_order_release);
        });
    }

    // Without new keys since the last save nothing needs to reach the disk first: every key
    // held was saved after its own sync by an earlier save.
    void saveNow(const QSet<QString>& keys, bool newKeys) {
        wait();
        if (newKeys) {
            syncAndSave(keys);
        } else {
            save(keys);
        }
    }

private:
    void wait() {
        if (worker_.joinable()) {
            worker_.join();
        }
    }

    // A sync that fails proves nothing about the data, so its save is passed over and the keys
    // wait in memory for the next save point.
    void syncAndSave(const QSet<QString>& keys) const {
        if (FS::syncFileSystem(destination_)) {
            save(keys);
        }
    }

    void save(const QSet<QString>& keys) const {
        try {
            CopyLedger::save(keys, ledgerPath_);
        } catch (const CopyLedger::SaveError&) {
            // The keys stay in memory and go into the next save.
        }
    }

    const QByteArray destination_;
    const QString ledgerPath_;
    std::atomic<bool> idle_{true};
    std::thread worker_;
};

enum class Outcome { copied, alreadyThere, failed };

// Moving onto a name that another writer took since it was chosen goes on to the next free name;
// a name is never taken over.
constexpr int moveAttempts = 16;

// How far ahead of the file being copied the source is read.
constexpr qsizetype prefetchFiles = 16;
constexpr std::uint64_t prefetchBytes = 32u << 20;

// A regular file of the item's relative path, size and modification time (which a copy keeps)
// is taken for the item's own copy. Another file of that name keeps it: a camera numbering from 1
// again after a format writes new photos under old names, often of the same size.
bool isAlreadyThere(const QByteArray& target, const Item& item) {
    const std::optional<FS::FileStamp> present = FS::regularFileStamp(target);
    return present && static_cast<std::uint64_t>(present->size) == item.size && present->modified == item.modified;
}

Outcome copyItem(const QByteArray& sourceFile, const QByteArray& target, const Item& item) {
    if (!FS::makeFolders(folderOf(target))) {
        return Outcome::failed;
    }
    if (isAlreadyThere(target, item)) {
        return Outcome::alreadyThere;
    }
    QByteArray finalPath = FS::exists(target) ? freeName(target) : target;
    const QByteArray temporary = folderOf(finalPath) + '/' + partialPrefix + newUuid();
    if (FS::copyFile(sourceFile, temporary) != FS::CopyResult::copied) {
        FS::removeFile(temporary);
        return Outcome::failed;
    }
    for (int attempt = 0; attempt < moveAttempts; ++attempt) {
        switch (FS::moveNoReplace(temporary, finalPath)) {
        case FS::MoveResult::moved: return Outcome::copied;
        case FS::MoveResult::targetTaken: finalPath = freeName(target); continue;
        case FS::MoveResult::failed: attempt = moveAttempts; break;
        }
    }
    FS::removeFile(temporary);
    return Outcome::failed;
}

} // namespace

bool isSkipped(const QString& name) {
    return name.startsWith(QLatin1Char('.')) || skippedNames.contains(name);
}

bool matchesEndings(const QString& name, const QStringList& endings) {
    if (endings.isEmpty()) {
        return true;
    }
    const QString lower = name.toLower();
    return std::any_of(endings.begin(), endings.end(), [&](const QString& ending) {
        return lower.size() > ending.size() && lower.endsWith(ending) &&
               lower.at(lower.size() - ending.size() - 1) == QLatin1Char('.');
    });
}

QString ledgerKey(const QString& relativePath, std::uint64_t size, std::optional<std::int64_t> modifiedSeconds) {
    return CopyLedger::key(relativePath, size, modifiedSeconds.value_or(distantPast));
}

QByteArray freeName(const QByteArray& target) {
    const QByteArray folder = folderOf(target);
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    const QByteArray lower = name.toLower();
    qsizetype endingLength = 0;
    for (const QByteArray& whole : wholeExtensions) {
        if (lower.endsWith(whole) && whole.size() < name.size()) {
            endingLength = whole.size();
            break;
        }
    }
    if (endingLength == 0) {
        const qsizetype dot = name.lastIndexOf('.');
        if (dot > 0 && dot < name.size() - 1) {
            endingLength = name.size() - dot;
        }
    }
    const QByteArray stem = name.left(name.size() - endingLength);
    const QByteArray ending = name.right(endingLength);
    const QByteArray base = (folder == "/" ? QByteArray() : folder) + '/' + stem + ' ';
    for (int number = 2; number <= lastFreeNumber; ++number) {
        const QByteArray candidate = base + QByteArray::number(number) + ending;
        if (!FS::exists(candidate)) {
            return candidate;
        }
    }
    return base + newUuid() + ending;
}

Listing items(const QString& source, const QStringList& endings) {
    Listing listing;
    const QByteArray base = FS::resolved(QFile::encodeName(standardized(source)));
    const bool walked = FS::walk(
        base,
        [&](const FS::Entry& entry) {
            const QString name = QFile::decodeName(entry.name);
            if (isSkipped(name) || entry.relativePath == lostAndFound) {
                return FS::Visit::skipDescendants;
            }
            if (entry.type != FS::EntryType::regular || !matchesEndings(name, endings)) {
                return FS::Visit::descend;
            }
            const QString relativePath = QFile::decodeName(entry.relativePath);
            const std::uint64_t size = entry.size < 1 ? 0 : static_cast<std::uint64_t>(entry.size);
            listing.items.append(
                Item{relativePath, size, ledgerKey(relativePath, size, entry.modified), entry.relativePath, entry.modified});
            return FS::Visit::descend;
        },
        [&](const QByteArray& relativePath) { listing.unreadable.append(QFile::decodeName(relativePath)); });
    if (!walked) {
        return Listing{{}, {lastComponent(standardized(source))}};
    }

    // The order a file browser lists names in: numbers by value, case ignored; the raw bytes break
    // ties so the order never depends on the walk's.
    // In the C locale Qt compares code points and ignores the numeric mode; a file browser still
    // orders numbers by value there, so English collation stands in for it.
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(static_cast<size_t>(listing.items.size()));
    for (const Item& item : listing.items) {
        sortKeys.push_back(collator.sortKey(item.relativePath));
    }
    std::vector<size_t> order(sortKeys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int compared = sortKeys[a].compare(sortKeys[b]);
        if (compared != 0) {
            return compared < 0;
        }
        return listing.items.at(static_cast<qsizetype>(a)).rawPath < listing.items.at(static_cast<qsizetype>(b)).rawPath;
    });
    QList<Item> sorted;
    sorted.reserve(listing.items.size());
    for (const size_t index : order) {
        sorted.append(std::move(listing.items[static_cast<qsizetype>(index)]));
    }
    listing.items = std::move(sorted);
    return listing;
}

QList<Item> itemsOnly(const QString& source, const QStringList& endings) {
    return items(source, endings).items;
}

CopySummary copy(const QString& source, const QString& destination, const QStringList& endings,
                 const QString& ledgerPath, const ProgressCallback& progress, const StopProbe& shouldStop,
                 const Clock& now) {
    const auto clock = [&now] { return now ? now() : QDateTime::currentDateTimeUtc(); };
    const QString destinationPath = standardized(destination);
    const QByteArray destinationBytes = QFile::encodeName(destinationPath);
    const QByteArray sourceBytes = QFile::encodeName(source);

    CopySummary summary;
    summary.date = clock();
    summary.destination = destinationPath;
    summary.ending = CopySummary::Ending::finished;

    if (!FS::isFolder(sourceBytes)) {
        summary.ending = CopySummary::Ending::sourceGone;
        return summary;
    }
    if (insideDrive(sourceBytes, destinationBytes)) {
        summary.ending = CopySummary::Ending::insideDrive;
        return summary;
    }
    if (!FS::canList(sourceBytes)) {
        summary.ending = CopySummary::Ending::unreadable;
        return summary;
    }
    if (!FS::makeFolders(destinationBytes)) {
        summary.ending = CopySummary::Ending::noFolder;
        return summary;
    }

    QSet<QString> ledger = CopyLedger::load(ledgerPath);
    Listing listing = items(source, endings);
    summary.failed = listing.unreadable;

    QList<Item> fresh;
    std::uint64_t bytesTotal = 0;
    for (Item& item : listing.items) {
        if (!ledger.contains(item.key)) {
            bytesTotal += item.size;
            fresh.append(std::move(item));
        }
    }
    summary.copiedBefore = listing.items.size() - fresh.size();
    const auto count = static_cast<std::int64_t>(fresh.size());
    const auto report = [&](std::int64_t files, std::uint64_t bytes, std::optional<QString> current) {
        if (progress) {
            progress(CopyProgress{files, count, bytes, bytesTotal, std::move(current)});
        }
    };
    report(0, 0, std::nullopt);

    if (const std::optional<std::uint64_t> room = FS::availableBytes(destinationBytes); room && *room < bytesTotal) {
        summary.ending = CopySummary::Ending::noRoom;
        return summary;
    }

    LedgerWriter writer(destinationBytes, ledgerPath);

    std::int64_t handled = 0;
    std::uint64_t bytesHandled = 0;
    int sinceSave = 0;
    // Reading a card is mostly waiting for it; the kernel reads the next few files while this one
    // is written out.
    qsizetype prefetched = 0;
    std::uint64_t bytesPrefetched = 0;
    for (const Item& item : std::as_const(fresh)) {
        while (prefetched < fresh.size() && prefetched <= handled + prefetchFiles &&
               bytesPrefetched <= bytesHandled + prefetchBytes) {
            FS::prefetch(sourceBytes + '/' + fresh.at(prefetched).rawPath);
            bytesPrefetched += fresh.at(prefetched).size;
            ++prefetched;
        }
        if (shouldStop && shouldStop()) {
            summary.ending = CopySummary::Ending::stopped;
            break;
        }
        report(handled, bytesHandled, lastComponent(item.relativePath));
        const Outcome outcome = copyItem(sourceBytes + '/' + item.rawPath, destinationBytes + '/' + item.rawPath, item);
        if (outcome == Outcome::failed) {
            summary.failed.append(item.relativePath);
        } else {
            if (outcome == Outcome::copied) {
                ++summary.copied;
                summary.bytes += item.size;
            } else {
                ++summary.alreadyThere;
            }
            ledger.insert(item.key);
            if (++sinceSave == ledgerSaveInterval) {
                writer.saveInBackground(ledger);
                sinceSave = 0;
            }
        }
        ++handled;
        bytesHandled += item.size;
    }
    report(handled, bytesHandled, std::nullopt);
    writer.saveNow(ledger, summary.copied + summary.alreadyThere > 0);
    summary.date = clock();
    return summary;
}

} // namespace NewFileCopier
