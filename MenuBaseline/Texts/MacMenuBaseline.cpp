/*
 * Finds the module's resource bundle, settles its language and looks up its texts. The static
 * locals in resourceBundle() and uiLanguage() keep the result of the first call for the rest of
 * the process. The matching of languages and the lookup itself are left to Platform; this code
 * supplies the supported languages and the search folders.
 */
#include "MenuBaseline/Texts/MacMenuBaseline.h"

#include <QCoreApplication>
#include <QDir>

namespace MacMenuBaseline {

const QStringList& supportedLanguages() {
    static const QStringList languages = {QStringLiteral("en"), QStringLiteral("es")};
    return languages;
}

QStringList bundleSearchFolders() {
    QStringList folders;
    // Before the application object exists there is no program folder to ask.
    const QString programFolder =
        QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
    if (!programFolder.isEmpty()) {
        // A program in /opt/x/bin gives /opt/x/share/dockhaven; cleanPath resolves the ".." in the
        // text alone.
        folders.append(QDir::cleanPath(programFolder + QStringLiteral("/../share/dockhaven")));
    }
    // This is the only folder when no application object exists yet, and resourceBundle() keeps
    // whatever its first call found.
    folders.append(QStringLiteral(":"));
    if (!programFolder.isEmpty()) {
        folders.append(programFolder);
    }
    return folders;
}

const Platform::ModuleResources& resourceBundle() {
    static const Platform::ModuleResources bundle =
        Platform::ModuleResources::locate(QStringLiteral("MacTidewayKit_MacMenuBaseline"), bundleSearchFolders());
    return bundle;
}

QString uiLanguage() {
    static const QString language = chooseLanguage(Platform::hostLanguageInputs());
    return language;
}

QString localizedBundle(const QString& languageCode) {
    return resourceBundle().localizedFolder(languageCode);
}

QString languageCode(const QString& identifier) {
    return Platform::languageCode(identifier);
}

QString chooseLanguage(const Platform::LanguageInputs& inputs) {
    return Platform::chooseLanguage(inputs, supportedLanguages());
}

QString text(const Platform::ModuleResources& bundle, const QString& key, const QString& languageCode,
             const QList<Platform::TextArgument>& arguments) {
    return bundle.text(key, languageCode, arguments);
}

QString text(const QString& key, const QString& languageCode, const QList<Platform::TextArgument>& arguments) {
    return text(resourceBundle(), key, languageCode, arguments);
}

QString helpTitle(const QString& appName, const QString& languageCode) {
    return text(QStringLiteral("%@ Help"), languageCode, {appName});
}

} // namespace MacMenuBaseline
