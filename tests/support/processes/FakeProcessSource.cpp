#include "tests/support/processes/FakeProcessSource.h"

void FakeProcessSource::add(std::int32_t pid, Process process) {
    if (process.basics) {
        process.basics->pid = pid;
    }
    if (!m_processes.contains(pid)) {
        m_order.append(pid);
    }
    m_processes.insert(pid, std::move(process));
}

void FakeProcessSource::addSimple(std::int32_t pid, const QString& name, const QString& executable,
                                  QList<VnodeRef> openFiles, std::uint32_t uid) {
    Process process;
    process.basics = ProcessBasics{pid, name, executable, uid, 1, 1000u + static_cast<std::uint64_t>(pid)};
    process.openFiles = std::move(openFiles);
    add(pid, std::move(process));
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
    ++m_mappedAsked;
    const auto found = m_processes.constFind(pid);
    return found == m_processes.constEnd() ? std::nullopt : found->mappedFiles;
}
