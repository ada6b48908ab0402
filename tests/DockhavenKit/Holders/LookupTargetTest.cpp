/*
 * Checks how a file or folder chosen by the user becomes a lookup target and how held paths are
 * compared with it. The first tests work on text alone: normalising, covering, matching by device
 * and inode, and naming. The later ones create real files, links, raw-byte names and very deep
 * folders, because resolving depends on the file system. The last stores a target as JSON and
 * reads it back.
 */
#include "DockhavenKit/Holders/LookupTarget.h"
#include "Platform/DeviceNumber.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace {

// The same visible name in two Unicode forms: an e followed by a combining accent, and a single
// accented letter.
const QString decomposed = QStringLiteral("/Volumes/Cafe\u0301");
const QString precomposed = QStringLiteral("/Volumes/Caf\u00e9");

// Takes bytes, so a name that is not valid UTF-8 reaches the system unchanged. The descriptor is
// closed at once, as only the file's existence matters.
bool makeFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

TEST(LookupTarget, normalisedPaths) {
    // The data volume's prefix is removed only when a slash follows it, which leaves "Database"
    // and the bare volume path alone. Closing slashes go too, except that a path made of nothing
    // else stays "/", and an empty path stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"/System/Volumes/Data/Users/a/", "/Users/a"},
        {"/System/Volumes/Data/", "/"},
        {"/System/Volumes/Data", "/System/Volumes/Data"},
        {"/System/Volumes/Database/x", "/System/Volumes/Database/x"},
        {"///", "/"},
        {"/", "/"},
        {"/a/b//", "/a/b"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(LookupTarget::normalizedPath(QString::fromUtf8(path)), QString::fromUtf8(expected));
    }
}

TEST(LookupTarget, coveringAndMatching) {
    struct Case {
        QString path;
        QString target;
        bool folder;
        bool covered;
    };
    // A folder covers itself and what is below it; a file covers only itself. Both sides are
    // normalised first, so the data volume prefix may be on either one and the two Unicode forms
    // agree, but case still counts. A relative path is not below "/".
    const Case cases[] = {
        {"/Volumes/Disk", "/Volumes/Disk", true, true},
        {"/Volumes/Disk/x", "/Volumes/Disk", true, true},
        {"/Volumes/Disk/x", "/Volumes/Disk/", true, true},
        {"/Volumes/Disk2/x", "/Volumes/Disk", true, false},
        {"/anything/at/all", "/", true, true},
        {"/", "/", true, true},
        {"relative", "/", true, false},
        {"/Volumes/Disk/file", "/Volumes/Disk/file", false, true},
        {"/Volumes/Disk/file/x", "/Volumes/Disk/file", false, false},
        {"/System/Volumes/Data/Users/a/f", "/Users/a", true, true},
        {"/Users/a/f", "/System/Volumes/Data/Users/a", true, true},
        {decomposed + "/f", precomposed, true, true},
        {"/volumes/disk/x", "/Volumes/Disk", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.path + " in " + c.target).toStdString());
        EXPECT_EQ(LookupTarget::covers(c.path, c.target, c.folder), c.covered);
    }

    const LookupTarget file{QStringLiteral("/data/report.txt"), false, 7, 1234};
    const LookupTarget noInode{QStringLiteral("/data/other.txt"), false, 7, 0};
    EXPECT_TRUE(LookupTarget::matches(QStringLiteral("/elsewhere/hardlink"), 7, 1234, file));
    // Inode numbers are unique only within one device, so 1234 on device 8 is another file.
    EXPECT_FALSE(LookupTarget::matches(QStringLiteral("/elsewhere/hardlink"), 8, 1234, file));
    // An equal path is enough by itself, even when device and inode both differ.
    EXPECT_TRUE(LookupTarget::matches(QStringLiteral("/data/report.txt"), 99, 1, file));
    // Inode 0 means unknown. Without this rule, all files of unknown inode on device 7 would count
    // as the same file.
    EXPECT_FALSE(LookupTarget::matches(QStringLiteral("/elsewhere/x"), 7, 0, noInode));
    EXPECT_TRUE(LookupTarget::matchesAny(QStringLiteral("/data/other.txt"), 0, 0, {file, noInode}));
    EXPECT_FALSE(LookupTarget::matchesAny(QStringLiteral("/x"), 7, 1234, {}));
    EXPECT_TRUE(LookupTarget::coversAny(QStringLiteral("/data/report.txt"), {noInode, file}));
    // Covering looks at paths only, so a hard link that matches would find is not covered.
    EXPECT_FALSE(LookupTarget::coversAny(QStringLiteral("/elsewhere/hardlink"), {file}));
}

