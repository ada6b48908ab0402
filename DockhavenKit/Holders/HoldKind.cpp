/*
 * Converts hold kinds to text and back; the way back compares against the forward switch's own
 * names, so the two cannot disagree.
 */
#include "DockhavenKit/Holders/HoldKind.h"

QString toString(HoldKind kind) {
    switch (kind) {
    case HoldKind::openFile: return QStringLiteral("openFile");
    case HoldKind::currentFolder: return QStringLiteral("currentFolder");
    case HoldKind::runningFrom: return QStringLiteral("runningFrom");
    case HoldKind::mappedFile: return QStringLiteral("mappedFile");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<HoldKind> holdKindFromString(const QString& text) {
    for (const HoldKind kind : allHoldKinds) {
        if (toString(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}
