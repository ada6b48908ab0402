#pragma once

#include "DockhavenKit/Holders/HelperKind.h"

#include <QString>

#include <cstdint>
#include <optional>

// Assigns every holder its kind from a fixed table of process names and a short ladder of
// name and path rules. Callable from any thread.
namespace HelperCatalog {

HelperKind kind(const QString& name, const std::optional<QString>& executablePath, bool isRegularApp,
                std::int32_t pid);

} // namespace HelperCatalog
