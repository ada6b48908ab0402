/*
 * Follows an update from its signature through unpacking to the installed folder, and checks
 * mainly what each stage must refuse. Signature answers with a bool, while extract and
 * replaceInstall return a message on failure and nothing on success, so a true result from those
 * two means refusal. Keys and archives are made on the spot, which lets a test build archives with
 * hostile paths or links. All of the work happens in temporary folders that vanish with the test.
 */
#include "tests/support/updates/UpdateFixtures.h"

#include "Platform/SoftwareUpdate/Extractor.h"
#include "Platform/SoftwareUpdate/Installer.h"
#include "Platform/SoftwareUpdate/Signature.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using UpdateFixtures::ArchiveEntry;
using UpdateFixtures::makeArchive;
using UpdateFixtures::TestKey;
namespace Extractor = SoftwareUpdate::Extractor;
namespace Installer = SoftwareUpdate::Installer;
namespace Signature = SoftwareUpdate::Signature;

namespace {

TEST(Signature, AcceptsOnlyTheKeysOwnSignatureOverTheExactBytes) {
    const TestKey key;
    const TestKey other;
    const QByteArray data = "the archive's bytes";
    const QByteArray signature = key.sign(data);
    // A single changed bit in the data, and below in the signature, must be enough to fail; so
    // must one byte more or less at the end of the data.
    QByteArray flipped = data;
    flipped[3] = char(flipped[3] ^ 1);
    QByteArray badSignature = signature;
    badSignature[10] = char(badSignature[10] ^ 1);

    EXPECT_TRUE(Signature::verify(key.publicKey(), signature, data));
    EXPECT_FALSE(Signature::verify(key.publicKey(), signature, flipped));
    EXPECT_FALSE(Signature::verify(key.publicKey(), signature, data + "x"));
    EXPECT_FALSE(Signature::verify(key.publicKey(), signature, data.chopped(1)));
    EXPECT_FALSE(Signature::verify(key.publicKey(), badSignature, data));
    EXPECT_FALSE(Signature::verify(other.publicKey(), signature, data));
    // An empty key and a signature cut short have to give a plain false, not an error of another
    // kind.
    EXPECT_FALSE(Signature::verify(QByteArray(), signature, data));
    EXPECT_FALSE(Signature::verify(key.publicKey(), signature.left(63), data));
}

TEST(Signature, ChecksAFile) {
    const TestKey key;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("update.archive"));
    TestFiles::writeAll(path, "bytes on disk");
    EXPECT_TRUE(Signature::verifyFile(key.publicKey(), key.sign("bytes on disk"), path));
    EXPECT_FALSE(Signature::verifyFile(key.publicKey(), key.sign("other bytes"), path));
    // A file that can't be read counts as not verified, although the signature itself is genuine
    // for those bytes.
    EXPECT_FALSE(Signature::verifyFile(key.publicKey(), key.sign("bytes on disk"), folder.filePath(QStringLiteral("none"))));
}

// Gives each test a temporary folder holding the archive and, beside it, the folder it is unpacked
// into. GoogleTest builds a new fixture for every test, so no test sees what another has unpacked.
// An entry that climbs one level out of the destination lands in this folder, where it can be
// looked for.
class ExtractorTest : public ::testing::Test {
protected:
    QString write(const QByteArray& archive) {
        const QString path = work.filePath(QStringLiteral("update.archive"));
        TestFiles::writeAll(path, archive);
        return path;
    }
    // Packs the entries, writes them to disk and unpacks them with no progress callback. The
    // returned text is the reason for a failure; none means success.
    std::optional<QString> extract(const QList<ArchiveEntry>& entries, const Extractor::Limits& limits = {}) {
        return Extractor::extract(write(makeArchive(entries)), destination(), limits, nullptr);
    }
    // Creates the folder on each call, so that it exists again after a test has removed it.
    QString destination() {
        const QString path = work.filePath(QStringLiteral("extracted"));
        QDir().mkpath(path);
        return path;
    }
    QStringList extractedNames() {
        QStringList names;
        QDir dir(destination());
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            names << info.fileName();
        }
        return names;
    }
    QTemporaryDir work;
};

