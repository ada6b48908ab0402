#include "Platform/Processes/AppBundleRule.h"

#include <QLatin1StringView>

namespace Platform {

namespace {

// Folders whose programs belong to many packages: a program directly inside one has no app
// folder of its own.
constexpr const char* sharedFolders[] = {
    "/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/local/bin", "/usr/local/sbin", "/usr/libexec", "/usr/lib",
};

} // namespace

std::optional<QString> appBundlePath(const QString& executablePath) {
    if (!executablePath.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || slash == executablePath.size() - 1) {
        return std::nullopt; // directly in "/", or no file name
    }
    const QString folder = executablePath.left(slash);
    for (const char* shared : sharedFolders) {
        if (folder == QLatin1String(shared)) {
            return std::nullopt;
        }
    }
    return folder;
}

} // namespace Platform
