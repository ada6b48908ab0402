/*
 * Pins down the desktop entry format: which texts parse, how values are unescaped, split into
 * lists and localized, and how an Exec line becomes program arguments. Reading has two stages that
 * must stay apart. The entry first undoes the file's string escapes, then splitExec() undoes the
 * Exec quoting. Writing goes the other way, with quoteExecArgument() before escapeString(), and
 * the last test runs the full circle.
 */
#include "Platform/Desktop/DesktopEntry.h"

#include <gtest/gtest.h>

using Platform::DesktopEntry;

namespace {

// Records a failure when the text doesn't parse, but returns an empty entry so that the caller can
// go on. The fallback is evaluated on each call, so a bare group header must itself parse.
DesktopEntry parsed(const QByteArray& text) {
    std::optional<DesktopEntry> entry = DesktopEntry::parse(text);
    EXPECT_TRUE(entry) << text.toStdString();
    return entry.value_or(*DesktopEntry::parse("[Desktop Entry]\n"));
}

} // namespace

TEST(DesktopEntry, readsKeysAsWrittenWithoutSplittingAtCommasOrSemicolons) {
    // Spaces around the equals sign are dropped, and the first of two equal keys wins. A list ends
    // an item at a semicolon unless a backslash precedes it, so Utility;System\;Tools; gives two
    // items, and the closing semicolon adds no empty third.
    const DesktopEntry entry = parsed("# comment\n"
                                      "\n"
                                      "[Desktop Entry]\n"
                                      "Name = Files, Folders; More\n"
                                      "Name=second wins nothing\n"
                                      "Comment=a\\sb\\nc\\td\\\\e\n"
                                      "Categories=Utility;System\\;Tools;\n"
                                      "Hidden=true\n"
                                      "Terminal=yes\n"
                                      "[Desktop Action new]\n"
                                      "Name=New\n");
    EXPECT_EQ(entry.string(QStringLiteral("Name")), QStringLiteral("Files, Folders; More"));
    EXPECT_EQ(entry.string(QStringLiteral("Comment")), QStringLiteral("a b\nc\td\\e"));
    EXPECT_EQ(entry.list(QStringLiteral("Categories")), (QStringList{"Utility", "System;Tools"}));
    EXPECT_EQ(entry.boolean(QStringLiteral("Hidden")), true);
    // Only true and false are booleans here, so "yes" gives no value, as distinct from false.
    EXPECT_EQ(entry.boolean(QStringLiteral("Terminal")), std::nullopt);
    EXPECT_EQ(entry.string(QStringLiteral("Name"), QStringLiteral("Desktop Action new")), QStringLiteral("New"));
    EXPECT_EQ(entry.string(QStringLiteral("Exec")), std::nullopt);
}

TEST(DesktopEntry, refusesWhatIsNotADesktopEntry) {
    // In order: empty text, a key before any group, another group first, a line without an equals
    // sign, an empty key, an unclosed header, and the same group twice. One bad line refuses the
    // whole text.
    for (const QByteArray& text : {QByteArray(""), QByteArray("Name=x\n[Desktop Entry]\n"),
                                   QByteArray("[Other]\n[Desktop Entry]\n"), QByteArray("[Desktop Entry]\njust words\n"),
                                   QByteArray("[Desktop Entry]\n=value\n"), QByteArray("[Desktop Entry\nName=x\n"),
                                   QByteArray("[Desktop Entry]\n[Desktop Entry]\n")}) {
        EXPECT_FALSE(DesktopEntry::parse(text)) << text.toStdString();
    }
}

TEST(DesktopEntry, picksTheBestLocalizedValue) {
    const DesktopEntry entry = parsed("[Desktop Entry]\n"
                                      "Name=Files\n"
                                      "Name[es]=Archivos\n"
                                      "Name[sr@latin]=Datoteke\n"
                                      "Name[pt_BR]=Arquivos\n");
    // The encoding is ignored and the country may be dropped, so es_ES.UTF-8 finds es. A different
    // country is no match: pt_PT doesn't take pt_BR and falls back to the plain name. A modifier
    // is kept, so sr_RS@latin finds sr@latin. With several locales the first that has a value
    // wins.
    const struct {
        QStringList locales;
        QString name;
    } cases[] = {
        {{"es_ES.UTF-8"}, "Archivos"},  {{"pt_BR.UTF-8"}, "Arquivos"}, {{"pt_PT"}, "Files"},
        {{"sr_RS@latin"}, "Datoteke"},  {{"de", "es"}, "Archivos"},    {{"C"}, "Files"},
        {{}, "Files"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entry.localeString(QStringLiteral("Name"), c.locales), c.name) << c.locales.join(',').toStdString();
    }
}

TEST(DesktopEntry, splitsExecLinesAsTheFormatQuotesThem) {
    // Field codes expand to nothing: a lone %f disappears, while --name=%c keeps its "--name="
    // part. A doubled percent sign gives one. Inside quotes a backslash may escape a quote,
    // backtick, dollar sign or backslash, and \q makes the line invalid. "%U" alone leaves no
    // program to run, so it is refused like an empty line.
    const struct {
        QString exec;
        std::optional<QStringList> arguments;
    } cases[] = {
        {"gedit %U", QStringList{"gedit"}},
        {"foo --name=%c -x %f", QStringList{"foo", "--name=", "-x"}},
        {"\"/opt/my app/run\" --flag", QStringList{"/opt/my app/run", "--flag"}},
        {"\"a \\\"b\\\" \\`c\\` \\$d \\\\e\"", QStringList{"a \"b\" `c` $d \\e"}},
        {"printf 100%%", QStringList{"printf", "100%"}},
        {"\"open", std::nullopt},
        {"\"bad \\q escape\"", std::nullopt},
        {"foo %z", std::nullopt},
        {"%U", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopEntry::splitExec(c.exec), c.arguments) << c.exec.toStdString();
    }
}

TEST(DesktopEntry, aQuotedArgumentReadsBackAsItselfThroughTheFile) {
    // These paths hold what either layer could damage: %c could vanish as a field code, a literal
    // backslash and n could turn into a newline, and a leading space could be trimmed after the
    // equals sign.
    for (const QString& path : {QStringLiteral("/opt/a b%c\"d/dockhaven"), QStringLiteral("/x/`$HOME`\\n/%f%%"),
                                QStringLiteral(" lead/tab\there"), QStringLiteral("/plain")}) {
        const QString exec = DesktopEntry::escapeString(DesktopEntry::quoteExecArgument(path));
        const DesktopEntry entry = parsed("[Desktop Entry]\nExec=" + exec.toUtf8() + "\n");
        const std::optional<QString> read = entry.string(QStringLiteral("Exec"));
        ASSERT_TRUE(read);
        EXPECT_EQ(DesktopEntry::splitExec(*read), QStringList{path}) << exec.toStdString();
    }
}
