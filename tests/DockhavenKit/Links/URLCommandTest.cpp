/*
 * Pins down how a dockhaven link becomes one of five commands, or nullopt when it is refused. Most
 * tests are tables that pair a link with the expected command and run it through
 * URLCommand::parse. The fixture sets HOME to a fixed folder before each test body, so links with
 * a tilde expand to the same path on every machine. The last test holds the boundary of the
 * command set: links that ask for more than a plain eject, check or lookup yield nothing extra.
 */
#include "DockhavenKit/Links/URLCommand.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using URLCommand::Check;
using URLCommand::Command;
using URLCommand::Eject;
using URLCommand::EjectAll;
using URLCommand::Open;
using URLCommand::WhatsUsing;

namespace URLCommand {
// Command is a std::variant, so GoogleTest finds this overload by argument-dependent lookup
// through the namespace of its alternatives. In the anonymous namespace below it would not be
// found, and failures would print raw bytes or indices.
void PrintTo(const Command& command, std::ostream* out) {
    std::visit(
        [out](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            // The final else prints "open" for whatever type is left, so a sixth alternative would
            // print as "open" until it gets its own branch.
            if constexpr (std::is_same_v<T, Eject>) {
                *out << "eject(" << c.drive.toStdString() << ")";
            } else if constexpr (std::is_same_v<T, Check>) {
                *out << "check(" << c.drive.toStdString() << ")";
            } else if constexpr (std::is_same_v<T, WhatsUsing>) {
                *out << "whatsUsing(" << c.paths.join(QStringLiteral(" | ")).toStdString() << ")";
            } else if constexpr (std::is_same_v<T, EjectAll>) {
                *out << "ejectAll";
            } else {
                *out << "open";
            }
        },
        command);
}
} // namespace URLCommand

namespace {

struct Case {
    const char* link;
    std::optional<Command> expected;
};

class URLCommandTest : public ::testing::Test {
protected:
    void SetUp() override { m_environment.set("HOME", "/home/tester"); }
    ScopedEnvironment m_environment;
};

// All rows share one EXPECT line, so the link is printed with a failure to tell which row broke.
void expectTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(URLCommand::parse(QString::fromUtf8(c.link)), c.expected) << c.link;
    }
}

TEST_F(URLCommandTest, everyWordReachesItsCommandAsHostAsPathAndInAnyCase) {
    struct Word {
        const char* word;
        std::optional<Command> command;
    };
    // The links below carry both a drive and a path, so one set of forms serves every word: eject
    // and check take the drive, the lookup words take the path, and eject-all and open ignore
    // both. A word one letter off, such as "ejectt", is refused, not matched by prefix.
    const std::vector<Word> words{
        {"eject-all", EjectAll{}},
        {"ejectall", EjectAll{}},
        {"eject_all", EjectAll{}},
        {"eject", Eject{QStringLiteral("Photos")}},
        {"check", Check{QStringLiteral("Photos")}},
        {"show", Check{QStringLiteral("Photos")}},
        {"whats-using", WhatsUsing{{QStringLiteral("/tmp/a")}}},
        {"what-is-using", WhatsUsing{{QStringLiteral("/tmp/a")}}},
        {"using", WhatsUsing{{QStringLiteral("/tmp/a")}}},
        {"lookup", WhatsUsing{{QStringLiteral("/tmp/a")}}},
        {"keywright", WhatsUsing{{QStringLiteral("/tmp/a")}}},
        {"open", Open{}},
        {"unknown", std::nullopt},
        {"ejectt", std::nullopt},
    };
    // The word is tried as host, as a path without slashes, as a path with a trailing slash and
    // after an empty host. The last two forms vary the case of the scheme and item names, and the
    // very last uses File in place of Path.
    const QStringList forms{QStringLiteral("dockhaven://%1?drive=Photos&path=/tmp/a"),
                            QStringLiteral("dockhaven:%1?drive=Photos&path=/tmp/a"),
                            QStringLiteral("dockhaven:/%1/?drive=Photos&path=/tmp/a"),
                            QStringLiteral("dockhaven:///%1?drive=Photos&path=/tmp/a"),
                            QStringLiteral("DOCKHAVEN://%1?DRIVE=Photos&PATH=/tmp/a"),
                            QStringLiteral("DockHaven://%1/?Drive=Photos&File=/tmp/a")};
    for (const Word& w : words) {
        for (const QString& form : forms) {
            const QString lower = form.arg(QString::fromUtf8(w.word));
            // Only the word is upper-cased. The item values keep their case, since "Photos" has to
            // come back unchanged.
            const QString upper = form.arg(QString::fromUtf8(w.word).toUpper());
            EXPECT_EQ(URLCommand::parse(lower), w.command) << lower.toStdString();
            EXPECT_EQ(URLCommand::parse(upper), w.command) << upper.toStdString();
        }
        // Percent-encoded, every character of the word.
        QString encoded;
        for (const char* p = w.word; *p; ++p) {
            // The first percent sign is literal and %1 takes two hex digits, padded with a zero:
            // 'e' is 0x65 and becomes "%65", so "eject" turns into "%65%6a%65%63%74".
            encoded += QStringLiteral("%%1").arg(static_cast<unsigned char>(*p), 2, 16, QLatin1Char('0'));
        }
        // A single arg() call inserts the encoded word, so its own percent sequences are not taken
        // for further place markers. This link also covers the item names volume and folder.
        const QString link = QStringLiteral("dockhaven://%1?volume=Photos&folder=/tmp/a").arg(encoded);
        EXPECT_EQ(URLCommand::parse(link), w.command) << link.toStdString();
    }
}

