/*
 * Looks up the bar's texts by key; the short form of text fills in the module's language and
 * passes on to the full one.
 */
#include "UpdateBanner/UpdateBannerTexts.h"

namespace UpdateBannerTexts {

// The static is set on the first call, so a later change of the host's language does not reach it.
QString moduleLanguage() {
    static const QString language =
        Platform::chooseLanguage(Platform::hostLanguageInputs(), {QStringLiteral("en"), QStringLiteral("es")});
    return language;
}

const Platform::ModuleResources& moduleBundle() {
    static const Platform::ModuleResources bundle =
        Platform::ModuleResources::locate(QStringLiteral("UpdateBanner_UpdateBanner"));
    return bundle;
}

QString text(const QString& key, const QList<Platform::TextArgument>& arguments) {
    return text(key, moduleLanguage(), arguments);
}

QString text(const QString& key, const QString& language, const QList<Platform::TextArgument>& arguments) {
    return moduleBundle().text(key, language, arguments);
}

} // namespace UpdateBannerTexts
