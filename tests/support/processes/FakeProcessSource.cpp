/*
 * Answers process queries from an in-memory table filled through add(); an unknown pid and a field
 * left unset both come back as none. Order is kept in a separate list because QHash has no stable
 * one.
 */
#include "tests/support/processes/FakeProcessSource.h"

void FakeProcessSource::add(std::int32_t pid, const Process& process) {
    // Replacing a known pid keeps its first place, so no pid is listed twice.
    if (!m_processes.contains(pid)) {
        m_order.append(pid);
    }
    Process& stored = m_processes[pid];
    stored = process;
    // The key replaces whatever pid the basics carried.
    if (stored.basics) {
        stored.basics->pid = pid;
    }
}

void FakeProcessSource::addSimple(std::int32_t pid, const QString& name, const QString& executable,
                                  QList<VnodeRef> openFiles, std::uint32_t uid) {
    Process process;
    // The last value differs by pid: 42 gives 1042.
    process.basics = ProcessBasics{pid, name, executable, uid, 1, 1000u + static_cast<std::uint64_t>(pid)};
    process.openFiles = std::move(openFiles);
    add(pid, process);
}

std::optional<ProcessBasics> FakeProcessSource::basics(std::int32_t pid) const {
    const auto found = m_processes.constFind(pid);
    return found == m_processes.constEnd() ? std::nullopt : found->basics;
}

std::optional<QList<VnodeRef>> FakeProcessSource::openFiles(std::int32_t pid) const {
    const auto found = m_processes.constFind(pid);
    return found == m_processes.constEnd() ? std::nullopt : found->openFiles;
}

std::optional<VnodeRef> FakeProcessSource::currentFolder(std::int32_t pid) const {
    const auto found = m_processes.constFind(pid);
    return found == m_processes.constEnd() ? std::nullopt : found->currentFolder;
}

std::optional<QList<VnodeRef>> FakeProcessSource::mappedFiles(std::int32_t pid) const {
    // Counted before the lookup, so unknown pids count too.
    ++m_mappedAsked;
    const auto found = m_processes.constFind(pid);
    return found == m_processes.constEnd() ? std::nullopt : found->mappedFiles;
}
