#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace Platform {

// The statuses the disk layer answers with. They keep the values of the system whose disk
// service this layer stands in for, because the rest of the program keys its words on them.
namespace DiskStatus {
inline constexpr std::int32_t error = static_cast<std::int32_t>(0xF8DA0001u);
inline constexpr std::int32_t busy = static_cast<std::int32_t>(0xF8DA0002u);
inline constexpr std::int32_t badArgument = static_cast<std::int32_t>(0xF8DA0003u);
inline constexpr std::int32_t noResources = static_cast<std::int32_t>(0xF8DA0005u);
inline constexpr std::int32_t notFound = static_cast<std::int32_t>(0xF8DA0006u);
inline constexpr std::int32_t notPrivileged = static_cast<std::int32_t>(0xF8DA0009u);
// A POSIX error number in the form 0xC000 + errno (EBUSY gives 0xC010).
inline constexpr std::int32_t unixError(int errorNumber) {
    return 0xC000 + errorNumber;
}
} // namespace DiskStatus

// Why a disk request was refused. No dissenter means the request succeeded.
struct Dissenter {
    std::int32_t status = DiskStatus::error;
    // The refusing process, when the disk service names one (udisks2 never does).
    std::optional<std::int32_t> pid;
    std::optional<QString> message;

    friend bool operator==(const Dissenter&, const Dissenter&) = default;
};

} // namespace Platform
