#pragma once

#include "DockhavenKit/Eject/DriveReport.h"
#include "DockhavenKit/Lookup/LookupResult.h"

#include <QList>
#include <QString>

#include <functional>

// The sentences the model announces and toasts, made by the app's display and lookup words.
struct ModelWords {
    // The one-sentence result of an eject attempt.
    std::function<QString(const DriveReport&)> sentence;
    // What one Eject All did, for its toast; an empty list has its own sentence.
    std::function<QString(const QList<DriveReport>&)> ejectAllSummary;
    // What a lookup found.
    std::function<QString(const LookupResult&)> inUseSentence;

    // The app's own: DisplayWords and LookupWords.
    static ModelWords app();
};
