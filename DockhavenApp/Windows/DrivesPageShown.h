#pragma once

#include "DockhavenApp/Model/DriveDisplay.h"
#include "DockhavenKit/Eject/DriveReport.h"
#include "DockhavenKit/Volumes/Drive.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class AppModel;

// The tints the Drives page names; "secondary" is the palette's secondary text colour.
enum class PageTint { accent, orange, green, blue, secondary };

struct TileShown {
    std::int64_t value = 0;
    QString label;
    QString symbol;
    PageTint tint = PageTint::accent;
    friend bool operator==(const TileShown&, const TileShown&) = default;
};

struct SectionShown {
    QString title;
    QString symbol;
    PageTint tint = PageTint::accent;
    std::int64_t count = 0;
    // "Needs you, 2": the heading as one element.
    QString accessibleName;
    friend bool operator==(const SectionShown&, const SectionShown&) = default;
};

// What the one-line row of an eject result shows.
struct ResultRowShown {
    QString symbol;
    PageTint tint = PageTint::green;
    QString sentence;
    // The report's time of day, short form.
    QString time;
    // The sentence and the time, the row being one element.
    QString accessibleName;
    friend bool operator==(const ResultRowShown&, const ResultRowShown&) = default;
};

ResultRowShown resultRowShown(const DriveReport& report, const QString& sentence);
ResultRowShown resultRowShown(const DriveReport& report);

// Whether a drive of this display goes under "Needs you" (else "Ready to eject").
bool needsYou(const DriveDisplay& display);

struct DrivesPageShown {
    QList<TileShown> tiles;
    bool empty = false;
    // Each section is absent (count 0) when it has nothing to list.
    SectionShown needs;
    QList<Drive> needsDrives;
    SectionShown ready;
    QList<Drive> readyDrives;
    SectionShown lastEjectAll;
    QList<ResultRowShown> lastEjectAllRows;
    SectionShown ejected;
    QList<ResultRowShown> ejectedRows;
    friend bool operator==(const DrivesPageShown&, const DrivesPageShown&) = default;
};

struct DrivesPageFacts {
    QList<Drive> drives;
    std::function<DriveDisplay(const QString& driveID)> display;
    QList<DriveReport> allResults;
    QList<DriveReport> recent;
    std::function<QString(const DriveReport&)> sentence;

    static DrivesPageFacts of(const AppModel& model);
};

DrivesPageShown drivesPageShown(const DrivesPageFacts& facts);