TEST_F(ExtractorTest, ExtractsFoldersFilesAndInnerLinksWithoutSpecialBits) {
    std::vector<double> progress;
    const QString path = write(makeArchive({
        {"app/", ArchiveEntry::Kind::folder, {}, {}, 0755},
        {"app/bin/", ArchiveEntry::Kind::folder, {}, {}, 0755},
        {"app/bin/dockhaven", ArchiveEntry::Kind::file, "#!/bin/sh\n", {}, 04755},
        {"app/VERSION", ArchiveEntry::Kind::file, "1.2\n", {}, 0666},
        {"app/bin/current", ArchiveEntry::Kind::symlink, {}, "dockhaven", 0777},
    }));
    // Returning true lets the extraction go on. The shares are collected to check that the last
    // one is exactly 1.
    const auto failure = Extractor::extract(path, destination(), {}, [&](double share) {
        progress.push_back(share);
        return true;
    });
    ASSERT_FALSE(failure) << failure->toStdString();
    EXPECT_EQ(TestFiles::readAll(destination() + QStringLiteral("/app/VERSION")), "1.2\n");
    // The link holds just "dockhaven", but symLinkTarget gives an absolute path, so it is compared
    // with the resolved path of the program.
    EXPECT_EQ(QFileInfo(destination() + QStringLiteral("/app/bin/current")).symLinkTarget(),
              QFileInfo(destination() + QStringLiteral("/app/bin/dockhaven")).canonicalFilePath());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(destination() + QStringLiteral("/app/bin/dockhaven")).constData(), &status), 0);
    // The archive asks for 04755. The mask 07777 keeps the set-user-id bit in view, so the
    // comparison with 0755 shows that this bit was dropped while the execute bits stayed.
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST_F(ExtractorTest, RefusesUnsafeArchives) {
    struct Case {
        const char* what;
        QList<ArchiveEntry> entries;
    };
    // Some rows are refused although they would end up inside: "../a" seen from a/ leads back to
    // a, but has a parent step in it. In "write through a link" the link names the destination
    // itself, so following link/../escaped would reach the folder above it. Hard links and fifos
    // are refused as kinds, and an archive with no entries is a failure too.
    const Case cases[] = {
        {"parent folder", {{"ok", ArchiveEntry::Kind::file, "x"}, {"../escaped", ArchiveEntry::Kind::file, "x"}}},
        {"inner parent folder", {{"a/../../escaped", ArchiveEntry::Kind::file, "x"}}},
        {"absolute path", {{"/tmp/dockhaven-escaped", ArchiveEntry::Kind::file, "x"}}},
        {"absolute link", {{"link", ArchiveEntry::Kind::symlink, {}, "/etc"}}},
        {"link out of the folder", {{"link", ArchiveEntry::Kind::symlink, {}, "../../etc"}}},
        {"link up and back", {{"a/", ArchiveEntry::Kind::folder}, {"a/link", ArchiveEntry::Kind::symlink, {}, "../a"}}},
        {"write through a link", {{"link", ArchiveEntry::Kind::symlink, {}, "."}, {"link/../escaped", ArchiveEntry::Kind::file, "x"}}},
        {"hard link", {{"a", ArchiveEntry::Kind::file, "x"}, {"b", ArchiveEntry::Kind::hardlink, {}, "a"}}},
        {"fifo", {{"pipe", ArchiveEntry::Kind::fifo}}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        // Clears what the row before may have left, since a refused archive can have unpacked its
        // first entries. The next extract call makes the folder again.
        QDir(destination()).removeRecursively();
        EXPECT_TRUE(extract(c.entries)) << c.what;
        // A refusal alone is not enough: the file must not have been written before the extractor
        // gave up. These two places are where the absolute path and the parent steps would lead.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/dockhaven-escaped"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("escaped")))) << c.what;
    }
}

TEST_F(ExtractorTest, RefusesAWriteThroughALinkInTheArchive) {
    const QString outside = work.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    // The link itself may not point out; a link inside that names a folder is followed by no write.
    const auto failure = extract({
        {"dir/", ArchiveEntry::Kind::folder},
        {"link", ArchiveEntry::Kind::symlink, {}, "dir"},
        {"link/file", ArchiveEntry::Kind::file, "x"},
    });
    // Here the link is harmless in itself, as it names a folder inside the destination. It is the
    // third entry, which uses the link as a folder, that has to fail.
    EXPECT_TRUE(failure);
    // Had the link been followed, link/file would have appeared as dir/file.
    EXPECT_FALSE(QFileInfo::exists(destination() + QStringLiteral("/dir/file")));
}

TEST_F(ExtractorTest, RefusesTooManyEntriesAndTooManyBytes) {
    QList<ArchiveEntry> many;
    // The files are empty, so the number of entries is the only thing that can exceed the default
    // limits.
    for (int i = 0; i < 10001; ++i) {
        many.append({QByteArray("f") + QByteArray::number(i), ArchiveEntry::Kind::file, {}});
    }
    const auto tooMany = extract(many);
    ASSERT_TRUE(tooMany);
    // The message has to name the limit that was hit; otherwise a failure for some other reason
    // would pass as well.
    EXPECT_TRUE(tooMany->contains(u"entries")) << tooMany->toStdString();

    Extractor::Limits small;
    small.maxBytes = 1000;
    // One byte over the limit of 1000, which checks the border itself.
    const auto tooLarge = extract({{"big", ArchiveEntry::Kind::file, QByteArray(1001, 'x')}}, small);
    ASSERT_TRUE(tooLarge);
    EXPECT_TRUE(tooLarge->contains(u"bytes")) << tooLarge->toStdString();
}

TEST_F(ExtractorTest, RefusesATruncatedOrForeignFile) {
    QByteArray noise(200000, '\0');
    // Random bytes hardly compress, so half of the archive still ends in the middle of the file's
    // data. The length is counted in 32-bit words, 200000 / 4 = 50000, and the fixed seed gives
    // the same bytes on each run.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QByteArray archive = makeArchive({{"a", ArchiveEntry::Kind::file, noise}});
    EXPECT_TRUE(Extractor::extract(write(archive.left(archive.size() / 2)), destination(), {}, nullptr));
    // Text that is no archive must give a failure too, and not count as an archive without
    // entries.
    EXPECT_TRUE(Extractor::extract(write("plain text, no archive"), destination(), {}, nullptr));
}

// An install counts as the user's own only if the folder exists, is given as an absolute path,
// holds the running program and can be written by the user. The calls below each break at least
// one of these.
TEST(Installer, TellsAUserWritableInstallFromAPackagedOne) {
    QTemporaryDir home;
    const QString install = home.filePath(QStringLiteral("dockhaven"));
    const QString program = install + QStringLiteral("/bin/dockhaven");
    TestFiles::writeAll(program, "program");
    EXPECT_TRUE(Installer::isUserWritableInstall(install, program));
    // A folder that does not hold the running program is not its install.
    EXPECT_FALSE(Installer::isUserWritableInstall(install, home.filePath(QStringLiteral("elsewhere/dockhaven"))));
    EXPECT_FALSE(Installer::isUserWritableInstall(install + QStringLiteral("/bin"), home.filePath(QStringLiteral("dockhaven-other"))));
    // /usr does hold this program, so the answer can't rest on the location alone.
    EXPECT_FALSE(Installer::isUserWritableInstall(QStringLiteral("/usr"), QStringLiteral("/usr/bin/env")));
    EXPECT_FALSE(Installer::isUserWritableInstall(QStringLiteral("/usr/lib/dockhaven"), program));
    EXPECT_FALSE(Installer::isUserWritableInstall(home.filePath(QStringLiteral("missing")), program));
    EXPECT_FALSE(Installer::isUserWritableInstall(QStringLiteral("relative/folder"), program));
    // An empty path must not be taken for the current folder.
    EXPECT_FALSE(Installer::isUserWritableInstall(QString(), program));
}

TEST(Installer, ReplacesTheInstallAsAWhole) {
    QTemporaryDir work;
    const QString install = work.filePath(QStringLiteral("dockhaven"));
    const QString staged = work.filePath(QStringLiteral("staged"));
    TestFiles::writeAll(install + QStringLiteral("/bin/dockhaven"), "old");
    // Exists only in the old install. It has to be gone afterwards, which shows that the folder is
    // replaced and not merged with the new one.
    TestFiles::writeAll(install + QStringLiteral("/old-only"), "old");
    TestFiles::writeAll(staged + QStringLiteral("/bin/dockhaven"), "new");
    // A relative target, so the link still leads to the program next to it after the files have
    // moved to another folder.
    QFile::link(QStringLiteral("bin/dockhaven"), staged + QStringLiteral("/run"));

    const auto failure = Installer::replaceInstall(staged, install);
    ASSERT_FALSE(failure) << failure->toStdString();
    EXPECT_EQ(TestFiles::readAll(install + QStringLiteral("/bin/dockhaven")), "new");
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/old-only")));
    // The link must lead to the installed program and not back into the staged folder.
    EXPECT_EQ(QFileInfo(install + QStringLiteral("/run")).symLinkTarget(), QFileInfo(install + QStringLiteral("/bin/dockhaven")).canonicalFilePath());
    // Just the two folders may remain: no backup or half-made copy is left beside the install, and
    // the staged folder is still there, as its files are copied.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("dockhaven"), QStringLiteral("staged")}));
}

TEST(Installer, LeavesTheInstallAloneWhenTheCopyFails) {
    QTemporaryDir work;
    const QString install = work.filePath(QStringLiteral("dockhaven"));
    TestFiles::writeAll(install + QStringLiteral("/bin/dockhaven"), "old");
    // The source folder doesn't exist, so the copy fails before the old install may be touched.
    EXPECT_TRUE(Installer::replaceInstall(work.filePath(QStringLiteral("no-such-stage")), install));
    EXPECT_EQ(TestFiles::readAll(install + QStringLiteral("/bin/dockhaven")), "old");
    // A failed attempt must clean up after itself as well, leaving the install as the only entry.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("dockhaven")});
}

} // namespace
