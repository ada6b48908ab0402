#pragma once

#include "DockhavenKit/Holders/AppIdentity.h"
#include "DockhavenKit/Holders/Hold.h"
#include "DockhavenKit/Holders/Holder.h"
#include "DockhavenKit/Holders/LookupTarget.h"
#include "DockhavenKit/Holders/ProcessBasics.h"
#include "DockhavenKit/Holders/ProcessSource.h"
#include "DockhavenKit/Holders/ScanLimit.h"
#include "DockhavenKit/Holders/ScanResult.h"
#include "DockhavenKit/Holders/VnodeRef.h"
#include "DockhavenKit/Holders/VnodeTest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

struct Drive;

// Walks every process the source lists and turns each one that holds something on a drive (or
// on looked-up targets) into a Holder. Stateless between calls and cheap to copy; every scan
// runs synchronously on the caller's thread, and several may run at once.
class HolderScanner {
public:
    using FileTest = std::function<bool(const VnodeRef&)>;
    using ExecutableTest = std::function<bool(const QString&)>;

    HolderScanner(std::shared_ptr<const ProcessSource> source, std::int32_t ownPID, AppLookup appLookup);

    // Drive form: a reference passes when its device (not 0) is one of the devices or its path
    // lies inside one of the roots; the executable by path only.
    ScanResult scan(const std::set<std::uint32_t>& devices, const QStringList& roots, bool deep,
                    const ScanLimit& limit) const;
    // Lookup form: LookupTarget::matchesAny for files, LookupTarget::coversAny for the executable.
    ScanResult scan(const QList<LookupTarget>& targets, bool deep, const ScanLimit& limit) const;
    // The walk with the tests given.
    ScanResult scan(const FileTest& fileTest, const ExecutableTest& executableTest, bool deep,
                    const ScanLimit& limit) const;

    // The drive form without limits.
    ScanResult scanDrive(const Drive& drive, bool deep) const;
    ScanResult scanDrive(const std::set<std::uint32_t>& devices, const QStringList& roots, bool deep) const;

    // The path equals a root or lies below it; one trailing "/" of a root is ignored. Exact.
    static bool isInside(const QString& path, const QStringList& roots);

    // The holder for a process the system named as refusing an unmount; none for a negative id
    // or unreadable basics.
    std::optional<Holder> namedHolder(std::int32_t pid) const;
    Holder makeHolder(std::int32_t pid, const std::optional<ProcessBasics>& basics, const QList<Hold>& holds,
                      bool namedByMacOS) const;

    // Folds holds of equal kind and path into the first, writing when either was.
    static QList<Hold> mergeHolds(const QList<Hold>& holds);
    // Stable: by kind rank, then name (localized, case-insensitive).
    static void sortHolders(QList<Holder>& holders);
    static int rank(HelperKind kind);

    const ProcessSource& source() const { return *m_source; }
    std::int32_t ownPID() const { return m_ownPID; }

private:
    struct Walk;
    ScanResult walk(const Walk& questions, bool deep, const ScanLimit& limit) const;

    std::shared_ptr<const ProcessSource> m_source;
    std::int32_t m_ownPID;
    AppLookup m_appLookup;
};