TEST(LookupTarget, relativeAndDisplayNames) {
    struct Case {
        QString held;
        QString target;
        bool folder;
        QString expected;
    };
    // Below a folder target the name is the rest of the path, "a/b.txt"; for the folder itself, a
    // file target or an unrelated path it is the last component. Root has no last component and
    // stays "/".
    const Case cases[] = {
        {"/Volumes/D", "/Volumes/D", true, "D"},
        {"/Volumes/D/", "/Volumes/D/", true, "D"},
        {"/", "/", true, "/"},
        {"/Volumes/D/a/b.txt", "/Volumes/D", true, "a/b.txt"},
        {"/Volumes/D/a/b.txt", "/", true, "Volumes/D/a/b.txt"},
        {"/Volumes/E/c.txt", "/Volumes/D", true, "c.txt"},
        {"/Volumes/D/a/b.txt", "/Volumes/D", false, "b.txt"},
        {"/System/Volumes/Data/Users/a/x", "/Users/a", true, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.held + " in " + c.target).toStdString());
        EXPECT_EQ(LookupTarget::relativeName(c.held, c.target, c.folder), c.expected);
    }
    EXPECT_EQ((LookupTarget{QStringLiteral("/"), true, 1, 2}.displayName()), QStringLiteral("/"));
    EXPECT_EQ((LookupTarget{QStringLiteral("/a/b.txt"), false, 1, 2}.displayName()), QStringLiteral("b.txt"));
}

TEST(LookupTarget, madeFromRealFilesAndLinks) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder may itself be reached through a link. Targets hold resolved paths, so
    // the expected ones must start from the resolved folder.
    const QByteArray base = QFile::encodeName(QDir(dir.path()).canonicalPath());
    const QByteArray file = base + "/file.txt";
    ASSERT_TRUE(makeFile(file));
    ASSERT_EQ(::symlink(file.constData(), (base + "/link").constData()), 0);
    // "missing" is never created, so this link leads nowhere.
    ASSERT_EQ(::symlink((base + "/missing").constData(), (base + "/broken").constData()), 0);
    ASSERT_EQ(::symlink(base.constData(), (base + "/folderlink").constData()), 0);

    struct stat info {};
    ASSERT_EQ(::stat(file.constData(), &info), 0);
    const LookupTarget expected{QString::fromUtf8(file), false, Platform::encodeDevice(info.st_dev), info.st_ino};
    // The direct path, the link, its URL and the form with "/./" must all give one and the same
    // target, that of the file and not of the link.
    EXPECT_EQ(LookupTarget::fromLocalPath(file), expected);
    EXPECT_EQ(LookupTarget::fromLocalPath(base + "/link"), expected);
    EXPECT_EQ(LookupTarget::fromUrl(QUrl::fromLocalFile(QString::fromUtf8(base + "/link"))), expected);
    EXPECT_EQ(LookupTarget::fromLocalPath(base + "/./link"), expected);

    const auto folder = LookupTarget::fromLocalPath(base + "/folderlink");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isFolder);
    EXPECT_EQ(folder->path, QString::fromUtf8(base));

    // A link without a destination is treated like a path that does not exist: there is no target.
    EXPECT_EQ(LookupTarget::fromLocalPath(base + "/broken"), std::nullopt);
    EXPECT_EQ(LookupTarget::fromLocalPath(base + "/missing"), std::nullopt);
    EXPECT_EQ(LookupTarget::fromLocalPath(QByteArray()), std::nullopt);
    EXPECT_EQ(LookupTarget::fromUrl(QUrl(QStringLiteral("https://example.com/file.txt"))), std::nullopt);
}

