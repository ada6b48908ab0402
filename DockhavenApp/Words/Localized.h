#pragma once

#include "Platform/Text/TextFill.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QTranslator;

// The app's texts: each is one key of the app's string table, the English text being both the
// key and the text shown where no translation exists. "%@" stands for an inserted string and
// "%lld" for an inserted integer; both are filled in one pass, so an inserted name is shown as
// it is, whatever it contains.
namespace Localized {

// The context of every key of the app's own table (translations/dockhaven_*.ts).
inline constexpr const char* context = "Dockhaven";

// The text of a key for the current language.
QString text(const char* english);
// The text of a key, filled with the arguments in order.
QString format(const char* english, const QList<Platform::TextArgument>& arguments);

// An integer for the current locale.
QString integer(std::int64_t value);
// "A", "A and B", "A, B, and C" in the current locale's own words; empty for no items.
QString list(const QStringList& items);

// The app's tables for one language, installed on the application while this lives. Each part
// of the app keeps its own table (translations/dockhaven-PART_LANG.ts); all of a language are
// installed together.
class Catalogue {
public:
    explicit Catalogue(const QLocale& locale);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // False for English, and for a language the app has no table for.
    bool isInstalled() const { return !translators_.empty(); }
    // The language the app's texts are shown in: the locale's when a table was installed,
    // otherwise "en". The side modules speak this one too.
    QString language() const { return language_; }

private:
    std::vector<std::unique_ptr<QTranslator>> translators_;
    QString language_ = QStringLiteral("en");
};

} // namespace Localized
