/*
 * Checks drives, their volumes, the volume kinds and the filter for them. A Drive is an id with an
 * ordered list of volumes, and the first tests cover what it works out from that list: display
 * name, sums, devices, paths, kind and name matching. The later ones cover JSON in both
 * directions, including what decoding must refuse, and equality together with hashing. named() and
 * fullVolume() build the volumes, and a test then changes single fields of a copy.
 */
#include "DockhavenKit/Volumes/Drive.h"
#include "DockhavenKit/Volumes/VolumeFilter.h"
#include "tests/support/QtPrinters.h"

#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Fields without a parameter keep the defaults of DriveVolume; the optional disk names stay unset,
// which the JSON test relies on.
DriveVolume named(const QString& name, std::uint64_t total = 0, std::uint64_t free = 0, std::uint32_t device = 0) {
    DriveVolume volume;
    volume.name = name;
    volume.mountPath = QStringLiteral("/media/ann/") + name;
    volume.totalBytes = total;
    volume.freeBytes = free;
    volume.device = device;
    return volume;
}

// Sets each field that toJson() writes, so that the round trip, the hash test and the decoding
// test start from a complete record. A field added to DriveVolume belongs here too, with a value
// other than its default.
DriveVolume fullVolume() {
    DriveVolume volume = named(QStringLiteral("Photos"), 8000, 3000, 2065);
    volume.bsdName = QStringLiteral("sdb1");
    volume.wholeDisk = QStringLiteral("sdb");
    volume.physicalDisk = QStringLiteral("sdb");
    volume.kind = VolumeKind::memoryCard;
    volume.fileSystem = QStringLiteral("exfat");
    volume.isReadOnly = true;
    return volume;
}

} // namespace

TEST(Drive, derivesItsPropertiesFromItsVolumes) {
    // The first and third volumes share device 7, so three volumes give two devices. The sums are
    // 100 + 50 + 1 = 151 and 40 + 10 + 1 = 51.
    const Drive drive{QStringLiteral("disk5"),
                      {named(QStringLiteral("First"), 100, 40, 7), named(QStringLiteral("Second"), 50, 10, 9),
                       named(QStringLiteral("Third"), 1, 1, 7)}};
    EXPECT_EQ(drive.displayName(), QStringLiteral("First, Second, Third"));
    EXPECT_EQ(drive.totalBytes(), 151u);
    EXPECT_EQ(drive.freeBytes(), 51u);
    EXPECT_EQ(drive.devices(), (std::set<std::uint32_t>{7, 9}));
    EXPECT_EQ(drive.mountPaths(), (QStringList{QStringLiteral("/media/ann/First"), QStringLiteral("/media/ann/Second"),
                                               QStringLiteral("/media/ann/Third")}));

    Drive card = drive;
    // Only the first volume is changed, and the whole drive then counts as a memory card.
    card.volumes[0].kind = VolumeKind::memoryCard;
    EXPECT_EQ(card.kind(), VolumeKind::memoryCard);

    // A drive without volumes must still answer: an empty name, sums of zero and externalDrive as
    // its kind.
    const Drive empty{QStringLiteral("x"), {}};
    EXPECT_EQ(empty.displayName(), QString());
    EXPECT_EQ(empty.kind(), VolumeKind::externalDrive);
    EXPECT_EQ(empty.totalBytes(), 0u);
    EXPECT_EQ(empty.freeBytes(), 0u);
    EXPECT_TRUE(empty.devices().empty());
}

TEST(Drive, sumsSaturateInsteadOfWrapping) {
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    // Both sums pass the limit of 64 bits. Wrapped, the total would be 3 (largest - 1 + 5) and the
    // free space 0 (largest + 1); both must stop at `largest`.
    const Drive drive{QStringLiteral("x"), {named(QStringLiteral("A"), largest - 1, largest), named(QStringLiteral("B"), 5, 1)}};
    EXPECT_EQ(drive.totalBytes(), largest);
    EXPECT_EQ(drive.freeBytes(), largest);
}

