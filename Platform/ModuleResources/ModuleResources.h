#pragma once

#include "Platform/Text/TextFill.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The resources a side module (the status item menu, the update banner, the other-apps list)
// carries inside itself, and the one language it speaks.
//
// A module's resource bundle is a folder of Qt resources compiled into the module, named after
// the module's bundle, e.g. ":/MoreAppsKit_MoreAppsKit.bundle". It holds the module's files (such
// as "more-apps.json") and one folder per language, "<code>.lproj", with the module's string
// table "Localizable.json": one JSON object mapping each English text (the key, with "%@" for
// each inserted text) to its translation.
//
//     MoreAppsKit/Resources/MoreAppsKit_MoreAppsKit.bundle/en.lproj/Localizable.json
//     MoreAppsKit/Resources/MoreAppsKit_MoreAppsKit.bundle/es.lproj/Localizable.json
//
// compiled in with, in the module's CMakeLists.txt:
//
//     qt_add_resources(MoreAppsKit moreappskit_resources
//         PREFIX "/" BASE Resources FILES Resources/MoreAppsKit_MoreAppsKit.bundle/...)
//
// A module keeps its bundle and its language once per process in function-local statics (their
// first use initialises them exactly once, also under concurrent first use):
//
//     const Platform::ModuleResources& MoreAppsKit::resourceBundle() {
//         static const Platform::ModuleResources bundle =
//             Platform::ModuleResources::locate(QStringLiteral("MoreAppsKit_MoreAppsKit"));
//         return bundle;
//     }
//     QString MoreAppsKit::uiLanguage() {
//         static const QString language = Platform::chooseLanguage(
//             Platform::hostLanguageInputs(), {QStringLiteral("en"), QStringLiteral("es")});
//         return language;
//     }
//     QString text = MoreAppsKit::resourceBundle().text(
//         QStringLiteral("Opens %@ in the App Store"), MoreAppsKit::uiLanguage(), {name});
namespace Platform {

// The four facts the language choice is made from.
struct LanguageInputs {
    // The localizations the host app declares (its translation catalogues), e.g. {"en", "es"}.
    QStringList localizations;
    // The host's pick among its own localizations for this user, best first.
    QStringList preferredLocalizations;
    // The user's preferred languages, best first (BCP 47 or POSIX identifiers).
    QStringList preferredLanguages;
    // Whether the host is an app (rather than a command-line tool or a test program).
    bool isAppBundle = false;

    bool operator==(const LanguageInputs&) const = default;
};

// The language code of an identifier: "es-MX", "es_419" and "es" give "es", "en-GB" gives "en".
// An identifier that names no known language comes back unchanged.
QString languageCode(const QString& identifier);

// The first of `localizations` (entries "Base" skipped) whose language matches one of
// `preferredLanguages`, taken in order, as the platform picks an app's language; none: the first
// localization; no localizations: empty.
QStringList preferredLocalizations(const QStringList& localizations, const QStringList& preferredLanguages);

// The language a module speaks, always one of `supported` (whose first entry is the fallback,
// "en" for the modules here):
// - when the host declares a localization other than "Base", or is an app: the language code of
//   its first preferred localization when supported, else the fallback;
// - otherwise (a host without localizations, such as a command-line tool): the first of the
//   user's preferred languages whose code is supported, else the fallback.
QString chooseLanguage(const LanguageInputs& inputs, const QStringList& supported);

// How the host app declares its localizations, once, before any module text is shown. The app
// calls it at start-up with the languages it has catalogues for (e.g. {"en", "es"}) and the one
// it chose for its own texts, so that every module speaks that one. A host that never calls it
// (a tool, a test) declares none and is not an app.
void setHostLocalizations(const QStringList& localizations, bool isApp = true, const QString& chosen = {});

// The inputs of this process: the declared localizations, the user's preferred languages from
// the app's locale (QLocale().uiLanguages(), which follows LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG unless the app set a default locale), and the preferred localization: the one the host
// chose when it declared one, else the one picked from the user's languages.
LanguageInputs hostLanguageInputs();

// One module's resource bundle: a folder, usually in the Qt resources (":/<name>.bundle").
class ModuleResources {
public:
    // The bundle "<bundleName>.bundle" in the first of `searchFolders` that holds it, tried in
    // order (the default is the compiled-in resources, ":/"). When none holds it, the program
    // stops with the message "unable to find bundle named <bundleName>".
    static ModuleResources locate(const QString& bundleName, const QStringList& searchFolders = {QStringLiteral(":")});

    // The same search without the stop: none when no folder holds the bundle.
    static std::optional<ModuleResources> find(const QString& bundleName, const QStringList& searchFolders);

    // A bundle at a known folder (tests use a temporary folder).
    explicit ModuleResources(QString folder);

    // The bundle's folder.
    const QString& folder() const { return folder_; }

    // The path of a resource such as "more-apps.json" (it may not exist).
    QString path(const QString& resourceName) const;

    // The whole resource; none when it is missing or cannot be read.
    std::optional<QByteArray> read(const QString& resourceName) const;

    // The folder the texts of a language are read from: "<code>.lproj" inside the bundle when
    // that folder exists, else the bundle's own folder.
    QString localizedFolder(const QString& languageCode) const;

    // The string table of a language (read anew on each call): the "Localizable.json" of
    // localizedFolder(languageCode). A missing or unreadable table, or one that is not a JSON
    // object of strings, gives an empty table; entries whose value is not a string are left out.
    QHash<QString, QString> table(const QString& languageCode) const;

    // The text of `key` in the language's table, or the key itself (the English text) when the
    // table has no such entry, then filled with Platform::fillText: each "%@" takes the next
    // string of `arguments` in one pass, so an inserted name is never read as a specifier.
    QString text(const QString& key, const QString& languageCode, const QList<TextArgument>& arguments = {}) const;

private:
    QString folder_;
};

} // namespace Platform
