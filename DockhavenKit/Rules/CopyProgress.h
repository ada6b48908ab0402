#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What the new-file copier reports while it runs.
struct CopyProgress {
    // New files handled so far: copied, found already there, or failed.
    std::int64_t filesDone = 0;
    std::int64_t filesTotal = 0;
    // Sizes of the files handled so far, whatever their outcome.
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
    // The name of the file being handled; absent in the first and the last report.
    std::optional<QString> current;

    // Bytes decide when there are any (capped at 1), else files, else 0.
    double fraction() const;

    friend bool operator==(const CopyProgress&, const CopyProgress&) = default;
};
