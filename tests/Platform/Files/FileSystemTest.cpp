/*
 * Exercises the file system helpers on real files, links and FIFOs in a temporary folder. Moves
 * and copies must leave an existing target alone and tell apart the ways they can fail. Walking
 * must report links without entering them, and resolving must cope with paths whose last parts do
 * not exist yet. Paths are passed as encoded bytes, which the fixture builds from names relative
 * to its folder.
 */
#include "Platform/Files/FileSystem.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace FS = Platform::FileSystem;

namespace {

// Each test gets a fixture of its own, so its temporary folder starts empty and is removed
// afterwards.
class FileSystemTest : public ::testing::Test {
protected:
    QByteArray at(const char* relative) const { return QFile::encodeName(temp.path()) + '/' + relative; }

    // Creates parent folders as needed. The assertion leaves only this helper when it fails; the
    // calling test goes on.
    void write(const char* relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(QFile::decodeName(at(relative))).path());
        QFile file(QFile::decodeName(at(relative)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Returns a marker for a file that cannot be opened, so a missing file is not mistaken for an
    // empty one.
    QByteArray read(const char* relative) const {
        QFile file(QFile::decodeName(at(relative)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir temp;
};

} // namespace

TEST_F(FileSystemTest, moveNeverReplacesAFile) {
    write("new", "new");
    write("taken", "old");
    EXPECT_EQ(FS::moveNoReplace(at("new"), at("taken")), FS::MoveResult::targetTaken);
    EXPECT_EQ(read("new"), QByteArray("new"));
    EXPECT_EQ(read("taken"), QByteArray("old"));
    // The link's target does not exist, so a check that follows links would call the name free;
    // the link itself still takes it.
    ASSERT_EQ(::symlink("nowhere", at("dangling").constData()), 0);
    EXPECT_EQ(FS::moveNoReplace(at("new"), at("dangling")), FS::MoveResult::targetTaken);

    EXPECT_EQ(FS::moveNoReplace(at("new"), at("free")), FS::MoveResult::moved);
    EXPECT_EQ(read("free"), QByteArray("new"));
    EXPECT_FALSE(FS::exists(at("new")));
    // A missing source is a failure of its own kind, not a taken target.
    EXPECT_EQ(FS::moveNoReplace(at("missing"), at("other")), FS::MoveResult::failed);
}

TEST_F(FileSystemTest, copyTakesOnlyARegularFileIntoANewName) {
    write("source", "data");
    ASSERT_EQ(::symlink(at("source").constData(), at("link").constData()), 0);
    ASSERT_EQ(::mkfifo(at("fifo").constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(at("folder"))));
    write("existing", "keep");

    // A FIFO would block a plain open for ever; it is refused at once.
    EXPECT_EQ(FS::copyFile(at("fifo"), at("out1")), FS::CopyResult::sourceNotRegular);
    // The link leads to a regular file and is still refused: the source itself is judged, not what
    // it points to.
    EXPECT_EQ(FS::copyFile(at("link"), at("out2")), FS::CopyResult::sourceNotRegular);
    EXPECT_EQ(FS::copyFile(at("folder"), at("out3")), FS::CopyResult::sourceNotRegular);
    EXPECT_EQ(FS::copyFile(at("missing"), at("out4")), FS::CopyResult::failed);
    EXPECT_EQ(FS::copyFile(at("source"), at("existing")), FS::CopyResult::failed);
    EXPECT_EQ(read("existing"), QByteArray("keep"));
    EXPECT_EQ(FS::copyFile(at("source"), at("no-folder/out")), FS::CopyResult::failed);
    // The refused copies must not leave an empty or partial target behind.
    for (const char* name : {"out1", "out2", "out3", "out4"}) {
        EXPECT_FALSE(FS::exists(at(name))) << name;
    }
    EXPECT_EQ(FS::copyFile(at("source"), at("copy")), FS::CopyResult::copied);
    EXPECT_EQ(read("copy"), QByteArray("data"));
}

TEST_F(FileSystemTest, walkReportsLinksWithoutFollowingThem) {
    write("top/a", "1");
    write("top/sub/b", "22");
    write("outside/c", "333");
    // If the walk followed this link, outside/c would turn up among the entries.
    ASSERT_EQ(::symlink(at("outside").constData(), at("top/to-outside").constData()), 0);
    QStringList seen;
    QStringList unreadable;
    const bool walked = FS::walk(
        at("top"),
        [&](const FS::Entry& entry) {
            // Each entry becomes path:type:size, so the file top/a with its one byte reads
            // "a:0:1"; folders show type 1 and links type 2.
            seen.append(QString::fromUtf8(entry.relativePath) + QLatin1Char(':') +
                        QString::number(static_cast<int>(entry.type)) + QLatin1Char(':') + QString::number(entry.size));
            return FS::Visit::descend;
        },
        [&](const QByteArray& path) { unreadable.append(QString::fromUtf8(path)); });
    EXPECT_TRUE(walked);
    // Folders are read in no fixed order. After sorting, "sub/b" comes before "sub:1" because '/'
    // sorts before ':'.
    seen.sort();
    // The folder's size depends on the file system, so it is read back here; a link's size is the
    // length of its target path.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a:0:1"), QStringLiteral("sub/b:0:2"), QStringLiteral("sub:1:") +
                                                               QString::number(QFileInfo(QFile::decodeName(at("top/sub"))).size()),
                                 QStringLiteral("to-outside:2:") + QString::number(at("outside").size())}));
    EXPECT_TRUE(unreadable.isEmpty());

    int visits = 0;
    // Only a, sub and to-outside are visited; sub/b is left out because sub's descendants are
    // skipped.
    EXPECT_TRUE(FS::walk(at("top"), [&](const FS::Entry&) { ++visits; return FS::Visit::skipDescendants; }, {}));
    EXPECT_EQ(visits, 3);
    EXPECT_FALSE(FS::walk(at("missing"), [](const FS::Entry&) { return FS::Visit::descend; }, {}));
}

TEST_F(FileSystemTest, resolvesPathsThatDoNotExistYet) {
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(at("real/inner"))));
    ASSERT_EQ(::symlink(at("real").constData(), at("link").constData()), 0);
    // The temporary folder may itself lie behind a link, so expected paths are built on the
    // resolved form.
    const QByteArray real = FS::resolved(at("real"));
    EXPECT_EQ(FS::resolved(at("link/inner/")), real + "/inner");
    // The existing part is resolved through the link and the missing rest is appended, giving
    // real/new/deeper.
    EXPECT_EQ(FS::resolved(at("link/new/deeper")), real + "/new/deeper");
    EXPECT_EQ(FS::resolved(at("link/inner/../new")), real + "/new");
    struct stat info {};
    ASSERT_EQ(::stat(at("real").constData(), &info), 0);
    // The path does not exist yet, so the device has to come from the existing folder it would be
    // created in.
    EXPECT_EQ(FS::deviceOf(at("link/new/deeper")), static_cast<std::uint64_t>(info.st_dev));

    write("file", "x");
    // A regular file in the way fails both as a parent and as the folder asked for.
    EXPECT_FALSE(FS::makeFolders(at("file/below")));
    EXPECT_FALSE(FS::makeFolders(at("file")));
    EXPECT_TRUE(FS::makeFolders(at("link/a/b/c")));
    EXPECT_TRUE(FS::isFolder(at("real/a/b/c")));
    // The second time is the modification time. Its 999999999 nanoseconds must be dropped, not
    // rounded up, so the stamp reads 1797000123 beside the size of 1 byte.
    const struct timespec times[2] = {{1797000000, 0}, {1797000123, 999999999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at("file").constData(), times, 0), 0);
    EXPECT_EQ(FS::regularFileStamp(at("file")), (FS::FileStamp{1, 1797000123}));
    EXPECT_EQ(FS::regularFileStamp(at("real")), std::nullopt);
    EXPECT_TRUE(FS::availableBytes(at("real")).has_value());
    EXPECT_TRUE(FS::syncFileSystem(at("real")));
}
