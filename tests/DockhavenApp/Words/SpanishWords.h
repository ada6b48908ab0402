#pragma once

#include "DockhavenApp/Words/Localized.h"

#include <QLocale>

// Spanish texts, lists and numbers while this lives; US English again afterwards, as the test
// main sets it.
class SpanishWords {
public:
    SpanishWords() { QLocale::setDefault(QLocale(QStringLiteral("es_ES"))); }
    ~SpanishWords() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    SpanishWords(const SpanishWords&) = delete;
    SpanishWords& operator=(const SpanishWords&) = delete;

    bool isInstalled() const { return catalogue_.isInstalled(); }

private:
    Localized::Catalogue catalogue_{QLocale(QStringLiteral("es_ES"))};
};

// Names from outside that must come through every text exactly as they are.
inline const QStringList& hostileNames() {
    static const QStringList names = {
        QStringLiteral("%1"),
        QStringLiteral("%@"),
        QStringLiteral("%lld"),
        QStringLiteral("100%% & <b>x</b>"),
        QStringLiteral("\u200Fשלום\u200E"),
        QStringLiteral("bad\uFFFDlabel"),
        QString(2000, QLatin1Char('n')),
    };
    return names;
}
