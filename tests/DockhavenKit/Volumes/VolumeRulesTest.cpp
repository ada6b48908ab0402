/*
 * Checks how VolumeRules::kind turns the facts of a volume into a kind, or into std::nullopt when
 * the volume is not to be listed. A table of KindCase rows runs as a parameterized test against
 * the root "/Volumes/", and a second test uses the media roots of the machine. The small builders
 * take VolumeFacts by value and return the changed copy, so a row can nest them. Several rows
 * satisfy two rules at once, which pins down the order in which the rules apply.
 */
#include "DockhavenKit/Volumes/VolumeRules.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct KindCase {
    const char* what;
    VolumeFacts facts;
    // Lifts the demand that the path lie below a root: /System/Volumes/Data gives nothing with
    // false and externalDrive with true. The root file system and "/" stay out even with true.
    bool anyPath;
    std::optional<VolumeKind> expected;
};

std::optional<QString> text(const char* value) {
    return QString::fromUtf8(value);
}

// Leaves the other facts at their defaults, and under a root those defaults already mean an
// external drive.
VolumeFacts at(const char* path) {
    VolumeFacts facts;
    facts.path = QString::fromUtf8(path);
    return facts;
}

// A null argument leaves the fact unset, which is not the same as setting it to an empty string.
VolumeFacts with(VolumeFacts facts, const char* model, const char* protocol, const char* media) {
    if (model != nullptr) {
        facts.deviceModel = text(model);
    }
    if (protocol != nullptr) {
        facts.deviceProtocol = text(protocol);
    }
    if (media != nullptr) {
        facts.mediaKind = text(media);
    }
    return facts;
}

// Overwrites the three flags together. Internal with the other two off is a fixed partition and is
// not listed; either ejectable or removable is enough to bring an internal volume back.
VolumeFacts flags(VolumeFacts facts, bool internal, bool ejectable, bool removable) {
    facts.isInternal = internal;
    facts.isEjectable = ejectable;
    facts.isRemovable = removable;
    return facts;
}

VolumeFacts root(VolumeFacts facts) {
    facts.isRoot = true;
    return facts;
}

VolumeFacts remote(VolumeFacts facts) {
    facts.isLocal = false;
    return facts;
}

constexpr auto none = std::nullopt;
using K = VolumeKind;

