/*
 * Checks that placeholders in a pattern are filled from typed arguments and that integers are
 * grouped by the default locale. Tests share that process-wide locale: the fixture sets en_US
 * before each test, some switch it themselves, and TearDown returns it to C.
 */
#include "Platform/Text/TextFill.h"
#include "tests/support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using Platform::fillText;
using Platform::TextArgument;

namespace {

struct FillCase {
    const char* pattern;
    QList<TextArgument> arguments;
    const char* expected;
};

class TextFillTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(TextFillTest, fillsInOnePassAndNeverRescansInsertedText) {
    // In the second case the inserted "%@" stays as text and B goes to the pattern's own second
    // placeholder. A placeholder with no argument, or one of the wrong type, is left as written.
    const QList<FillCase> cases = {
        {"%@ ejected.", {QStringLiteral("Photos")}, "Photos ejected."},
        {"%@ and %@", {QStringLiteral("%@"), QStringLiteral("B")}, "%@ and B"},
        {"%@ has %lld files", {QStringLiteral("%lld"), std::int64_t{3}}, "%lld has 3 files"},
        {"Name: %@", {QStringLiteral("%1 <b>x</b> &")}, "Name: %1 <b>x</b> &"},
        {"%lld of %lld", {std::int64_t{1234}, std::int64_t{-5}}, "1,234 of -5"},
        {"100%% done", {}, "100% done"},
        {"50% off %@", {QStringLiteral("now")}, "50% off now"},
        {"missing %@ here", {}, "missing %@ here"},
        {"wrong kind %lld", {QStringLiteral("x")}, "wrong kind %lld"},
        {"trailing %", {}, "trailing %"},
    };
    for (const FillCase& c : cases) {
        EXPECT_EQ(fillText(QString::fromUtf8(c.pattern), c.arguments), QString::fromUtf8(c.expected)) << c.pattern;
    }
}

TEST_F(TextFillTest, integersFollowTheLocale) {
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(fillText(QStringLiteral("%lld Dateien"), {std::int64_t{1234567}}), QStringLiteral("1.234.567 Dateien"));
}

TEST_F(TextFillTest, localesThatGroupFromFiveDigitsGroupEveryLongerNumber) {
    QLocale::setDefault(QLocale(QStringLiteral("es_ES")));
    // Spanish groups from five digits on: 1234 stays whole but 12345 becomes 12.345. The minimum
    // has no positive counterpart in 64 bits, so negating it before formatting would overflow.
    const struct {
        std::int64_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {1234, "1234"},
        {-1234, "-1234"},
        {12345, "12.345"},
        {1234567, "1.234.567"},
        {-1234567, "-1.234.567"},
        {1234567890, "1.234.567.890"},
        {std::numeric_limits<std::int64_t>::max(), "9.223.372.036.854.775.807"},
        {std::numeric_limits<std::int64_t>::min(), "-9.223.372.036.854.775.808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::localizedInteger(c.value), QString::fromUtf8(c.expected)) << c.value;
    }
    // Switching back shows that the four-digit exception belongs to the locale and does not stick.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(Platform::localizedInteger(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(Platform::localizedInteger(1234), QStringLiteral("1,234"));
}
