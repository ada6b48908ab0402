/*
 * Works out whether this process may use the network by reading the Flatpak metadata file line by
 * line and passing the findings to one small rule.
 */
#include "MoreAppsKit/List/MoreAppsNetwork.h"

#include <QFile>
#include <QFileInfo>

namespace MoreAppsNetwork {

bool isAllowedBy(std::optional<bool> sandboxed, bool networkGranted) {
    if (!sandboxed) return false;
    return !*sandboxed || networkGranted;
}

bool isAllowedByFlatpakInfo(const QString& path) {
    if (!QFileInfo::exists(path)) return isAllowedBy(false, false);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return isAllowedBy(std::nullopt, false);
    bool inContext = false;
    bool network = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            // Each group header switches the flag, so a shared line in a later group is ignored.
            inContext = line == "[Context]";
            continue;
        }
        if (!inContext || !line.startsWith("shared")) continue;
        const qsizetype equals = line.indexOf('=');
        // The prefix test also lets longer keys through. With the name trimmed, "shared =
        // network;" counts and "sharedx=network" does not.
        if (equals < 0 || line.left(equals).trimmed() != "shared") continue;
        // A later shared line replaces the result of an earlier one.
        network = false;
        for (const QByteArray& item : line.mid(equals + 1).split(';')) {
            if (item.trimmed() == "network") network = true;
        }
    }
    return isAllowedBy(true, network);
}

bool isAllowed() {
    static const bool allowed = isAllowedByFlatpakInfo(QStringLiteral("/.flatpak-info"));
    return allowed;
}

} // namespace MoreAppsNetwork
