/*
 * Gives each drive activity a fixed, untranslated name and finds the activity again by comparing
 * against those same names.
 */
#include "DockhavenApp/Words/Busy.h"

QString toString(Busy busy) {
    switch (busy) {
    case Busy::checking: return QStringLiteral("checking");
    case Busy::ejecting: return QStringLiteral("ejecting");
    case Busy::quitting: return QStringLiteral("quitting");
    case Busy::waitingForBackup: return QStringLiteral("waitingForBackup");
    case Busy::stoppingBackup: return QStringLiteral("stoppingBackup");
    }
    return {};
}

std::optional<Busy> busyFromString(const QString& text) {
    // The match is exact, so "ejecting" is found but "Ejecting" gives nullopt.
    for (const Busy busy : allBusyCases) {
        if (toString(busy) == text) {
            return busy;
        }
    }
    return std::nullopt;
}
