#pragma once

#include "DockhavenKit/Holders/AppIdentity.h"
#include "DockhavenKit/Holders/ProcessSource.h"

#include <QString>

#include <memory>

// The process source over the kernel's procfs. Reads metadata and file names only: it never
// opens a target file and never reads a process's command line or environment. Holds no state.
class ProcfsSource final : public ProcessSource {
public:
    QList<std::int32_t> allPIDs() const override;
    std::optional<ProcessBasics> basics(std::int32_t pid) const override;
    std::optional<QList<VnodeRef>> openFiles(std::int32_t pid) const override;
    std::optional<VnodeRef> currentFolder(std::int32_t pid) const override;
    std::optional<QList<VnodeRef>> mappedFiles(std::int32_t pid) const override;

    std::optional<QList<VnodeRef>> openFilesPassing(std::int32_t pid, const VnodeTest& test) const override;
    std::optional<VnodeRef> currentFolderPassing(std::int32_t pid, const VnodeTest& test) const override;
    // The executable path without the kernel's " (deleted)" mark; none when unreadable.
    std::optional<QString> executablePath(std::int32_t pid) const override;
    // From stat and the executable, without the status file basics also reads.
    std::optional<QString> processName(std::int32_t pid) const override;
    // Through one handle on the process's procfs folder, its mount namespace read once.
    std::optional<Files> filesPassing(std::int32_t pid, const VnodeTest& test) const override;
    // Names the processes by their mount namespace.
    std::optional<QByteArray> pathsInsideLieOn(const QStringList& roots,
                                               const std::set<std::uint32_t>& devices) const override;
    // The executable's display name: a bundle's name for its main executable, else the last
    // path piece; "" for a path without pieces.
    static QString displayName(const QString& executablePath);
};

// The app lookup used until windows are consulted: every process answers "not a regular app"
// under its process name, so the catalog and the command-line rules class it.
AppLookup processNameAppLookup(std::shared_ptr<const ProcessSource> source);
