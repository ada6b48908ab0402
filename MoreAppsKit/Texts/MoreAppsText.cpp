/*
 * Builds the module's user-visible strings. Each function picks an English sentence as the lookup
 * key and passes it through lookup() with a language code and, where the sentence holds %@, the
 * app name as argument. The short forms of footer() and appStoreLabel() forward to the forms that
 * take a bundle, so key and wording are written once for both.
 */
#include "MoreAppsKit/Texts/MoreAppsText.h"

#include "MoreAppsKit/MoreAppsHosts.h"
#include "MoreAppsKit/Texts/MoreAppsKit.h"

namespace MoreAppsText {

namespace {

QString lookup(const Platform::ModuleResources& bundle, const QString& key, const QString& languageCode,
               const QList<Platform::TextArgument>& arguments = {}) {
    return bundle.text(key, languageCode, arguments);
}

// Joins the maker's domain into the text at run time, before the lookup, so the finished sentence
// is the key. With example.org as the domain, "See all apps on " becomes "See all apps on
// example.org", and a language table must hold exactly that sentence to match.
QString withMaker(const char* before, const char* after = "") {
    return QString::fromUtf8(before) + MoreAppsHosts::makerDomain() + QString::fromUtf8(after);
}

} // namespace

// Every link opens in the web browser, whoever sells the app, so both builds say the same.
QString footer(bool /*isDirect*/, const QString& languageCode, const Platform::ModuleResources& bundle) {
    return lookup(bundle, QStringLiteral("Each one opens in your web browser."), languageCode);
}

QString appStoreLabel(const QString& appName, const QString& languageCode, const Platform::ModuleResources& bundle) {
    // The same key as in browserLabel(), so one translation serves both; a new wording here needs
    // the same change there.
    return lookup(bundle, QStringLiteral("Opens %@ in your browser"), languageCode, {appName});
}

QString footer(bool isDirect, const QString& languageCode) {
    return footer(isDirect, languageCode, MoreAppsKit::resourceBundle());
}

QString appStoreLabel(const QString& appName, const QString& languageCode) {
    return appStoreLabel(appName, languageCode, MoreAppsKit::resourceBundle());
}

QString makerSiteLabel(const QString& appName, const QString& languageCode) {
    // The domain is already part of the key, while the app name stays an argument: one table entry
    // covers every app, but only for this domain.
    return lookup(MoreAppsKit::resourceBundle(), withMaker("Opens %@ on "), languageCode, {appName});
}

QString browserLabel(const QString& appName, const QString& languageCode) {
    return lookup(MoreAppsKit::resourceBundle(), QStringLiteral("Opens %@ in your browser"), languageCode, {appName});
}

QString seeAllTitle(const QString& languageCode) {
    return lookup(MoreAppsKit::resourceBundle(), withMaker("See all apps on "), languageCode);
}

QString title() {
    return lookup(MoreAppsKit::resourceBundle(), QStringLiteral("More Apps"), MoreAppsKit::uiLanguage());
}

QString menuTitle() {
    // The ellipsis belongs to the key, so this needs a table entry apart from the one for title().
    return lookup(MoreAppsKit::resourceBundle(), QStringLiteral("More Apps…"), MoreAppsKit::uiLanguage());
}

QString intro(const QString& appName, const QString& languageCode) {
    return lookup(MoreAppsKit::resourceBundle(),
                  QStringLiteral("%@ is made by Brindlewicks, who also make other small apps."), languageCode,
                  {appName});
}

QString introText(const QString& appName) {
    return intro(appName, MoreAppsKit::uiLanguage());
}

} // namespace MoreAppsText
