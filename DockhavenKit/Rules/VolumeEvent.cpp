/*
 * Renders volume events and their cases as short text for logs.
 */
#include "DockhavenKit/Rules/VolumeEvent.h"

QString toString(VolumeEvent::Case eventCase) {
    switch (eventCase) {
    case VolumeEvent::Case::mounted: return QStringLiteral("mounted");
    case VolumeEvent::Case::unmounted: return QStringLiteral("unmounted");
    }
    return {};
}

QString VolumeEvent::describe() const {
    if (const auto* mounted = std::get_if<Mounted>(&value)) {
        // The three-argument arg fills all places in one pass, so a volume name that itself holds
        // "%3" is not substituted again.
        return QStringLiteral("mounted(%1, %2, %3)").arg(mounted->volume.id, mounted->volume.name, mounted->volume.mountPath);
    }
    return QStringLiteral("unmounted(%1)").arg(std::get<Unmounted>(value).id);
}
