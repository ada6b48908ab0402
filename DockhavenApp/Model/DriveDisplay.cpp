/*
 * Turns display cases into text and back. Parsing compares the text with toString of each entry in
 * allDriveDisplayCases, so each spelling exists only once.
 */
#include "DockhavenApp/Model/DriveDisplay.h"

QString toString(DriveDisplay::Case displayCase) {
    switch (displayCase) {
    case DriveDisplay::Case::busy:
        return QStringLiteral("busy");
    case DriveDisplay::Case::inUse:
        return QStringLiteral("inUse");
    case DriveDisplay::Case::heldByMacOS:
        return QStringLiteral("heldByMacOS");
    case DriveDisplay::Case::waitingOnApps:
        return QStringLiteral("waitingOnApps");
    case DriveDisplay::Case::backup:
        return QStringLiteral("backup");
    case DriveDisplay::Case::failed:
        return QStringLiteral("failed");
    case DriveDisplay::Case::ready:
        return QStringLiteral("ready");
    }
    return {};
}

std::optional<DriveDisplay::Case> driveDisplayCaseFromString(const QString& text) {
    for (DriveDisplay::Case displayCase : allDriveDisplayCases) {
        if (toString(displayCase) == text) {
            return displayCase;
        }
    }
    // Matching is exact and case-sensitive: "inUse" gives Case::inUse, while "InUse" or an empty
    // text ends here.
    return std::nullopt;
}