TEST_F(URLCommandTest, schemeAndShapeOfTheLink) {
    // A link without a word means open, even when it carries a drive, while an unknown word or a
    // foreign scheme gives nullopt. The scheme must match as a whole, so "dockhavenx" fails
    // although it starts the same way.
    expectTable({
        {"dockhaven://", Open{}},
        {"dockhaven:", Open{}},
        {"dockhaven:/", Open{}},
        {"dockhaven://open", Open{}},
        {"dockhaven://?drive=Photos", Open{}},
        {"dockhaven://unknown", std::nullopt},
        {"", std::nullopt},
        {"eject", std::nullopt},
        {"://eject", std::nullopt},
        {"dockhavenx://eject", std::nullopt},
        {"https://eject?drive=Photos", std::nullopt},
        {"file:///tmp/a", std::nullopt},
        {"dock haven://eject", std::nullopt},
        // user information and a port are not part of the word
        {"dockhaven://someone@eject:99?drive=Photos", Eject{QStringLiteral("Photos")}},
        // a fragment is no query item
        {"dockhaven://eject#drive=Photos", EjectAll{}},
        {"dockhaven://eject?drive=Photos#x", Eject{QStringLiteral("Photos")}},
    });
}

TEST_F(URLCommandTest, driveValue) {
    // A drive value that is missing or blank after trimming has two outcomes: eject falls back to
    // EjectAll, but check has nothing to check and gives nullopt. Trimming covers Unicode blanks
    // too, such as the em space and line separator around "Fotosñ". An incomplete escape such as
    // "%1" stays as literal text.
    expectTable({
        {"DOCKHAVEN://EJECT?Drive=Photos", Eject{QStringLiteral("Photos")}},
        {"dockhaven://eject?name=Photos", Eject{QStringLiteral("Photos")}},
        {"dockhaven://eject?volume=Photos", Eject{QStringLiteral("Photos")}},
        {"dockhaven://eject?drive=%20", EjectAll{}},
        {"dockhaven://check?drive=%20", std::nullopt},
        {"dockhaven://eject?drive=", EjectAll{}},
        {"dockhaven://eject?drive", EjectAll{}},
        {"dockhaven://check?drive", std::nullopt},
        {"dockhaven://eject", EjectAll{}},
        {"dockhaven://check", std::nullopt},
        // the first drive-name item decides, even an empty one
        {"dockhaven://eject?drive=&name=Photos", EjectAll{}},
        {"dockhaven://eject?drive&name=Photos", EjectAll{}},
        {"dockhaven://eject?other=1&name=Photos&drive=Music", Eject{QStringLiteral("Photos")}},
        // trimmed of blanks and line breaks, case kept, "+" kept, inner text kept
        {"dockhaven://eject?drive=%20%0A%09My%20Drive%0D%0A", Eject{QStringLiteral("My Drive")}},
        {"dockhaven://eject?drive=a+b", Eject{QStringLiteral("a+b")}},
        {"dockhaven://eject?drive=%E2%80%83Fotos%C3%B1%E2%80%A8", Eject{QStringLiteral("Fotos\u00f1")}},
        {"dockhaven://eject?drive=a%26b%3Dc", Eject{QStringLiteral("a&b=c")}},
        {"dockhaven://eject?drive=%1", Eject{QStringLiteral("%1")}},
        {"dockhaven://eject?drive=Two%0ALines", Eject{QStringLiteral("Two\nLines")}},
        {"dockhaven://check?drive=<b>Photos</b>", Check{QStringLiteral("<b>Photos</b>")}},
        // raw blanks, as a shell might pass them
        {"dockhaven://eject?drive=My Drive", Eject{QStringLiteral("My Drive")}},
    });
}

