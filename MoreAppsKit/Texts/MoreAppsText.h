#pragma once

#include "Platform/ModuleResources/ModuleResources.h"

#include <QString>

// The module's texts. Each is looked up in the given language's table of the module's bundle
// (MoreAppsKit::resourceBundle() unless another bundle is given), the English text where the
// table has none. The maker's domain is part of the texts that name it.
namespace MoreAppsText {

// The list's footer, for a build sold outside the App Store (`isDirect`) or in it; on this
// desktop both open every link in the web browser.
QString footer(bool isDirect, const QString& languageCode);
// Accessibility labels of a row, by where its link opens; `appName` is the display name. An
// App Store link opens its web page in the browser.
QString appStoreLabel(const QString& appName, const QString& languageCode);
QString makerSiteLabel(const QString& appName, const QString& languageCode);
QString browserLabel(const QString& appName, const QString& languageCode);
// The title of the row that opens the maker's whole list of apps.
QString seeAllTitle(const QString& languageCode);
// Offered to the host app, in MoreAppsKit::uiLanguage() (title, menuTitle, introText) or in
// the given language (intro).
QString title();
QString menuTitle();
QString intro(const QString& appName, const QString& languageCode);
QString introText(const QString& appName);

// The same lookups in another bundle (tests use a bundle without the Spanish folder).
QString footer(bool isDirect, const QString& languageCode, const Platform::ModuleResources& bundle);
QString appStoreLabel(const QString& appName, const QString& languageCode, const Platform::ModuleResources& bundle);

} // namespace MoreAppsText
