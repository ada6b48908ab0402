// The mount table: libmount's reading of a mountinfo file, and the scan's own small reader.
#include "Platform/Processes/Procfs.h"
#include "Platform/Volumes/MountTable.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto points = Platform::Procfs::parseMountInfo(text);
    for (const auto& point : points) {
        // A mount point is a field of its line: never empty, never wider than its line.
        if (point.path.isEmpty() || point.path.size() > qsizetype(size)) {
            std::abort();
        }
    }

    const FuzzSupport::TemporaryFolder folder;
    const QString path = folder.write(QStringLiteral("mountinfo"), FuzzSupport::bytes(data, size));
    const auto entries = Platform::MountTable::readFile(QFile::encodeName(path));
    const auto visible = Platform::MountTable::withoutCovered(entries);
    if (visible.size() > entries.size()) {
        std::abort();
    }
    for (const auto& entry : visible) {
        Platform::MountTable::findByMountPoint(entries, entry.mountPoint);
        entry.isReadOnly();
        entry.hasOption("x-gvfs-hide");
        entry.mountPath();
    }
    return 0;
}
