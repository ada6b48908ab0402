/*
 * Turns the processes a source lists into sorted holders. The scan forms differ in their tests:
 * each wraps them in a Walk, and walk() puts those questions to one process after another,
 * collects the holds, merges and limits them, and hands them to makeHolder(). Basics are read only
 * for a process that may hold something. A process whose files cannot be read is counted as hidden
 * and otherwise left out. The functions in a Walk refer to locals and arguments of the scan form,
 * so they must not be kept after walk() returns.
 */
#include "DockhavenKit/Holders/HolderScanner.h"

#include "DockhavenKit/Holders/HelperCatalog.h"
#include "DockhavenKit/Volumes/Drive.h"
#include "Platform/Processes/AppBundleRule.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {

// a - b without overflow, clamped to the 64-bit range.
std::int64_t saturatingSubtract(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    // Overflow can only go one way for each sign of b: subtracting a positive number falls below
    // the minimum, subtracting a negative one rises above the maximum.
    if (__builtin_sub_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return result;
}

} // namespace

HolderScanner::HolderScanner(std::shared_ptr<const ProcessSource> source, std::int32_t ownPID, AppLookup appLookup)
    : m_source(std::move(source)), m_ownPID(ownPID), m_appLookup(std::move(appLookup)) {}

// The questions one walk asks of each process: its open files and current folder that pass the
// file test and its executable path (asked together), the file test itself for mapped files, and
// the executable test.
struct HolderScanner::Walk {
    std::function<std::optional<ProcessSource::Files>(std::int32_t)> files;
    FileTest fileTest;
    ExecutableTest executableTest;
};

ScanResult HolderScanner::scan(const std::set<std::uint32_t>& devices, const QStringList& roots, bool deep,
                               const ScanLimit& limit) const {
    const VnodeTest test{[&roots](const QString& path) { return isInside(path, roots); },
                         [&devices](std::uint32_t device, std::uint64_t) {
                             // Device 0 never matches, even when the set contains it.
                             return device != 0 && devices.count(device) != 0;
                         },
                         m_source->pathsInsideLieOn(roots, devices)};
    return walk(Walk{[this, &test](std::int32_t pid) { return m_source->filesPassing(pid, test); },
                     [&test](const VnodeRef& ref) { return test.passes(ref); },
                     [&roots](const QString& path) { return isInside(path, roots); }},
                deep, limit);
}

ScanResult HolderScanner::scan(const QList<LookupTarget>& targets, bool deep, const ScanLimit& limit) const {
    const VnodeTest test{[&targets](const QString& path) { return LookupTarget::coversAny(path, targets); },
                         [&targets](std::uint32_t device, std::uint64_t inode) {
                             // Device and inode are compared together because an inode number is
                             // unique only within one file system. This finds a file held under
                             // another name, such as a second hard link. A target with inode 0 can
                             // match by path only.
                             for (const LookupTarget& target : targets) {
                                 if (target.inode != 0 && target.inode == inode && target.device == device) {
                                     return true;
                                 }
                             }
                             return false;
                         },
                         // A file inside a looked-up folder matches by its path alone.
                         std::nullopt};
    return walk(Walk{[this, &test](std::int32_t pid) { return m_source->filesPassing(pid, test); },
                     [&test](const VnodeRef& ref) { return test.passes(ref); },
                     [&targets](const QString& path) { return LookupTarget::coversAny(path, targets); }},
                deep, limit);
}

ScanResult HolderScanner::scan(const FileTest& fileTest, const ExecutableTest& executableTest, bool deep,
                               const ScanLimit& limit) const {
    // This form reads the full list of open files and filters it here, where the other two let the
    // source filter. Without a file list the process is hidden, whatever its folder or executable
    // would have shown; a folder that is missing or fails the test just stays empty.
    return walk(Walk{[this, &fileTest](std::int32_t pid) -> std::optional<ProcessSource::Files> {
                         std::optional<QList<VnodeRef>> files = m_source->openFiles(pid);
                         if (!files) {
                             return std::nullopt;
                         }
                         files->removeIf([&fileTest](const VnodeRef& ref) { return !fileTest(ref); });
                         std::optional<VnodeRef> folder = m_source->currentFolder(pid);
                         if (folder && !fileTest(*folder)) {
                             folder.reset();
                         }
                         return ProcessSource::Files{std::move(*files), folder, m_source->executablePath(pid)};
                     },
                     fileTest, executableTest},
                deep, limit);
}

