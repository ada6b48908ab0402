#pragma once

#include "Platform/ModuleResources/ModuleResources.h"

#include <QString>
#include <QStringList>

#include <optional>

// The module's resource bundle and language, each settled once per process on first use.
namespace MoreAppsKit {

// "en", "es".
const QStringList& supportedLanguages();

// The compiled-in bundle "MoreAppsKit_MoreAppsKit.bundle"; the program stops when it is missing.
const Platform::ModuleResources& resourceBundle();

// The language the module speaks: the host app's own language when the module has it, else "en"
// (Platform::chooseLanguage over Platform::hostLanguageInputs()).
QString uiLanguage();

// The folder the texts of a language are read from (its "lproj" folder, else the bundle).
QString localizedBundle(const QString& languageCode);

// The host app's identifier ("com.qorvel72.dockhaven"), which names its cache folder and lets the
// list hide the host. The app declares it at start-up; none for a host that does not.
void setHostBundleIdentifier(const QString& identifier);
std::optional<QString> hostBundleIdentifier();

} // namespace MoreAppsKit
