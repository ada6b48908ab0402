#pragma once

#include "Platform/ModuleResources/ModuleResources.h"

// The update bar's own texts, in English or Spanish, chosen once per process.
namespace UpdateBannerTexts {

// "en" or "es": the host app's language when the module has it, else English.
QString moduleLanguage();
// The module's compiled-in bundle, "UpdateBanner_UpdateBanner".
const Platform::ModuleResources& moduleBundle();
// The text of `key` (the English text with "%@" for each value) in the module's language.
QString text(const QString& key, const QList<Platform::TextArgument>& arguments = {});
// The same in a given language (tests show both tables through it).
QString text(const QString& key, const QString& language, const QList<Platform::TextArgument>& arguments = {});

} // namespace UpdateBannerTexts
