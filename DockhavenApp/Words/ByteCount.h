#pragma once

#include <QString>

#include <cstdint>

// Byte counts as the file manager writes them: decimal units (1 KB is 1,000 bytes), whole
// kilobytes, megabytes to one decimal, gigabytes and above to two, trailing zeros left off, in
// the current locale ("Zero KB", "999 bytes", "48 MB", "1.25 GB").
namespace ByteCount {

// A negative count is written as zero.
QString fileStyle(std::int64_t bytes);

// An unsigned count capped at the largest signed 64-bit value, as fileStyle takes it.
std::int64_t capped(std::uint64_t bytes);

} // namespace ByteCount