TEST(Drive, matchesANameTypedByTheUser) {
    const Drive drive{QStringLiteral("disk5"), {named(QStringLiteral("Phötos")), named(QStringLiteral("Backup"))}};
    // The typed text is trimmed to "Padded" before it is compared, and the volume's name keeps its
    // blanks. So even the exact name, typed with its blanks, finds nothing.
    const Drive padded{QStringLiteral("disk6"), {named(QStringLiteral(" Padded "))}};
    // A typed name fits either one volume or the full display name, without regard to case,
    // accents or blanks at the ends. The rest must be exact: the start of a name is not enough,
    // nor is a list without the blank after the comma. Text that is empty after trimming matches
    // nothing.
    struct {
        const Drive& drive;
        const char* name;
        bool expected;
    } const cases[] = {
        {drive, "Phötos", true},
        {drive, "photos", true},
        {drive, "  photos \n", true},
        {drive, "PHOTOS", true},
        {drive, "Pho\xcc\x88tos", true},  // decomposed ö
        {drive, "backup", true},
        {drive, "Phötos, Backup", true},
        {drive, " phOtos, backup\t", true},
        {drive, "Phötos,Backup", false},
        {drive, "Phot", false},
        {drive, "", false},
        {drive, "   \n", false},
        // The drive's own names are not trimmed.
        {padded, "Padded", false},
        {padded, " Padded ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.drive.matches(QString::fromUtf8(c.name)), c.expected) << c.name;
    }
}

TEST(Drive, encodesWithTheFieldNamesAsKeys) {
    const DriveVolume volume = fullVolume();
    const QJsonObject object = volume.toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical, not in the order
    // of the fields.
    EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("bsdName"), QStringLiteral("device"), QStringLiteral("fileSystem"),
                                          QStringLiteral("freeBytes"), QStringLiteral("isReadOnly"), QStringLiteral("kind"),
                                          QStringLiteral("mountPath"), QStringLiteral("name"), QStringLiteral("physicalDisk"),
                                          QStringLiteral("totalBytes"), QStringLiteral("wholeDisk")}));
    EXPECT_EQ(object.value(QStringLiteral("kind")).toString(), QStringLiteral("memoryCard"));
    EXPECT_EQ(DriveVolume::fromJson(object), volume);

    // 0xffffffff is the largest device number. JSON numbers are doubles here, which hold any
    // 32-bit integer exactly, so it must come back unchanged.
    DriveVolume share = named(QStringLiteral("Share"), 1, 1, 0xffffffffu);
    share.kind = VolumeKind::networkShare;
    const QJsonObject shareObject = share.toJson();
    // An optional field without a value is left out, not written as null.
    EXPECT_FALSE(shareObject.contains(QStringLiteral("bsdName")));
    EXPECT_EQ(DriveVolume::fromJson(shareObject), share);

    const Drive drive{QStringLiteral("sdb"), {volume, share}};
    const QJsonObject driveObject = drive.toJson();
    EXPECT_EQ(driveObject.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("volumes")}));
    EXPECT_EQ(Drive::fromJson(driveObject), drive);
}

TEST(Drive, equalRecordsHashAlikeAndEveryFieldCounts) {
    const DriveVolume volume = fullVolume();
    // Equal values must hash alike for the same seed, or QSet would not find a copy of what it
    // holds.
    EXPECT_EQ(qHash(volume, 7), qHash(DriveVolume(volume), 7));
    QSet<DriveVolume> volumes{volume};
    DriveVolume noDisk = volume;
    noDisk.physicalDisk.reset();
    // Here the field holds a value, a null string, whereas in noDisk it holds none. The two must
    // stay different from each other's meaning of "no disk" and from the original "sdb".
    DriveVolume emptyDisk = volume;
    emptyDisk.physicalDisk = QString();
    DriveVolume otherFree = volume;
    otherFree.freeBytes += 1;
    for (const DriveVolume& other : {noDisk, emptyDisk, otherFree}) {
        EXPECT_NE(other, volume);
        // Checked as well as the inequality above, because a lookup goes through both the hash and
        // the comparison.
        EXPECT_FALSE(volumes.contains(other));
    }
    EXPECT_TRUE(volumes.contains(volume));

    const QSet<Drive> drives{Drive{QStringLiteral("sdb"), {volume, noDisk}}};
    EXPECT_TRUE(drives.contains(Drive{QStringLiteral("sdb"), {volume, noDisk}}));
    // The same two volumes in another order make a different drive.
    EXPECT_FALSE(drives.contains(Drive{QStringLiteral("sdb"), {noDisk, volume}}));
}

