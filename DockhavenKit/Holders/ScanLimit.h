#pragma once

#include <cstdint>
#include <limits>

// Holds kept per holder and in all. Once the total is used up every further holder still
// keeps one hold; holders are never dropped.
struct ScanLimit {
    std::int64_t perProcess = std::numeric_limits<std::int64_t>::max();
    std::int64_t total = std::numeric_limits<std::int64_t>::max();

    static const ScanLimit unlimited;

    friend bool operator==(const ScanLimit&, const ScanLimit&) = default;
};

inline constexpr ScanLimit ScanLimit::unlimited = {std::numeric_limits<std::int64_t>::max(),
                                                    std::numeric_limits<std::int64_t>::max()};
