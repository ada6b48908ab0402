/*
 * Decides from a holder's ids, names, kind and executable path whether it is the system's own, and
 * derives the offered actions from that. The checks run in a fixed order, and the first that
 * applies settles the answer.
 */
#include "DockhavenKit/Holders/HolderPolicy.h"

#include "DockhavenKit/Holders/ProcfsSource.h"

#include <QSet>

namespace {

// Entries must be lower case, because names are lowered before the lookup.
const QSet<QString>& systemNames() {
    static const QSet<QString> names = {
        QStringLiteral("finder"),        QStringLiteral("dock"),
        QStringLiteral("systemuiserver"), QStringLiteral("windowserver"),
        QStringLiteral("loginwindow"),   QStringLiteral("controlcenter"),
        QStringLiteral("notificationcenter"), QStringLiteral("launchd"),
        QStringLiteral("kernel_task"),   QStringLiteral("spotlight"),
        QStringLiteral("dockhaven"),     QStringLiteral("coreservicesuiagent"),
        QStringLiteral("universalcontrol"), QStringLiteral("talagent"),
    };
    return names;
}

constexpr const char* systemPrefixes[] = {
    "/System/Library/", "/usr/libexec/", "/usr/sbin/", "/sbin/", "/Library/Apple/", "/System/iOSSupport/",
    "/System/Cryptexes/",
};

bool isSystemKind(HelperKind kind) {
    return kind == HelperKind::finder || isMacOSService(kind);
}

} // namespace

namespace HolderPolicy {

bool isMacOSOwn(const Holder& holder, std::uint32_t currentUID) {
    // A holder without readable basics has uid 0, so it counts as the system's unless currentUID
    // is 0 as well.
    if (holder.pid < 2 || holder.uid != currentUID) {
        return true;
    }
    if (systemNames().contains(holder.name.toLower())) {
        return true;
    }
    // The holder's name may be the app's name, so the executable's own name is tested too.
    if (holder.executablePath
        && systemNames().contains(ProcfsSource::displayName(*holder.executablePath).toLower())) {
        return true;
    }
    if (isSystemKind(holder.kind)) {
        return true;
    }
    // A regular app is exempt from the path test below, even under /System/Library/. Without an
    // executable path there is nothing to compare.
    if ((holder.app && holder.app->isRegular) || !holder.executablePath) {
        return false;
    }
    for (const char* prefix : systemPrefixes) {
        if (holder.executablePath->startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

QList<HolderAction> actions(const Holder& holder, std::uint32_t currentUID) {
    // Must come before isMacOSOwn(), which is true for this kind and would drop showApp.
    if (holder.kind == HelperKind::finder) {
        return {HolderAction::showApp, HolderAction::waitAndRetry};
    }
    if (isMacOSOwn(holder, currentUID)) {
        return {HolderAction::waitAndRetry};
    }
    if (holder.app && holder.app->isRegular) {
        return {HolderAction::quitApp, HolderAction::showApp};
    }
    switch (holder.kind) {
    case HelperKind::cloudSync:
    case HelperKind::shell:
    case HelperKind::commandLine: return {HolderAction::endProcess, HolderAction::waitAndRetry};
    // Also reached by kind app when its app is missing or not regular: it may only be waited for.
    default: return {HolderAction::waitAndRetry};
    }
}

} // namespace HolderPolicy
