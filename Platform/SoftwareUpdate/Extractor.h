#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace SoftwareUpdate::Extractor {

struct Limits {
    std::int64_t maxEntries = 10000;
    std::int64_t maxBytes = std::int64_t(1) << 30;
};

// Extracts a tar (plain, gzip, xz, zstd or bzip2) or zip archive into `destination`, an empty
// folder. Only folders, regular files and symbolic links are taken; an entry with an absolute
// name, a ".." component, a hard link, a device or a link that could lead out of its own
// folder (absolute, or with a ".." component) refuses the whole archive, and nothing is
// written through a link. Permissions keep at most rwxr-xr-x. `progress` receives the share of
// the archive read, from 0 to 1, on the calling thread, and stops the extraction by answering
// false. Returns the reason on failure; the
// caller removes what was written.
std::optional<QString> extract(const QString& archivePath, const QString& destination, const Limits& limits,
                               const std::function<bool(double)>& progress);

} // namespace SoftwareUpdate::Extractor
