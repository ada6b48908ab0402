#include "DockhavenApp/Model/ModelWords.h"

#include "Platform/Text/TextFill.h"

ModelWords ModelWords::plain() {
    ModelWords words;
    words.sentence = [](const DriveReport& report) {
        return Platform::fillText(QStringLiteral("%@: %@"), {report.drive.displayName(), toString(report.verdict.which())});
    };
    words.ejectAllSummary = [](const QList<DriveReport>& reports) {
        if (reports.isEmpty()) {
            return QStringLiteral("No drives to eject.");
        }
        return Platform::fillText(QStringLiteral("Eject All: %lld drives."), {std::int64_t{reports.size()}});
    };
    words.inUseSentence = [](const LookupResult& result) {
        return Platform::fillText(QStringLiteral("In use by %lld."), {std::int64_t{result.groups.size()}});
    };
    return words;
}
