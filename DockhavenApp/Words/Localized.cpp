/*
 * Looks up the app's texts through Qt's translation system, fills in their arguments and installs
 * the translation tables for one language. Lookup comes before filling, so the key is the text
 * with its placeholders. Texts follow the installed tables, while list joins its items by the
 * default QLocale.
 */
#include "DockhavenApp/Words/Localized.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace Localized {

QString text(const char* english) {
    return QCoreApplication::translate(context, english);
}

QString format(const char* english, const QList<Platform::TextArgument>& arguments) {
    return Platform::fillText(text(english), arguments);
}

QString integer(std::int64_t value) {
    return Platform::localizedInteger(value);
}

QString list(const QStringList& items) {
    return QLocale().createSeparatedList(items);
}

Catalogue::Catalogue(const QLocale& locale) {
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
        return;
    }
    // The code has no territory, so Austrian and Swiss German both look for "dockhaven-*_de.qm".
    const QString language = QLocale::languageToCode(locale.language());
    const QStringList tables = QDir(QStringLiteral(":/i18n"))
                                   .entryList({QStringLiteral("dockhaven-*_") + language + QStringLiteral(".qm")},
                                              QDir::Files, QDir::Name);
    for (const QString& table : tables) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral(":/i18n/") + table)) {
            // The application does not take ownership, so the vector must keep each translator
            // alive.
            QCoreApplication::installTranslator(translator.get());
            translators_.push_back(std::move(translator));
        }
    }
    // Finding files is not enough: if none loads, the language stays "en".
    if (!translators_.empty()) {
        language_ = language;
    }
}

// Each translator takes itself off the application when it is destroyed.
Catalogue::~Catalogue() = default;

} // namespace Localized
