/*
 * Checks how parse() turns the program's arguments and working folder into a Command, a variant
 * with one type for each thing the program can be asked to do. One table pairs arguments with the
 * exact command expected, and a second lists arguments that must come out as Usage. PrintTo gives
 * failures a readable form of both commands.
 */
#include "DockhavenApp/Shell/CommandLine.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace CommandLine {
// Googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the command types.
void PrintTo(const Command& command, std::ostream* out) {
    std::visit(
        [out](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            // The chain ends in a plain else, so a type added to Command prints as "usage" until
            // it gets a branch of its own.
            if constexpr (std::is_same_v<T, Start>) {
                *out << "start(" << c.links.join(u' ').toStdString() << ")";
            } else if constexpr (std::is_same_v<T, EjectAll>) {
                *out << "ejectAll";
            } else if constexpr (std::is_same_v<T, Eject>) {
                *out << "eject(" << c.name.toStdString() << ")";
            } else if constexpr (std::is_same_v<T, WhatsUsing>) {
                *out << "whatsUsing(" << c.paths.join(QStringLiteral(" | ")).toStdString() << ")";
            } else if constexpr (std::is_same_v<T, Help>) {
                *out << "help";
            } else if constexpr (std::is_same_v<T, Version>) {
                *out << "version";
            } else {
                *out << "usage";
            }
        },
        command);
}
} // namespace CommandLine

namespace {

using namespace CommandLine;

TEST(CommandLineTest, table) {
    // Relative paths are expected to be joined to this folder as text, without tidying: "../c"
    // becomes "/home/u/work/../c", and the absolute "/a" stays as it is.
    const QString cwd = QStringLiteral("/home/u/work");
    struct Case {
        QStringList arguments;
        Command expected;
    };
    // The first "--" ends the options and is dropped, and what follows is taken literally:
    // {"eject", "--", "--"} ejects a drive named "--". A lone "-" is a path even without it. An
    // empty drive name is kept, whereas an empty path is dropped beside a real one. "whats-using
    // --" with nothing after it is a valid command with no paths, which is what a file manager's
    // entry gives when no files are selected.
    const std::vector<Case> cases{
        {{}, Start{}},
        {{QStringLiteral("dockhaven://eject?drive=Photos")},
         Start{{QStringLiteral("dockhaven://eject?drive=Photos")}}},
        {{QStringLiteral("DOCKHAVEN:open"), QStringLiteral("dockhaven://check?drive=A")},
         Start{{QStringLiteral("DOCKHAVEN:open"), QStringLiteral("dockhaven://check?drive=A")}}},
        {{QStringLiteral("--"), QStringLiteral("dockhaven://open")},
         Start{{QStringLiteral("dockhaven://open")}}},
        {{QStringLiteral("eject-all")}, EjectAll{}},
        {{QStringLiteral("eject"), QStringLiteral("Photos")}, Eject{QStringLiteral("Photos")}},
        {{QStringLiteral("eject"), QStringLiteral("My Drive $(x) `y` %1")},
         Eject{QStringLiteral("My Drive $(x) `y` %1")}},
        {{QStringLiteral("eject"), QStringLiteral("--"), QStringLiteral("--eject-all")},
         Eject{QStringLiteral("--eject-all")}},
        {{QStringLiteral("eject"), QStringLiteral("--"), QStringLiteral("--")}, Eject{QStringLiteral("--")}},
        {{QStringLiteral("eject"), QString()}, Eject{QString()}},
        {{QStringLiteral("whats-using"), QStringLiteral("/a"), QStringLiteral("b"), QStringLiteral("../c")},
         WhatsUsing{
             {QStringLiteral("/a"), QStringLiteral("/home/u/work/b"), QStringLiteral("/home/u/work/../c")}}},
        {{QStringLiteral("whats-using"), QStringLiteral("--"), QStringLiteral("--eject-all"),
          QStringLiteral("-")},
         WhatsUsing{{QStringLiteral("/home/u/work/--eject-all"), QStringLiteral("/home/u/work/-")}}},
        {{QStringLiteral("whats-using"), QStringLiteral("--"), QStringLiteral("--"),
          QStringLiteral("eject-all")},
         WhatsUsing{{QStringLiteral("/home/u/work/--"), QStringLiteral("/home/u/work/eject-all")}}},
        {{QStringLiteral("whats-using"), QStringLiteral("new\nline"), QString()},
         WhatsUsing{{QStringLiteral("/home/u/work/new\nline")}}},
        {{QStringLiteral("whats-using"), QStringLiteral("--")}, WhatsUsing{}},
        {{QStringLiteral("whats-using"), QStringLiteral("-")},
         WhatsUsing{{QStringLiteral("/home/u/work/-")}}},
        {{QStringLiteral("--help")}, Help{}},
        {{QStringLiteral("-h")}, Help{}},
        {{QStringLiteral("--version")}, Version{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.arguments, cwd), c.expected) << c.arguments.join(u' ').toStdString();
    }

    // These sit close to accepted forms. Without "--" an argument such as "--force" is refused
    // even between two good paths, and eject takes exactly one name. Bare "whats-using" is wrong,
    // as it is with only an empty path, although "whats-using --" is accepted. Command words are
    // case-sensitive, so "EJECT-ALL" fails, while the link scheme in "DOCKHAVEN:open" is not.
    const std::vector<QStringList> wrong{
        {QStringLiteral("eject-all"), QStringLiteral("Photos")},
        {QStringLiteral("eject")},
        {QStringLiteral("eject"), QStringLiteral("A"), QStringLiteral("B")},
        {QStringLiteral("eject"), QStringLiteral("--force")},
        {QStringLiteral("eject"), QStringLiteral("--")},
        {QStringLiteral("whats-using"), QStringLiteral("--eject-all")},
        {QStringLiteral("whats-using")},
        {QStringLiteral("whats-using"), QString()},
        {QStringLiteral("whats-using"), QStringLiteral("a"), QStringLiteral("--force"), QStringLiteral("b")},
        {QStringLiteral("--eject-all")},
        {QStringLiteral("Photos")},
        {QStringLiteral("dockhaven://open"), QStringLiteral("eject-all")},
        {QStringLiteral("https://example.com")},
        {QStringLiteral("EJECT-ALL")},
        {QStringLiteral("--version"), QStringLiteral("x")},
        {QStringLiteral("-v")},
    };
    // Only the type is checked, so these cases say nothing of what a Usage may carry.
    for (const QStringList& arguments : wrong) {
        EXPECT_TRUE(std::holds_alternative<Usage>(parse(arguments, cwd))) << arguments.join(u' ').toStdString();
    }
}

// With "/" as the working folder the join must not double the slash: "x" gives "/x", not "//x".
// The expected value is wrapped in Command so that both sides of the comparison have the same
// type.
TEST(CommandLineTest, aWorkingFolderWithATrailingSlash) {
    EXPECT_EQ(parse({QStringLiteral("whats-using"), QStringLiteral("x")}, QStringLiteral("/")),
              Command(WhatsUsing{{QStringLiteral("/x")}}));
}

} // namespace
