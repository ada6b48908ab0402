#include "Platform/Processes/AppBundleRule.h"

#include <QLatin1StringView>
#include <QStringList>

namespace Platform {

namespace {

// Folders whose programs belong to many packages: a program directly inside one has no app
// folder of its own.
constexpr const char* sharedFolders[] = {
    "/bin",         "/sbin",    "/usr/bin",   "/usr/sbin",        "/usr/local/bin", "/usr/local/sbin",
    "/usr/libexec", "/usr/lib", "/usr/games", "/usr/local/games",
};

// Folders that hold one install folder per package: the app's folder is the one just inside.
constexpr const char* installParents[] = {
    "/opt",         "/usr/lib",       "/usr/lib64", "/usr/lib32",
    "/usr/libexec", "/usr/local/lib", "/usr/share", "/usr/local/share",
};

QString joined(const QStringList& parts, qsizetype count) {
    return QLatin1Char('/') + parts.mid(0, count).join(QLatin1Char('/'));
}

// Debian's multiarch folder (x86_64-linux-gnu) stands in for /usr/lib itself.
bool isMultiarch(const QString& part) {
    return part.contains(QLatin1String("-linux-"));
}

// The install folder the executable lies in, when it lies below one: /opt/NAME, /usr/lib/NAME,
// and the like.
std::optional<QString> installFolder(const QStringList& parts) {
    // parts are the path's components; the last one is the executable.
    for (const char* parent : installParents) {
        const QStringList parentParts =
            QString::fromLatin1(parent).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        qsizetype depth = parentParts.size();
        if (parts.size() <= depth + 1 || parts.mid(0, depth) != parentParts) {
            continue;
        }
        if (parentParts.first() == QLatin1String("usr") && isMultiarch(parts.at(depth))) {
            ++depth;
        }
        if (parts.size() > depth + 1) {
            return joined(parts, depth + 1);
        }
    }
    return std::nullopt;
}

// A bundle the system's app formats unpack or mount: a Snap, a Flatpak or a mounted AppImage.
std::optional<QString> packagedBundle(const QStringList& parts) {
    if (parts.size() > 2 && parts.first() == QLatin1String("snap") && parts.at(1) != QLatin1String("bin")) {
        return joined(parts, 2);
    }
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (parts.at(i).startsWith(QLatin1String(".mount_"))) {
            return joined(parts, i + 1);
        }
        if (i + 3 < parts.size() && parts.at(i) == QLatin1String("flatpak") &&
            parts.at(i + 1) == QLatin1String("app")) {
            return joined(parts, i + 3);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> appBundlePath(const QString& executablePath) {
    if (!executablePath.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || slash == executablePath.size() - 1) {
        return std::nullopt; // directly in "/", or no file name
    }
    const QStringList parts = executablePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (const std::optional<QString> bundle = packagedBundle(parts)) {
        return bundle;
    }
    const QString folder = executablePath.left(slash);
    for (const char* shared : sharedFolders) {
        if (folder == QLatin1String(shared)) {
            return std::nullopt;
        }
    }
    if (parts.size() == 4 && parts.at(0) == QLatin1String("usr") && parts.at(1) == QLatin1String("lib") &&
        isMultiarch(parts.at(2))) {
        return std::nullopt; // directly in /usr/lib/x86_64-linux-gnu, which is /usr/lib again
    }
    if (const std::optional<QString> install = installFolder(parts)) {
        return install;
    }
    // Any other bin folder (~/bin, ~/.local/bin, /srv/tools/bin) is shared by what the user puts there.
    const QString parent = parts.at(parts.size() - 2);
    if (parent == QLatin1String("bin") || parent == QLatin1String("sbin")) {
        return std::nullopt;
    }
    return folder;
}

} // namespace Platform