ScanResult HolderScanner::walk(const Walk& questions, bool deep, const ScanLimit& limit) const {
    const auto start = std::chrono::steady_clock::now();
    ScanResult result;
    result.deep = deep;
    std::int64_t kept = 0;

    for (const std::int32_t pid : m_source->allPIDs()) {
        // The program itself is counted neither as checked nor as hidden.
        if (pid == m_ownPID) {
            continue;
        }
        const std::optional<ProcessSource::Files> files = questions.files(pid);
        if (!files) {
            ++result.hidden;
            continue;
        }
        ++result.checked;

        QList<Hold> holds;
        for (const VnodeRef& ref : files->openFiles) {
            holds.append(Hold{HoldKind::openFile, ref.path, ref.writing});
        }
        if (files->currentFolder) {
            holds.append(Hold{HoldKind::currentFolder, files->currentFolder->path, false});
        }
        // Basics cost several reads, so a process that can hold nothing is ruled out by its
        // executable path alone; the runningFrom hold itself is decided on the basics.
        const bool mayRunFrom = files->executablePath && questions.executableTest(*files->executablePath);
        QList<VnodeRef> mapped;
        if (deep) {
            // Unreadable mappings leave the list empty; the process still counts as checked and
            // keeps its other holds.
            if (std::optional<QList<VnodeRef>> regions = m_source->mappedFiles(pid)) {
                mapped = std::move(*regions);
                mapped.removeIf([&questions](const VnodeRef& ref) { return !questions.fileTest(ref); });
            }
        }
        if (holds.isEmpty() && !mayRunFrom && mapped.isEmpty()) {
            continue;
        }
        const std::optional<ProcessBasics> basics = m_source->basics(pid);
        // Without readable basics there is no runningFrom hold, even if the earlier path test
        // passed. A process with nothing else to show is then dropped by the empty check further
        // down.
        if (basics && basics->executablePath && questions.executableTest(*basics->executablePath)) {
            holds.append(Hold{HoldKind::runningFrom, *basics->executablePath, false});
        }
        if (!mapped.isEmpty()) {
            // A path already held in another way is not listed again as mapped, so a running
            // program's own file appears as runningFrom only. The set is not extended in the loop:
            // repeated mappings of one file are folded by mergeHolds().
            QSet<QString> seen;
            for (const Hold& hold : holds) {
                seen.insert(hold.path);
            }
            for (const VnodeRef& ref : mapped) {
                if (!seen.contains(ref.path)) {
                    holds.append(Hold{HoldKind::mappedFile, ref.path, false});
                }
            }
        }
        if (holds.isEmpty()) {
            continue;
        }

        // Merging comes before the limit so that duplicates do not use up the allowance.
        QList<Hold> merged = mergeHolds(holds);
        // Each holder keeps at least one hold, so a reached limit shortens lists but never hides a
        // process. With total 10 and perProcess 4, a process met at kept 8 may keep 2, and one met
        // at kept 10 or 11 still keeps 1. That is why kept can pass the total and the difference
        // can be negative.
        const std::int64_t allowed =
            std::max<std::int64_t>(1, std::min(saturatingSubtract(limit.total, kept), limit.perProcess));
        if (static_cast<std::int64_t>(merged.size()) > allowed) {
            // Writing holds move to the front so that the cut drops the others first; within both
            // groups the order stays. Of five holds where only the third writes, an allowance of 2
            // keeps the third and the first. Lists that fit are not reordered.
            std::stable_partition(merged.begin(), merged.end(), [](const Hold& hold) { return hold.writing; });
            merged.resize(static_cast<qsizetype>(allowed));
            result.truncated = true;
        }
        kept += merged.size();
        result.holders.append(makeHolder(pid, basics, merged, false));
    }

    sortHolders(result.holders);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

ScanResult HolderScanner::scanDrive(const Drive& drive, bool deep) const {
    return scan(drive.devices(), drive.mountPaths(), deep, ScanLimit::unlimited);
}

ScanResult HolderScanner::scanDrive(const std::set<std::uint32_t>& devices, const QStringList& roots,
                                    bool deep) const {
    return scan(devices, roots, deep, ScanLimit::unlimited);
}

bool HolderScanner::isInside(const QString& path, const QStringList& roots) {
    for (const QString& root : roots) {
        // Dropping the slash turns the root "/" into an empty base, which the test below then
        // finds at the start of every absolute path.
        const QStringView base = root.endsWith(QLatin1Char('/')) ? QStringView(root).chopped(1) : QStringView(root);
        // The character after the base must be a slash, so "/Volumes/Foo" contains
        // "/Volumes/Foo/a" but not "/Volumes/FooBar".
        if (path.size() == base.size() ? path == base
                                       : path.size() > base.size() && path.startsWith(base)
                                             && path.at(base.size()) == QLatin1Char('/')) {
            return true;
        }
    }
    return false;
}

std::optional<Holder> HolderScanner::namedHolder(std::int32_t pid) const {
    if (pid < 0) {
        return std::nullopt;
    }
    const std::optional<ProcessBasics> basics = m_source->basics(pid);
    if (!basics) {
        return std::nullopt;
    }
    // The holder has no holds: the system gave only the process, not what it keeps open.
    return makeHolder(pid, basics, {}, true);
}

Holder HolderScanner::makeHolder(std::int32_t pid, const std::optional<ProcessBasics>& basics,
                                 const QList<Hold>& holds, bool namedByMacOS) const {
    // An unset lookup is allowed and leaves the holder without an app.
    std::optional<AppIdentity> app = m_appLookup ? m_appLookup(pid) : std::nullopt;
    const QString processName = basics ? basics->name : QStringLiteral("PID %1").arg(pid);
    const std::optional<QString> executablePath = basics ? basics->executablePath : std::nullopt;

    Holder holder;
    holder.pid = pid;
    // An app the lookup knows but cannot name is shown under its process name.
    holder.name = app && !app->name.isEmpty() ? app->name : processName;
    holder.executablePath = executablePath;
    holder.appBundlePath = executablePath ? Platform::appBundlePath(*executablePath) : std::nullopt;
    holder.uid = basics ? basics->uid : 0;
    // The kind is judged by the process name, not the app name shown to the user. This line and
    // the name above read app, so both must stay before the move below.
    holder.kind = HelperCatalog::kind(processName, executablePath, app && app->isRegular, pid);
    holder.app = std::move(app);
    holder.holds = holds;
    holder.namedByMacOS = namedByMacOS;
    holder.startTime = basics ? basics->startTime : 0;
    return holder;
}

// Keeps the order of first appearance. An open file listed as reading and later as writing becomes
// one writing hold at the first position; the same path under another kind stays separate.
QList<Hold> HolderScanner::mergeHolds(const QList<Hold>& holds) {
    QList<Hold> merged;
    merged.reserve(holds.size());
    // Index of the kept hold per kind and path; a process may hold thousands of files.
    QHash<std::pair<int, QString>, qsizetype> index;
    for (const Hold& hold : holds) {
        const auto key = std::make_pair(static_cast<int>(hold.kind), hold.path);
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            index.insert(key, merged.size());
            merged.append(hold);
        } else if (hold.writing) {
            merged[found.value()].writing = true;
        }
    }
    return merged;
}

// Lower ranks are listed first: apps, then shells and command-line tools, then finder and
// cloudSync, then the background services. A new kind lands in the last group unless it is given a
// case here.
int HolderScanner::rank(HelperKind kind) {
    switch (kind) {
    case HelperKind::app: return 0;
    case HelperKind::shell:
    case HelperKind::commandLine: return 1;
    case HelperKind::finder:
    case HelperKind::cloudSync: return 2;
    default: return 3;
    }
}

void HolderScanner::sortHolders(QList<Holder>& holders) {
    if (holders.size() < 2) {
        return;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Holders that tie on rank and name keep the order in which the source listed their processes.
    std::stable_sort(holders.begin(), holders.end(), [&collator](const Holder& a, const Holder& b) {
        const int rankA = rank(a.kind);
        const int rankB = rank(b.kind);
        if (rankA != rankB) {
            return rankA < rankB;
        }
        return collator.compare(a.name, b.name) < 0;
    });
}