TEST(Drive, decodingRejectsMissingOrMistypedKeys) {
    // Each case breaks one key of this valid object, so a refusal can be due to that key alone.
    const QJsonObject good = fullVolume().toJson();
    // bsdName appears only with a wrong type, since a volume without it decodes well. 4294967296
    // is 2^32, one more than a 32-bit device number can hold. A 1 does not pass for true.
    struct {
        const char* key;
        QJsonValue value;  // undefined removes the key
    } const cases[] = {
        {"name", QJsonValue::Undefined},       {"mountPath", QJsonValue::Undefined},
        {"device", QJsonValue::Undefined},     {"kind", QJsonValue::Undefined},
        {"fileSystem", QJsonValue::Undefined}, {"totalBytes", QJsonValue::Undefined},
        {"freeBytes", QJsonValue::Undefined},  {"isReadOnly", QJsonValue::Undefined},
        {"kind", QStringLiteral("floppy")},    {"device", -1},
        {"device", 4294967296.0},              {"totalBytes", -1},
        {"isReadOnly", 1},                     {"bsdName", 5},
        {"name", 5},
    };
    for (const auto& c : cases) {
        QJsonObject broken = good;
        if (c.value.isUndefined()) {
            broken.remove(QLatin1String(c.key));
        } else {
            broken.insert(QLatin1String(c.key), c.value);
        }
        EXPECT_FALSE(DriveVolume::fromJson(broken)) << c.key;
    }
    // A drive needs the "volumes" key itself, and one element that is not an object, like the 1
    // below, spoils the whole drive.
    EXPECT_FALSE(Drive::fromJson({{QStringLiteral("id"), QStringLiteral("x")}}));
    EXPECT_FALSE(Drive::fromJson({{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("volumes"), QJsonArray{1}}}));
}

TEST(VolumeKind, convertsToAndFromItsCaseNames) {
    const QStringList names = {QStringLiteral("externalDrive"), QStringLiteral("memoryCard"), QStringLiteral("diskImage"),
                               QStringLiteral("networkShare"), QStringLiteral("optical")};
    // The loop pairs names and kinds by index, so a new kind must be added to `names` at the same
    // position as in allVolumeKinds, and this count raised.
    ASSERT_EQ(allVolumeKinds.size(), 5u);
    for (std::size_t i = 0; i < allVolumeKinds.size(); ++i) {
        EXPECT_EQ(toString(allVolumeKinds[i]), names.at(static_cast<qsizetype>(i)));
        EXPECT_EQ(volumeKindFromString(names.at(static_cast<qsizetype>(i))), allVolumeKinds[i]);
    }
    // The names are case-sensitive, and an unknown or null text gives no kind instead of a
    // default.
    EXPECT_EQ(volumeKindFromString(QStringLiteral("Optical")), std::nullopt);
    EXPECT_EQ(volumeKindFromString(QString()), std::nullopt);
}

TEST(VolumeFilter, allowsTheOptionalKindsItNames) {
    // The two flags govern disk images and network shares only; the other three kinds pass
    // whatever the flags are.
    for (const VolumeFilter filter : {VolumeFilter{false, false}, VolumeFilter{true, false}, VolumeFilter{false, true}}) {
        EXPECT_EQ(filter.allows(VolumeKind::diskImage), filter.diskImages);
        EXPECT_EQ(filter.allows(VolumeKind::networkShare), filter.networkShares);
        EXPECT_TRUE(filter.allows(VolumeKind::externalDrive));
        EXPECT_TRUE(filter.allows(VolumeKind::memoryCard));
        EXPECT_TRUE(filter.allows(VolumeKind::optical));
        EXPECT_EQ(VolumeFilter::fromJson(filter.toJson()), filter);
    }
    // With just one of the two flags present, decoding fails instead of assuming a value for the
    // other.
    EXPECT_FALSE(VolumeFilter::fromJson({{QStringLiteral("diskImages"), true}}));
}
