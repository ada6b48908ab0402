#pragma once

#include <QString>

#include <optional>

namespace Platform {

// Linux has no app bundles. The folder that holds an executable is taken as the app's own
// folder (so every process of one browser groups together) unless the executable lies directly
// in a folder that many programs share, such as /usr/bin; then there is none.
std::optional<QString> appBundlePath(const QString& executablePath);

} // namespace Platform
