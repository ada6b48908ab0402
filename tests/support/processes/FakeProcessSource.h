#pragma once

#include "DockhavenKit/Holders/ProcessSource.h"

#include <QHash>
#include <QList>

#include <optional>

// A process source for tests: a table of processes, each answer given or refused (none).
// Processes are listed in the order they were added.
class FakeProcessSource final : public ProcessSource {
public:
    struct Process {
        std::optional<ProcessBasics> basics;
        std::optional<QList<VnodeRef>> openFiles = QList<VnodeRef>{};
        std::optional<VnodeRef> currentFolder;
        std::optional<QList<VnodeRef>> mappedFiles = QList<VnodeRef>{};
    };

    // Adds or replaces a process. Its basics get the pid when they have none of their own.
    // Taken by reference and copied here: a by-value copy inlined into each test draws GCC 12's
    // false -Wmaybe-uninitialized on the nested optionals in optimised builds.
    void add(std::int32_t pid, const Process& process);
    // A process of the current user running `executable`, with the files open.
    void addSimple(std::int32_t pid, const QString& name, const QString& executable, QList<VnodeRef> openFiles,
                   std::uint32_t uid = 501);

    QList<std::int32_t> allPIDs() const override { return m_order; }
    std::optional<ProcessBasics> basics(std::int32_t pid) const override;
    std::optional<QList<VnodeRef>> openFiles(std::int32_t pid) const override;
    std::optional<VnodeRef> currentFolder(std::int32_t pid) const override;
    std::optional<QList<VnodeRef>> mappedFiles(std::int32_t pid) const override;

    // How often mappedFiles was asked (a normal pass must never ask).
    int mappedFilesAsked() const { return m_mappedAsked; }

private:
    QList<std::int32_t> m_order;
    QHash<std::int32_t, Process> m_processes;
    mutable int m_mappedAsked = 0;
};
