/*
 * Gives each helper kind its text name, reads such names back, and tells which kinds count as
 * services of macOS. Reading searches allHelperKinds by way of toString, so the names are spelt in
 * one place only.
 */
#include "DockhavenKit/Holders/HelperKind.h"

QString toString(HelperKind kind) {
    switch (kind) {
    case HelperKind::app: return QStringLiteral("app");
    case HelperKind::finder: return QStringLiteral("finder");
    case HelperKind::quickLook: return QStringLiteral("quickLook");
    case HelperKind::spotlight: return QStringLiteral("spotlight");
    case HelperKind::timeMachine: return QStringLiteral("timeMachine");
    case HelperKind::mediaAnalysis: return QStringLiteral("mediaAnalysis");
    case HelperKind::diskCheck: return QStringLiteral("diskCheck");
    case HelperKind::fileService: return QStringLiteral("fileService");
    case HelperKind::cloudSync: return QStringLiteral("cloudSync");
    case HelperKind::securityScan: return QStringLiteral("securityScan");
    case HelperKind::shell: return QStringLiteral("shell");
    case HelperKind::commandLine: return QStringLiteral("commandLine");
    }
    // A value outside the enum gives a null string.
    return {};
}

// The match is exact and case-sensitive, and a kind absent from allHelperKinds cannot be read
// back.
std::optional<HelperKind> helperKindFromString(const QString& text) {
    for (const HelperKind kind : allHelperKinds) {
        if (toString(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

// The position is the enumerator's own value, so reordering the enum changes it.
int position(HelperKind kind) {
    return static_cast<int>(kind);
}

// finder and cloudSync are deliberately on the false side, although HelperCatalog recognises them
// as helpers.
bool isMacOSService(HelperKind kind) {
    switch (kind) {
    case HelperKind::quickLook:
    case HelperKind::spotlight:
    case HelperKind::timeMachine:
    case HelperKind::mediaAnalysis:
    case HelperKind::diskCheck:
    case HelperKind::fileService:
    case HelperKind::securityScan: return true;
    case HelperKind::app:
    case HelperKind::finder:
    case HelperKind::cloudSync:
    case HelperKind::shell:
    case HelperKind::commandLine: return false;
    }
    return false;
}
