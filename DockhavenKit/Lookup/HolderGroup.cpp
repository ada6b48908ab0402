/*
 * Derives the group's combined facts from its member holders: merged holds, process ids, the
 * holder that speaks for the group, and JSON. Each call computes its answer anew from the public
 * fields, so a change to holders shows at once.
 */
#include "DockhavenKit/Lookup/HolderGroup.h"

#include "DockhavenKit/Holders/HolderScanner.h"

#include <QJsonArray>

#include <algorithm>

QList<Hold> HolderGroup::holds() const {
    QList<Hold> all;
    for (const Holder& holder : holders) {
        all.append(holder.holds);
    }
    QList<Hold> merged = HolderScanner::mergeHolds(all);
    // The stable partition moves writing holds to the front without disturbing the order
    // mergeHolds gave within either half.
    std::stable_partition(merged.begin(), merged.end(), [](const Hold& hold) { return hold.writing; });
    return merged;
}

bool HolderGroup::isWriting() const {
    return std::any_of(holders.begin(), holders.end(), [](const Holder& holder) { return holder.isWriting(); });
}

QList<std::int32_t> HolderGroup::pids() const {
    QList<std::int32_t> list;
    list.reserve(holders.size());
    for (const Holder& holder : holders) {
        list.append(holder.pid);
    }
    return list;
}

std::optional<Holder> HolderGroup::leadHolder() const {
    for (const Holder& holder : holders) {
        if (holder.app && holder.app->isRegular) {
            return holder;
        }
    }
    if (holders.isEmpty()) {
        return std::nullopt;
    }
    // Without a regular app, scan order decides, so reordering holders can change the lead.
    return holders.first();
}

QJsonObject HolderGroup::toJson() const {
    QJsonArray members;
    for (const Holder& holder : holders) {
        members.append(holder.toJson());
    }
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("kind"), toString(kind)},
                       {QStringLiteral("holders"), members}};
    // The key is left out for a group without an app folder, rather than written as null.
    if (appBundlePath) {
        object.insert(QStringLiteral("appBundlePath"), *appBundlePath);
    }
    return object;
}
