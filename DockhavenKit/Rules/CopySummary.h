#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The result of one new-file copy run.
struct CopySummary {
    enum class Ending { finished, stopped, noRoom, noFolder, sourceGone, insideDrive, unreadable };

    // When the run ended (finished or stopped); for the other endings, when it began.
    QDateTime date;
    std::int64_t copied = 0;
    // New files not copied because a regular file of the same relative path and size was
    // already in the destination.
    std::int64_t alreadyThere = 0;
    // Matching files on the drive that the ledger already listed.
    std::int64_t copiedBefore = 0;
    // Relative paths that could not be listed, then those whose copy failed, in that order.
    QStringList failed;
    // Sum of the sizes of the copied files.
    std::uint64_t bytes = 0;
    // The destination folder's path, standardized.
    QString destination;
    Ending ending = Ending::finished;

    // Finished with nothing failed: only then may a rule eject the drive after copying.
    bool isClean() const { return ending == Ending::finished && failed.isEmpty(); }

    // All eight keys, the date in the stored files' ISO 8601 form.
    QJsonObject toJson() const;
    // Every key is required.
    static std::optional<CopySummary> fromJson(const QJsonObject& object);

    friend bool operator==(const CopySummary&, const CopySummary&) = default;
};

inline constexpr std::array<CopySummary::Ending, 7> allCopySummaryEndings = {
    CopySummary::Ending::finished,   CopySummary::Ending::stopped,     CopySummary::Ending::noRoom,
    CopySummary::Ending::noFolder,   CopySummary::Ending::sourceGone,  CopySummary::Ending::insideDrive,
    CopySummary::Ending::unreadable};

QString toString(CopySummary::Ending ending);
std::optional<CopySummary::Ending> copySummaryEndingFromString(const QString& text);
