/*
 * Turns the flat list of holders from a scan into sorted, named groups and decides what may be
 * done about each. Holders are gathered by app folder or process id, then each group gets its name
 * and kind from its members and path, and the kind's rank drives the sort. The decisions about
 * actions build on HolderPolicy's verdicts for single holders, combined over the whole group.
 * Nothing is kept between calls.
 */
#include "DockhavenKit/Lookup/GroupPolicy.h"

#include "DockhavenKit/Holders/HolderPolicy.h"
#include "DockhavenKit/Holders/HolderScanner.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace {

// The closing slash makes each prefix match whole folder names: "/bin/" covers "/bin/sh" but not
// "/binary/tool".
constexpr const char* systemPrefixes[] = {"/System/", "/usr/", "/sbin/", "/bin/", "/Library/Apple/"};

bool isOutsideSystemFolders(const std::optional<QString>& path) {
    // Without a path the answer is false, so a group without an app folder is neither named after
    // a bundle nor taken for an app on account of its place.
    if (!path) {
        return false;
    }
    return std::none_of(std::begin(systemPrefixes), std::end(systemPrefixes),
                        [&](const char* prefix) { return path->startsWith(QLatin1String(prefix)); });
}

bool isRegularApp(const Holder& holder) {
    return holder.app && holder.app->isRegular;
}

// The last path component without its extension: "/Applications/Foo.app" gives "Foo". A
// name that only starts with a dot has no extension, and neither has a Flatpak's folder, which is
// named by the app's ID ("…/flatpak/app/org.gnome.Maps").
QString bundleName(const QString& path) {
    qsizetype end = path.size();
    // Trailing slashes would leave an empty last component: "/Applications/Foo.app/" is cut to
    // "/Applications/Foo.app" first. The loop stops at one character, so "/" stays.
    while (end > 1 && path.at(end - 1) == QLatin1Char('/')) {
        --end;
    }
    const QString trimmed = path.left(end);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    const QString last = trimmed.mid(slash + 1);
    // Here the dots belong to the ID; cutting at the last one would turn "org.gnome.Maps" into
    // "org.gnome".
    if (trimmed.left(slash).endsWith(QLatin1String("/flatpak/app"))) {
        return last;
    }
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0, as in ".tool", or no dot at all (-1) keeps the whole name; "Foo.bar.app"
    // gives "Foo.bar".
    return dot > 0 ? last.left(dot) : last;
}

} // namespace

namespace GroupPolicy {

QList<HolderGroup> groups(const QList<Holder>& holders) {
    // QHash has no dependable iteration order, so this list remembers the order in which keys
    // first appear, which the stable sort keeps for groups equal in rank and name.
    QStringList keys;
    QHash<QString, QList<Holder>> members;
    for (const Holder& holder : holders) {
        const QString key = holder.appBundlePath ? *holder.appBundlePath : QStringLiteral("pid:%1").arg(holder.pid);
        auto found = members.find(key);
        if (found == members.end()) {
            keys.append(key);
            found = members.insert(key, {});
        }
        found->append(holder);
    }

    QList<HolderGroup> result;
    result.reserve(keys.size());
    for (const QString& key : keys) {
        HolderGroup group;
        group.id = key;
        if (!key.startsWith(QLatin1String("pid:"))) {
            group.appBundlePath = key;
        }
        group.holders = members.value(key);
        group.name = groupName(group.holders, group.appBundlePath);
        group.kind = groupKind(group.holders, group.appBundlePath);
        result.append(std::move(group));
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(result.begin(), result.end(), [&collator](const HolderGroup& a, const HolderGroup& b) {
        const int rankA = HolderScanner::rank(a.kind);
        const int rankB = HolderScanner::rank(b.kind);
        if (rankA != rankB) {
            return rankA < rankB;
        }
        return collator.compare(a.name, b.name) < 0;
    });
    return result;
}

QString groupName(const QList<Holder>& members, const std::optional<QString>& appBundlePath) {
    for (const Holder& holder : members) {
        if (isRegularApp(holder)) {
            return holder.app->name;
        }
    }
    if (isOutsideSystemFolders(appBundlePath)) {
        return bundleName(*appBundlePath);
    }
    return members.isEmpty() ? QString() : members.first().name;
}

// One member of kind app decides for the whole group; otherwise the first member that is more than
// a command-line tool does. With nothing but command-line members, or none, an app folder outside
// the system folders still makes it an app.
HelperKind groupKind(const QList<Holder>& members, const std::optional<QString>& appBundlePath) {
    if (std::any_of(members.begin(), members.end(), [](const Holder& h) { return h.kind == HelperKind::app; })) {
        return HelperKind::app;
    }
    for (const Holder& holder : members) {
        if (holder.kind != HelperKind::commandLine) {
            return holder.kind;
        }
    }
    return isOutsideSystemFolders(appBundlePath) ? HelperKind::app : HelperKind::commandLine;
}

// The checks run from the most specific to the most general and the first match wins, so their
// order is part of the policy.
QList<HolderAction> actions(const HolderGroup& group, std::uint32_t currentUID, bool isRunningApp) {
    const QList<Holder>& members = group.holders;
    const QList<HolderAction> quitAndShow = {HolderAction::quitApp, HolderAction::showApp};
    if (members.isEmpty()) {
        return isRunningApp ? quitAndShow : QList<HolderAction>{HolderAction::endProcess};
    }
    if (std::any_of(members.begin(), members.end(), [](const Holder& h) { return h.kind == HelperKind::finder; })) {
        return {HolderAction::showApp};
    }
    const auto own = [currentUID](const Holder& h) { return HolderPolicy::isMacOSOwn(h, currentUID); };
    // A regular app that is not the system's own makes the group quittable even if another member
    // is; this must come before the check below, which would return no actions.
    if (std::any_of(members.begin(), members.end(), [&](const Holder& h) { return isRegularApp(h) && !own(h); })) {
        return quitAndShow;
    }
    if (std::any_of(members.begin(), members.end(), own)) {
        return {};
    }
    if (isRunningApp) {
        return quitAndShow;
    }
    // Ending applies to every member of the group, so a single holder whose own policy lacks
    // endProcess withholds it from all of them.
    if (std::all_of(members.begin(), members.end(), [currentUID](const Holder& h) {
            return HolderPolicy::actions(h, currentUID).contains(HolderAction::endProcess);
        })) {
        return {HolderAction::endProcess};
    }
    return {};
}

bool isMacOSOwn(const HolderGroup& group, std::uint32_t currentUID) {
    if (group.kind == HelperKind::finder || group.holders.isEmpty()) {
        return false;
    }
    return std::any_of(group.holders.begin(), group.holders.end(),
                       [currentUID](const Holder& h) { return HolderPolicy::isMacOSOwn(h, currentUID); });
}

} // namespace GroupPolicy
