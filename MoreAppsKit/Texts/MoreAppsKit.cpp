/*
 * Keeps the module's process-wide values: languages and resources are settled on first use and
 * then stay fixed, while the host identifier can be set again and is guarded by a mutex.
 */
#include "MoreAppsKit/Texts/MoreAppsKit.h"

#include <mutex>

namespace MoreAppsKit {

namespace {

struct HostIdentifier {
    std::mutex mutex;
    std::optional<QString> identifier;
};

HostIdentifier& host() {
    static HostIdentifier identifier;
    return identifier;
}

} // namespace

const QStringList& supportedLanguages() {
    static const QStringList languages = {QStringLiteral("en"), QStringLiteral("es")};
    return languages;
}

const Platform::ModuleResources& resourceBundle() {
    static const Platform::ModuleResources bundle =
        Platform::ModuleResources::locate(QStringLiteral("MoreAppsKit_MoreAppsKit"));
    return bundle;
}

QString uiLanguage() {
    // Kept after the first call, so later changes to the host's language inputs have no effect.
    static const QString language = Platform::chooseLanguage(Platform::hostLanguageInputs(), supportedLanguages());
    return language;
}

QString localizedBundle(const QString& languageCode) {
    return resourceBundle().localizedFolder(languageCode);
}

void setHostBundleIdentifier(const QString& identifier) {
    const std::lock_guard lock(host().mutex);
    // An empty identifier clears the declared one.
    host().identifier = identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier);
}

std::optional<QString> hostBundleIdentifier() {
    // The copy is made under the lock, so the caller can use it freely afterwards.
    const std::lock_guard lock(host().mutex);
    return host().identifier;
}

} // namespace MoreAppsKit
