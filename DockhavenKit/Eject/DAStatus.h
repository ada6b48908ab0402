#pragma once

#include "Platform/Disks/DiskStatus.h"

#include <cstdint>

// The disk statuses the program names.
namespace DAStatus {
inline constexpr std::int32_t busy = Platform::DiskStatus::busy;
inline constexpr std::int32_t notPrivileged = Platform::DiskStatus::notPrivileged;
inline constexpr std::int32_t badArgument = Platform::DiskStatus::badArgument;
inline constexpr std::int32_t noResources = Platform::DiskStatus::noResources;
inline constexpr std::int32_t notFound = Platform::DiskStatus::notFound;
inline constexpr std::int32_t unixBusy = Platform::DiskStatus::unixError(16);

// True for unixBusy, busy and notFound: a volume that vanished under a request counts as busy.
constexpr bool isBusy(std::int32_t status) {
    return status == unixBusy || status == busy || status == notFound;
}
} // namespace DAStatus