// The table under the literal "/Volumes/" root, the first matching rule winning.
const KindCase volumesCases[] = {
    {"root file system", root(at("/Volumes/Stick")), false, none},
    {"root file system, any path", root(at("/Volumes/Stick")), true, none},
    {"slash", at("/"), true, none},
    {"outside the root", at("/System/Volumes/Data"), false, none},
    {"outside the root, any path", at("/System/Volumes/Data"), true, K::externalDrive},
    {"the root folder itself", at("/Volumes"), false, none},
    {"case of the root is ignored", at("/volumes/Stick"), false, K::externalDrive},
    {"network before everything", remote(with(at("/Volumes/Share"), "Disk Image", "Disk Image", "IOCDMedia")), false, K::networkShare},
    {"network, internal", remote(flags(at("/Volumes/Share"), true, false, false)), false, K::networkShare},
    {"model says disk image", with(at("/Volumes/I"), "Apple Disk Image", nullptr, nullptr), false, K::diskImage},
    {"virtual interface with image model", with(at("/Volumes/I"), "Some IMAGE", "Virtual Interface", nullptr), false, K::diskImage},
    {"virtual interface without image model", with(at("/Volumes/I"), "RAM", "Virtual Interface", nullptr), false, K::externalDrive},
    {"protocol disk image", with(at("/Volumes/I"), nullptr, "Disk Image", nullptr), false, K::diskImage},
    {"protocol disk image, internal", flags(with(at("/Volumes/I"), nullptr, "Disk Image", nullptr), true, false, false), false, K::diskImage},
    {"image wins over optical", with(at("/Volumes/I"), nullptr, "Disk Image", "IOCDMedia"), false, K::diskImage},
    {"cd", with(at("/Volumes/Disc"), nullptr, "SATA", "IOCDMedia"), false, K::optical},
    {"dvd", with(at("/Volumes/Disc"), nullptr, nullptr, "IODVDMedia"), false, K::optical},
    {"blu-ray", with(at("/Volumes/Disc"), nullptr, nullptr, "IOBDMedia"), false, K::optical},
    {"optical in an internal drive", flags(with(at("/Volumes/Disc"), nullptr, nullptr, "IOCDMedia"), true, false, false), false, K::optical},
    {"plain media", with(at("/Volumes/Stick"), "Kingston", "USB", "IOMedia"), false, K::externalDrive},
    {"internal fixed partition", flags(at("/Volumes/Second"), true, false, false), false, none},
    {"internal, ejectable", flags(at("/Volumes/X"), true, true, false), false, K::externalDrive},
    {"internal SD slot lists its card", flags(with(at("/Volumes/Card"), nullptr, "Secure Digital", nullptr), true, false, true), false, K::memoryCard},
    {"internal fixed SD never lists", flags(with(at("/Volumes/Card"), nullptr, "Secure Digital", nullptr), true, false, false), false, none},
    {"protocol contains secure digital", with(at("/Volumes/Card"), nullptr, "USB Secure Digital", nullptr), false, K::memoryCard},
    {"model sd card", with(at("/Volumes/Card"), "Generic SD Card", "USB", nullptr), false, K::memoryCard},
    {"model card reader", with(at("/Volumes/Card"), "Multi Card Reader", "USB", nullptr), false, K::memoryCard},
    {"protocol is sd", with(at("/Volumes/Card"), nullptr, "SD", nullptr), false, K::memoryCard},
    {"protocol only contains sd", with(at("/Volumes/Card"), nullptr, "SDX", nullptr), false, K::externalDrive},
    {"external by default", at("/Volumes/Stick"), false, K::externalDrive},
};

// The rows fix this precedence: a remote volume is a share even with image and disc facts, an
// image wins over a disc, and both win over the internal flag. That flag in turn wins over the
// memory card rule, so a fixed internal SD volume gives nothing while a removable one is a
// memoryCard.
class VolumesRootTable : public ::testing::TestWithParam<KindCase> {};

TEST_P(VolumesRootTable, classifies) {
    const KindCase& c = GetParam();
    // The root ends in a slash, so the folder "/Volumes" is not below itself. Instances are
    // numbered by row, and c.what tells which row failed.
    EXPECT_EQ(VolumeRules::kind(c.facts, c.anyPath, {QStringLiteral("/Volumes/")}), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(VolumeRules, VolumesRootTable, ::testing::ValuesIn(volumesCases));

} // namespace

TEST(VolumeRules, theMediaRootsOfThisMachineTakeThePlaceOfVolumes) {
    // The slash at the end of a root keeps /mediaextra out, which a bare "/media" prefix would let
    // in. The match starts at the beginning of the path, so /home/ann/media does not count.
    struct {
        const char* path;
        std::optional<VolumeKind> expected;
    } const cases[] = {
        {"/media/ann/Photos", VolumeKind::externalDrive},
        {"/run/media/ann/Photos", VolumeKind::externalDrive},
        {"/media", std::nullopt},
        {"/mediaextra/Photos", std::nullopt},
        {"/mnt/Photos", std::nullopt},
        {"/Volumes/Photos", std::nullopt},
        {"/home/ann/media/Photos", std::nullopt},
    };
    for (const auto& c : cases) {
        // Without a third argument the roots are those of mediaRoots(), checked below.
        EXPECT_EQ(VolumeRules::kind(at(c.path), false), c.expected) << c.path;
    }
    EXPECT_EQ(VolumeRules::mediaRoots(), (QStringList{QStringLiteral("/media/"), QStringLiteral("/run/media/")}));
}
