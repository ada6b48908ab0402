#pragma once

#include "DockhavenApp/Words/DisplayNames.h"
#include "DockhavenKit/Rules/CopyProgress.h"
#include "DockhavenKit/Rules/CopySummary.h"
#include "DockhavenKit/Rules/DriveRule.h"
#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/RuleStep.h"
#include "DockhavenKit/Rules/StepResult.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The words of the drive rules: the ask panel's choices, the rule modes and summaries, what a
// running job does, a copy's progress and the report of a finished job. Apps are named as
// DisplayNames::appName names them, their desktop entries read through `entryName`; folders by
// their last component.
namespace RuleWords {

using DisplayNames::DesktopEntryName;
using DisplayNames::readDesktopEntryName;

// The title of a choice in the ask panel ("Copy new files to Photos").
QString title(const RuleStep& step, const DesktopEntryName& entryName = readDesktopEntryName);
// What a running job is doing now ("Copying new files…").
QString progressWord(const RuleStep& step, const DesktopEntryName& entryName = readDesktopEntryName);
// The lower-case phrase of a step inside a rule summary ("copies new files").
QString phrase(const RuleStep& step, const DesktopEntryName& entryName = readDesktopEntryName);

QString title(DriveRule::Mode mode);

// One sentence on what the rule does ("Copies new files and ejects when done").
QString summary(const DriveRule& rule, const DesktopEntryName& entryName = readDesktopEntryName);

// The result of a copy step, with the number of failed paths when there are any.
QString sentence(const CopySummary& summary);

// "Camera: " and one sentence for each step result that has one, joined by blanks; empty when
// none has one.
QString jobOutcomeLines(const MountedVolume& volume, const QList<StepResult>& results,
                        const DesktopEntryName& entryName = readDesktopEntryName);

// The file progress of a copy ("1 of 5: IMG_0001.JPG"); the number shown never passes the total.
QString line(std::int64_t filesDone, std::int64_t filesTotal, const std::optional<QString>& current);
QString line(const CopyProgress& progress);

// "12 MB of 48 MB".
QString byteProgress(std::uint64_t bytesDone, std::uint64_t bytesTotal);

} // namespace RuleWords
