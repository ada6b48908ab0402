#pragma once

#include <QString>

#include <array>
#include <optional>

// What kind of process a holder is. The order of the cases is relied on: it indexes the rank
// tables of the holder order and the group order.
enum class HelperKind {
    app,
    finder,
    quickLook,
    spotlight,
    timeMachine,
    mediaAnalysis,
    diskCheck,
    fileService,
    cloudSync,
    securityScan,
    shell,
    commandLine
};

inline constexpr std::array<HelperKind, 12> allHelperKinds = {
    HelperKind::app,         HelperKind::finder,       HelperKind::quickLook,     HelperKind::spotlight,
    HelperKind::timeMachine, HelperKind::mediaAnalysis, HelperKind::diskCheck,    HelperKind::fileService,
    HelperKind::cloudSync,   HelperKind::securityScan, HelperKind::shell,         HelperKind::commandLine};

QString toString(HelperKind kind);
// Exact, case-sensitive: "Finder" gives none.
std::optional<HelperKind> helperKindFromString(const QString& text);

// Position of the case in the declared order.
int position(HelperKind kind);

// The seven background-service kinds (not app, finder, cloudSync, shell, commandLine).
bool isMacOSService(HelperKind kind);
