/*
 * Settles the one language a module speaks and reads the module's texts in it. The host's
 * declaration goes into one mutex-guarded, process-wide record; hostLanguageInputs copies that
 * record and adds the user's languages, and chooseLanguage reduces the result to a supported code.
 * ModuleResources then turns the code into a folder, the folder's JSON into a table and a key into
 * a filled text. Inputs are a snapshot, so a declaration made after they were taken does not alter
 * them.
 */
#include "Platform/ModuleResources/ModuleResources.h"

#include "Platform/Files/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <mutex>

namespace Platform {

namespace {

const QString baseLocalization = QStringLiteral("Base");

struct HostLocalizations {
    std::mutex mutex;
    QStringList localizations;
    bool isApp = false;
    QString chosen;
};

HostLocalizations& hostLocalizations() {
    static HostLocalizations host;
    return host;
}

} // namespace

QString languageCode(const QString& identifier) {
    const QLocale locale(identifier);
    // QLocale turns an identifier it does not know into the C locale. Without this test, two
    // different unknown identifiers would get the same code and match each other.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) {
        return identifier;
    }
    const QString code = QLocale::languageToCode(locale.language());
    return code.isEmpty() ? identifier : code;
}

QStringList preferredLocalizations(const QStringList& localizations, const QStringList& preferredLanguages) {
    QStringList own;
    for (const QString& localization : localizations) {
        if (localization != baseLocalization) {
            own.append(localization);
        }
    }
    // Each language gets an exact match, then a match by code, before the next language is tried.
    // With {"es", "en"} and the user's {"en-GB", "es"}, "en-GB" has no exact match but its code
    // picks "en", and "es" is never reached.
    for (const QString& language : preferredLanguages) {
        for (const QString& localization : own) {
            if (localization == language) {
                return {localization};
            }
        }
        const QString code = languageCode(language);
        for (const QString& localization : own) {
            if (languageCode(localization) == code) {
                return {localization};
            }
        }
    }
    if (!own.isEmpty()) {
        return {own.first()};
    }
    return {};
}

QString chooseLanguage(const LanguageInputs& inputs, const QStringList& supported) {
    // Entries of supported must be bare codes: they are compared with what languageCode returns,
    // so "es-MX" there could be reached only as the fallback.
    const QString fallback = supported.isEmpty() ? QStringLiteral("en") : supported.first();
    bool declaresLocalization = false;
    for (const QString& localization : inputs.localizations) {
        if (localization != baseLocalization) {
            declaresLocalization = true;
            break;
        }
    }
    if (declaresLocalization || inputs.isAppBundle) {
        if (inputs.preferredLocalizations.isEmpty()) {
            return fallback;
        }
        // Only the first entry counts. {"fr", "es"} with {"en", "es"} supported gives "en", not
        // "es".
        const QString code = languageCode(inputs.preferredLocalizations.first());
        return supported.contains(code) ? code : fallback;
    }
    for (const QString& language : inputs.preferredLanguages) {
        const QString code = languageCode(language);
        if (supported.contains(code)) {
            return code;
        }
    }
    return fallback;
}

void setHostLocalizations(const QStringList& localizations, bool isApp, const QString& chosen) {
    HostLocalizations& host = hostLocalizations();
    // The three fields change under one lock, so a reader never pairs one call's list with another
    // call's choice.
    const std::lock_guard lock(host.mutex);
    host.localizations = localizations;
    host.isApp = isApp;
    host.chosen = chosen;
}

LanguageInputs hostLanguageInputs() {
    LanguageInputs inputs;
    QString chosen;
    {
        // The lock covers just the copies; the locale lookup and the matching below work on local
        // data.
        HostLocalizations& host = hostLocalizations();
        const std::lock_guard lock(host.mutex);
        inputs.localizations = host.localizations;
        inputs.isAppBundle = host.isApp;
        chosen = host.chosen;
    }
    inputs.preferredLanguages = QLocale().uiLanguages();
    // The app's own choice may differ from a pick over the user's languages (LANGUAGE=ca:es
    // names Spanish, which an app that goes by its locale alone does not speak).
    inputs.preferredLocalizations = chosen.isEmpty()
                                        ? preferredLocalizations(inputs.localizations, inputs.preferredLanguages)
                                        : QStringList{chosen};
    return inputs;
}

std::optional<ModuleResources> ModuleResources::find(const QString& bundleName, const QStringList& searchFolders) {
    for (const QString& folder : searchFolders) {
        const QString candidate = folder + u'/' + bundleName + QStringLiteral(".bundle");
        if (QFileInfo(candidate).isDir()) {
            return ModuleResources(candidate);
        }
    }
    return std::nullopt;
}

ModuleResources ModuleResources::locate(const QString& bundleName, const QStringList& searchFolders) {
    std::optional<ModuleResources> found = find(bundleName, searchFolders);
    if (!found) {
        qFatal("unable to find bundle named %s", qUtf8Printable(bundleName));
    }
    // qFatal does not return, so found holds a bundle here.
    return *found;
}

ModuleResources::ModuleResources(QString folder) : folder_(std::move(folder)) {}

QString ModuleResources::path(const QString& resourceName) const {
    return folder_ + u'/' + resourceName;
}

std::optional<QByteArray> ModuleResources::read(const QString& resourceName) const {
    return Platform::FileSystem::readAll(path(resourceName));
}

QString ModuleResources::localizedFolder(const QString& languageCode) const {
    const QString candidate = path(languageCode + QStringLiteral(".lproj"));
    // The code must equal the folder's name: "es-MX" does not find "es.lproj". An empty code would
    // otherwise look for a folder named ".lproj".
    if (!languageCode.isEmpty() && QFileInfo(candidate).isDir()) {
        return candidate;
    }
    return folder_;
}

QHash<QString, QString> ModuleResources::table(const QString& languageCode) const {
    QHash<QString, QString> table;
    const std::optional<QByteArray> bytes =
        Platform::FileSystem::readAll(localizedFolder(languageCode) + QStringLiteral("/Localizable.json"));
    if (!bytes) {
        return table;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    // Malformed JSON gives a null document, which fails this test just as a top-level array does.
    if (!document.isObject()) {
        return table;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // toString gives an empty string for a non-string value, which text would show as a blank;
        // leaving the entry out makes it show the key.
        if (it.value().isString()) {
            table.insert(it.key(), it.value().toString());
        }
    }
    return table;
}

QString ModuleResources::text(const QString& key, const QString& languageCode,
                              const QList<TextArgument>& arguments) const {
    // The file is read and parsed for each text, so a caller that needs many can take the table
    // once.
    const QHash<QString, QString> strings = table(languageCode);
    // The lookup comes before the filling, so key must still hold its "%@"; an already filled text
    // would match no entry.
    return fillText(strings.value(key, key), arguments);
}

} // namespace Platform
