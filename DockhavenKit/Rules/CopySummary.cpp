/*
 * Converts the result of a copy run to JSON and back, along with the text names of its endings.
 * Both directions share the same eight keys, and reading is strict: a missing or unusable field,
 * or an unknown ending, gives no summary at all rather than one filled with defaults.
 */
#include "DockhavenKit/Rules/CopySummary.h"

#include "DockhavenKit/Rules/JsonFields.h"
#include "DockhavenKit/Storage/IsoDate.h"

#include <QJsonArray>

QString toString(CopySummary::Ending ending) {
    // These texts are written into stored summaries, so renaming one would make older summaries
    // with that ending unreadable.
    switch (ending) {
    case CopySummary::Ending::finished: return QStringLiteral("finished");
    case CopySummary::Ending::stopped: return QStringLiteral("stopped");
    case CopySummary::Ending::noRoom: return QStringLiteral("noRoom");
    case CopySummary::Ending::noFolder: return QStringLiteral("noFolder");
    case CopySummary::Ending::sourceGone: return QStringLiteral("sourceGone");
    case CopySummary::Ending::insideDrive: return QStringLiteral("insideDrive");
    case CopySummary::Ending::unreadable: return QStringLiteral("unreadable");
    }
    // Reached for a value outside the enumerators; the empty text then matches no ending when read
    // back.
    return {};
}

std::optional<CopySummary::Ending> copySummaryEndingFromString(const QString& text) {
    // An ending that is missing from the array could be written but not read back, so the enum,
    // the switch and the array must grow together.
    for (const CopySummary::Ending ending : allCopySummaryEndings) {
        if (toString(ending) == text) {
            return ending;
        }
    }
    return std::nullopt;
}

QJsonObject CopySummary::toJson() const {
    // The casts to qint64 pick one QJsonValue constructor; where std::int64_t is long, the bare
    // value would be ambiguous between several. The byte count is unsigned and goes through its
    // own helper, which fromJson mirrors with unsignedNumber.
    return QJsonObject{
        {QStringLiteral("date"), IsoDate::format(date)},
        {QStringLiteral("copied"), QJsonValue(static_cast<qint64>(copied))},
        {QStringLiteral("alreadyThere"), QJsonValue(static_cast<qint64>(alreadyThere))},
        {QStringLiteral("copiedBefore"), QJsonValue(static_cast<qint64>(copiedBefore))},
        {QStringLiteral("failed"), QJsonArray::fromStringList(failed)},
        {QStringLiteral("bytes"), JsonFields::unsignedValue(bytes)},
        {QStringLiteral("destination"), destination},
        {QStringLiteral("ending"), ::toString(ending)},
    };
}

std::optional<CopySummary> CopySummary::fromJson(const QJsonObject& object) {
    const auto date = JsonFields::date(object, "date");
    const auto copied = JsonFields::integer(object, "copied");
    const auto alreadyThere = JsonFields::integer(object, "alreadyThere");
    const auto copiedBefore = JsonFields::integer(object, "copiedBefore");
    const auto failed = JsonFields::strings(object, "failed");
    const auto bytes = JsonFields::unsignedNumber(object, "bytes");
    const auto destination = JsonFields::string(object, "destination");
    const auto endingText = JsonFields::string(object, "ending");
    if (!date || !copied || !alreadyThere || !copiedBefore || !failed || !bytes || !destination || !endingText) {
        return std::nullopt;
    }
    const auto ending = copySummaryEndingFromString(*endingText);
    if (!ending) {
        return std::nullopt;
    }
    // Positional, so the order must follow the field declarations; the three counts share a type,
    // and swapping two would compile and mix them up silently.
    return CopySummary{*date, *copied, *alreadyThere, *copiedBefore, *failed, *bytes, *destination, *ending};
}
