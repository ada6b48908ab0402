#pragma once

#include "DockhavenApp/Words/Busy.h"
#include "DockhavenKit/Eject/DriveReport.h"
#include "DockhavenKit/History/HistoryEvent.h"
#include "DockhavenKit/Holders/HelperKind.h"
#include "DockhavenKit/Holders/HoldKind.h"
#include "DockhavenKit/Holders/Holder.h"
#include "DockhavenKit/Holders/KernelHold.h"
#include "DockhavenKit/Volumes/Drive.h"
#include "DockhavenKit/Volumes/VolumeKind.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The words for the core's drive values: eject results, holders and their kinds, a drive's
// activity, size and history. Each text is looked up for the current language; names are put in
// as they are.
namespace DisplayWords {

// Up to three distinct names joined as a list, plus " and others" for four holders or more
// (counted with repeats); empty for none.
QString holderNames(const QList<Holder>& holders);

// Why an unmount or eject was refused: udisks2's own reason when it gave one ("target is
// busy", "Not authorized to perform operation"), else words for the status. Never the number,
// which only the history keeps.
QString failureReason(std::int32_t status, const std::optional<QString>& message);

// The one sentence of an eject attempt's result.
QString sentence(const DriveReport& report);

// "Ejected: 2 of 3." and then the sentence of every drive that was not ejected.
QString ejectAllSummary(const QList<DriveReport>& reports);

QString title(HelperKind kind);
// The symbol name of the kind's icon.
QString symbol(HelperKind kind);

// What the holder does on the drive, by its kind.
QString explanation(const Holder& holder);
// What the user can do about the holder, by its kind.
QString advice(const Holder& holder);

// What the kernel's own hold is, and the way out of it.
QString explanation(const KernelHold& hold);
QString advice(const KernelHold& hold);

// The detail line of one hold.
QString detail(HoldKind kind, const QString& path, bool writing);

QString label(Busy busy);

QString title(VolumeKind kind);

// "64 GB, 12.5 GB free": the sums over the drive's volumes.
QString sizeAndFree(const Drive& drive);

// The note under a drive's holder list on the processes checked and those only the system can
// check; the second is left out when there are none.
QString scanSummaryWords(std::int64_t checked, std::int64_t hidden);

QString label(HistoryEvent::Outcome outcome);

} // namespace DisplayWords
