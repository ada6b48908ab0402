/*
 * Builds the scanner's combined questions out of the basic ones that a source has to implement,
 * filtering with VnodeTest::passes after the full read. The calls go through virtual methods, so a
 * source that overrides one narrower question also changes what filesPassing gathers. A refusal
 * stays none all the way up, while a list emptied by the filter stays a real answer.
 */
#include "DockhavenKit/Holders/ProcessSource.h"

std::optional<QList<VnodeRef>> ProcessSource::openFilesPassing(std::int32_t pid, const VnodeTest& test) const {
    std::optional<QList<VnodeRef>> files = openFiles(pid);
    if (files) {
        files->removeIf([&test](const VnodeRef& ref) { return !test.passes(ref); });
    }
    return files;
}

std::optional<VnodeRef> ProcessSource::currentFolderPassing(std::int32_t pid, const VnodeTest& test) const {
    std::optional<VnodeRef> folder = currentFolder(pid);
    // A folder that fails the test and a folder that could not be read give the same none.
    if (folder && !test.passes(*folder)) {
        return std::nullopt;
    }
    return folder;
}

std::optional<QString> ProcessSource::executablePath(std::int32_t pid) const {
    const std::optional<ProcessBasics> found = basics(pid);
    return found ? found->executablePath : std::nullopt;
}

std::optional<QString> ProcessSource::processName(std::int32_t pid) const {
    const std::optional<ProcessBasics> found = basics(pid);
    return found ? std::optional<QString>(found->name) : std::nullopt;
}

std::optional<ProcessSource::Files> ProcessSource::filesPassing(std::int32_t pid, const VnodeTest& test) const {
    std::optional<QList<VnodeRef>> files = openFilesPassing(pid, test);
    if (!files) {
        return std::nullopt;
    }
    return Files{std::move(*files), currentFolderPassing(pid, test), executablePath(pid)};
}

// None is the answer for "unsure", which suits a source that knows nothing of mounts.
std::optional<QByteArray> ProcessSource::pathsInsideLieOn(const QStringList&, const std::set<std::uint32_t>&) const {
    return std::nullopt;
}