TEST_F(URLCommandTest, pathsAreAbsoluteAfterTildeExpansion) {
    // The path, file and folder items are collected in link order, not grouped by name, and a
    // drive item is passed over: /b, /a, /d. Values that are blank or still relative after tilde
    // expansion are dropped, so "~/Documents" survives next to "notes.txt". If none is left, the
    // whole link is refused.
    expectTable({
        {"dockhaven://whats-using?path=~/Documents&file=notes.txt", WhatsUsing{{QStringLiteral("/home/tester/Documents")}}},
        {"dockhaven://whats-using?file=notes.txt", std::nullopt},
        {"dockhaven://whats-using", std::nullopt},
        {"dockhaven://whats-using?path=&file&folder=%20", std::nullopt},
        {"dockhaven://whats-using?path=~", WhatsUsing{{QStringLiteral("/home/tester")}}},
        {"dockhaven://whats-using?path=~nosuchuser-dockhaven/x", std::nullopt},
        {"dockhaven://whats-using?folder=/b&PATH=/a&drive=/c&File=/d",
         WhatsUsing{{QStringLiteral("/b"), QStringLiteral("/a"), QStringLiteral("/d")}}},
        {"dockhaven://whats-using?path=%20/tmp/with%20blank%0A", WhatsUsing{{QStringLiteral("/tmp/with blank")}}},
        {"dockhaven://whats-using?path=/tmp/new%0Aline/x", WhatsUsing{{QStringLiteral("/tmp/new\nline/x")}}},
        {"dockhaven://whats-using?path=./a&path=../b&path=a/b", std::nullopt},
        {"dockhaven://whats-using?path=%2Ftmp%2Fa", WhatsUsing{{QStringLiteral("/tmp/a")}}},
    });
}

TEST_F(URLCommandTest, tildeOfANamedUserIsThatUsersHome) {
    struct passwd* self = ::getpwuid(::getuid());
    ASSERT_NE(self, nullptr);
    // getpwuid returns static storage that a later passwd lookup may overwrite, so name and home
    // are copied before expandTilde runs.
    const QString name = QString::fromLocal8Bit(self->pw_name);
    const QString home = QString::fromLocal8Bit(self->pw_dir);
    // A named user's home comes from the passwd entry, whereas a bare "~/" follows HOME, which the
    // fixture has set to /home/tester. A tilde that is not the first character is left alone.
    EXPECT_EQ(URLCommand::expandTilde(QStringLiteral("~") + name + QStringLiteral("/x")), home + QStringLiteral("/x"));
    EXPECT_EQ(URLCommand::expandTilde(QStringLiteral("~/")), QStringLiteral("/home/tester/"));
    EXPECT_EQ(URLCommand::expandTilde(QStringLiteral("/a/~")), QStringLiteral("/a/~"));
}

TEST_F(URLCommandTest, largeInputs) {
    const QString longName(10 * 1024, u'x');
    // A name of 10240 characters comes through whole, with no cut. The same length of blanks trims
    // to nothing, and check then refuses it.
    EXPECT_EQ(URLCommand::parse(QStringLiteral("dockhaven://eject?drive=") + longName), Command(Eject{longName}));
    EXPECT_EQ(URLCommand::parse(QStringLiteral("dockhaven://check?drive=") + QString(10 * 1024, u' ')), std::nullopt);

    QString link = QStringLiteral("dockhaven://whats-using?");
    QStringList expected;
    for (int i = 0; i < 1000; ++i) {
        // Each round appends a trailing "&", so the finished link ends in an empty item. That item
        // must add no path to the 1000 expected ones.
        link += QStringLiteral("path=/tmp/file%1&").arg(i);
        expected.append(QStringLiteral("/tmp/file%1").arg(i));
    }
    EXPECT_EQ(URLCommand::parse(link), Command(WhatsUsing{expected}));
}

// Links come from any web page or program, so none of them may do more than an ordinary eject:
// no word or item forces an eject, quits apps, ends processes or stops a backup.
TEST_F(URLCommandTest, noLinkCanForceOrQuitOrStopABackup) {
    const QStringList words{QStringLiteral("force-eject"), QStringLiteral("forceeject"), QStringLiteral("force"),
                            QStringLiteral("quit"),        QStringLiteral("quit-apps"),  QStringLiteral("kill"),
                            QStringLiteral("terminate"),   QStringLiteral("stop-backup"), QStringLiteral("stop"),
                            QStringLiteral("quit-and-eject"), QStringLiteral("release")};
    for (const QString& word : words) {
        // Each link names a valid drive, so the refusal is due to the word alone.
        EXPECT_EQ(URLCommand::parse(QStringLiteral("dockhaven://") + word + QStringLiteral("?drive=Photos")), std::nullopt)
            << word.toStdString();
    }
    // Extra items change nothing: the eject stays the plain one by name.
    EXPECT_EQ(URLCommand::parse(QStringLiteral("dockhaven://eject?drive=Photos&force=1&quit=true&kill=1&stopBackup=1")),
              Command(Eject{QStringLiteral("Photos")}));
    // The command set itself has no case that could: every case is one of these five.
    static_assert(std::variant_size_v<Command> == 5);
}

} // namespace
