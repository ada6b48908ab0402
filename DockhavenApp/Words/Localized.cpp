#include "DockhavenApp/Words/Localized.h"

#include <QCoreApplication>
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

std::unique_ptr<QTranslator> installCatalogue(const QLocale& locale) {
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
        return nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("dockhaven"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace Localized
