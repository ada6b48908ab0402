#include "Platform/Text/TerminalText.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using Platform::terminalSafe;

TEST(TerminalText, controlCharactersOfOutsideNamesAreShownEscapedAndEverythingElseAsItIs) {
    struct Case {
        QString text;
        QString shown;
    };
    const QList<Case> cases{
        // A drive label that would clear the screen.
        {QStringLiteral("\x1b[2J ejected."), QStringLiteral("\\x1b[2J ejected.")},
        // A process named with a bell and a colour sequence.
        {QStringLiteral("\a\x1b[31mred"), QStringLiteral("\\x07\\x1b[31mred")},
        {QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral("\\x00nul")},
        {QStringLiteral("tab\there\rback"), QStringLiteral("tab\\x09here\\x0dback")},
        {QStringLiteral("del\x7f"), QStringLiteral("del\\x7f")},
        // C1 controls: CSI alone starts a sequence on some terminals.
        {QStringLiteral("csi") + QChar(0x9b) + QStringLiteral("2J") + QChar(0x85) + QChar(0x80),
         QStringLiteral("csi\\u009b2J\\u0085\\u0080")},
        // The printed texts are lines; letters, marks and symbols of every script stay.
        {QStringLiteral("Fotos de mamá\n“Ω” 写真 ⏏\n"), QStringLiteral("Fotos de mamá\n“Ω” 写真 ⏏\n")},
        {QStringLiteral("nbsp") + QChar(0xa0) + QStringLiteral("end"),
         QStringLiteral("nbsp") + QChar(0xa0) + QStringLiteral("end")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminalSafe(c.text), c.shown) << c.text.toStdString();
    }
    EXPECT_EQ(Platform::terminalSafeUtf8(QStringLiteral("\x1b[2Já")), QByteArray("\\x1b[2J\xc3\xa1"));
}