// A name that is not UTF-8 (a Latin-1 name from an old stick) is stat'ed by its own bytes;
// decoded text would name a different file or none.
TEST(LookupTarget, statsTheRawBytesOfANameThatIsNotUtf8) {
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(QDir(dir.path()).canonicalPath());
    // Byte E9 is an accented e in Latin-1, but followed by a dot it is not valid UTF-8.
    const QByteArray latin = base + "/caf\xe9.txt";
    ASSERT_TRUE(makeFile(latin));
    struct stat info {};
    ASSERT_EQ(::stat(latin.constData(), &info), 0);
    const auto target = LookupTarget::fromLocalPath(latin);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->inode, info.st_ino);
    // Built from percent-encoded text so that the single byte E9 survives as %E9; encoding a
    // QString would produce the two UTF-8 bytes instead. Slashes in the base are left as they are.
    const auto fromUrl = LookupTarget::fromUrl(QUrl(QStringLiteral("file://") + QString::fromLatin1(
                                                                                     base.toPercentEncoding("/")
                                                                                     + "/caf%E9.txt")));
    // The temporary folder can only remove names it can spell as text.
    ::unlink(latin.constData());
    ASSERT_TRUE(fromUrl);
    EXPECT_EQ(fromUrl->inode, info.st_ino);
}

// Longer than the 1,024-byte buffer a literal port would use, and (built through descriptors)
// longer than PATH_MAX, where realpath must fail cleanly instead of writing past a buffer.
TEST(LookupTarget, resolvesLongPathsAndRefusesOverlongOnes) {
    QTemporaryDir dir;
    QByteArray path = QFile::encodeName(QDir(dir.path()).canonicalPath());
    const QByteArray piece(200, 'd');
    // One descriptor per level, kept so the tree can be taken down again bottom-up (a path this
    // long cannot be removed by name).
    std::vector<int> levels{::open(path.constData(), O_DIRECTORY | O_RDONLY)};
    ASSERT_GE(levels.back(), 0);
    // Goes from the deepest level up, as only empty folders can be removed, and removes each one
    // through its parent's descriptor. Level 0 is the temporary folder itself, so it is closed but
    // left in place.
    const auto removeTree = [&levels, &piece] {
        for (size_t i = levels.size() - 1; i > 0; --i) {
            ::close(levels[i]);
            ::unlinkat(levels[i - 1], piece.constData(), AT_REMOVEDIR);
        }
        ::close(levels.front());
        levels.resize(1);
    };
    QByteArray longPath;
    while (path.size() < 4400) {
        // Creating relative to the deepest open folder keeps the name given to the system at 200
        // bytes, however long the whole path has become.
        if (::mkdirat(levels.back(), piece.constData(), 0755) != 0) {
            break;
        }
        const int next = ::openat(levels.back(), piece.constData(), O_DIRECTORY | O_RDONLY);
        if (next < 0) {
            break;
        }
        levels.push_back(next);
        path += "/" + piece;
        // Keeps the first path over 1,500 bytes. Each level adds 201 bytes, so a base of 20 bytes
        // gets there at the eighth level with 1,628.
        if (longPath.isEmpty() && path.size() > 1500) {
            longPath = path;
        }
    }
    // Recorded now but asserted only after the tree is gone, because a failed ASSERT leaves the
    // test at once and would skip the removal. Both lookups run before it, while the folders still
    // exist.
    const bool built = path.size() >= 4400;
    const auto made = LookupTarget::fromLocalPath(longPath);
    const auto overlong = LookupTarget::fromLocalPath(path);
    removeTree();
    ASSERT_TRUE(built);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isFolder);
    EXPECT_EQ(made->path.toUtf8(), longPath);
    EXPECT_EQ(overlong, std::nullopt);
}

TEST(LookupTarget, jsonRoundTrip) {
    // Both numbers are chosen to be hard to store: the largest 32-bit device, and an inode beyond
    // what a double holds exactly or a signed 64-bit number can reach. The round trip must return
    // them bit for bit.
    const LookupTarget target{QStringLiteral("/a/é"), true, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFF0ull};
    EXPECT_EQ(LookupTarget::fromJson(target.toJson()), target);
    QJsonObject broken = target.toJson();
    // A negative device must be refused, not wrapped round to 0xFFFFFFFF, which would be this very
    // target's device.
    broken.insert(QStringLiteral("device"), -1);
    EXPECT_EQ(LookupTarget::fromJson(broken), std::nullopt);
    // Starts again from an intact object, so the missing path is the only reason for refusal.
    broken = target.toJson();
    broken.remove(QStringLiteral("path"));
    EXPECT_EQ(LookupTarget::fromJson(broken), std::nullopt);
}
