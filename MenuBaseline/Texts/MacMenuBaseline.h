#pragma once

#include "Platform/ModuleResources/ModuleResources.h"

#include <QString>
#include <QStringList>

// The module's resource bundle, its language and its texts. The bundle and the language are each
// settled once per process, on first use, from any thread.
namespace MacMenuBaseline {

// "en", "es".
const QStringList& supportedLanguages();

// Where the bundle "MacTidewayKit_MacMenuBaseline.bundle" is looked for, in order: the program's
// installed resources (<program folder>/../share/dockhaven), the resources compiled into the
// module (":"), the program's own folder.
QStringList bundleSearchFolders();

// The bundle from the first search folder that holds it; the program stops with "unable to find
// bundle named MacTidewayKit_MacMenuBaseline" when none does.
const Platform::ModuleResources& resourceBundle();

// The language the module speaks: the host app's own language when the module has it, else "en".
QString uiLanguage();

// The folder the texts of a language are read from: its "lproj" folder, else the bundle itself.
QString localizedBundle(const QString& languageCode);

// "es-MX" and "es_419" give "es"; an identifier naming no language comes back unchanged.
QString languageCode(const QString& identifier);

// The module's language for the given inputs (one of supportedLanguages()).
QString chooseLanguage(const Platform::LanguageInputs& inputs);

// The text of an English key ("%@" where the value goes) in a language, the English text where the
// table has none, with the values inserted.
QString text(const QString& key, const QString& languageCode, const QList<Platform::TextArgument>& arguments = {});
QString text(const Platform::ModuleResources& bundle, const QString& key, const QString& languageCode,
             const QList<Platform::TextArgument>& arguments = {});

// "<appName> Help" in a language.
QString helpTitle(const QString& appName, const QString& languageCode);

} // namespace MacMenuBaseline
