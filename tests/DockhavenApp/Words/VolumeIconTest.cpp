/*
 * Pins the choice that VolumeIcon::content makes between two pictures of a volume: a symbol on a
 * tinted square, or a list of theme icon names. The first test covers a path that is absent, empty
 * or reported as not existing; the second covers one reported as existing, with and without device
 * hints. The symbol is expected in both results, so a themed icon still carries it.
 */
#include "DockhavenApp/Words/VolumeIcon.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using VolumeIcon::Content;
using VolumeIcon::DeviceHints;

TEST(VolumeIcon, withoutAPathThatExistsTheKindsSymbolIsDrawnOnATintedSquare) {
    const struct {
        VolumeKind kind;
        const char* symbol;
    } kinds[] = {
        {VolumeKind::externalDrive, "externaldrive.fill"}, {VolumeKind::memoryCard, "sdcard.fill"},
        {VolumeKind::diskImage, "opticaldiscdrive.fill"},  {VolumeKind::networkShare, "server.rack"},
        {VolumeKind::optical, "opticaldisc.fill"},
    };
    // Ties the table to allVolumeKinds: a kind added there without a row here stops the test
    // before the loop.
    ASSERT_EQ(std::size(kinds), allVolumeKinds.size());
    for (const auto& k : kinds) {
        SCOPED_TRACE(toString(k.kind).toStdString());
        EXPECT_EQ(VolumeIcon::symbol(k.kind), QString::fromUtf8(k.symbol));
        // No value, an empty string, and a real path. The last is ruled out by the false passed
        // below, the caller's word that nothing exists there.
        for (const std::optional<QString>& path : {std::optional<QString>(), std::optional<QString>(QString()),
                                                   std::optional<QString>(QStringLiteral("/media/ana/Gone"))}) {
            const Content content = VolumeIcon::content(k.kind, path, 40, false);
            EXPECT_EQ(content.source, Content::Source::symbol);
            EXPECT_EQ(content.symbol, QString::fromUtf8(k.symbol));
            EXPECT_TRUE(content.themeIconNames.isEmpty());
            EXPECT_DOUBLE_EQ(content.size, 40);
            // For a side of 40 the point size 22 is 0.55 of the side, and the corner radius 8.8 is
            // 0.22 of it.
            EXPECT_DOUBLE_EQ(content.symbolPointSize, 22);
            EXPECT_DOUBLE_EQ(content.cornerRadius, 8.8);
            EXPECT_DOUBLE_EQ(content.backgroundOpacity, 0.12);
            EXPECT_FALSE(content.accessible);
        }
    }
    // No path is a symbol even when the caller says it exists.
    EXPECT_EQ(VolumeIcon::content(VolumeKind::memoryCard, std::nullopt, 40, true).source, Content::Source::symbol);
}

TEST(VolumeIcon, aMountedVolumeShowsTheThemesIconForItsDevice) {
    const struct {
        VolumeKind kind;
        // First the icon name suggested by the disk service, then a media class such as
        // IODVDMedia.
        DeviceHints hints;
        // Order counts, because the list comparison below is exact: the specific name stands
        // before the general one. A suggestion that is already in the list moves to the front
        // instead of appearing twice, as the drive-removable-media row shows.
        QStringList names;
    } cases[] = {
        {VolumeKind::externalDrive, {}, {"drive-removable-media-usb", "drive-removable-media"}},
        {VolumeKind::memoryCard, {}, {"media-flash-sd", "media-flash"}},
        {VolumeKind::diskImage, {}, {"drive-removable-media"}},
        {VolumeKind::networkShare, {}, {"folder-remote", "network-server"}},
        {VolumeKind::optical, {}, {"media-optical"}},
        {VolumeKind::optical, {std::nullopt, QStringLiteral("IODVDMedia")}, {"media-optical-dvd", "media-optical"}},
        {VolumeKind::optical, {std::nullopt, QStringLiteral("IOBDMedia")}, {"media-optical-bd", "media-optical"}},
        {VolumeKind::optical, {std::nullopt, QStringLiteral("IOCDMedia")}, {"media-optical-cd", "media-optical"}},
        {VolumeKind::externalDrive, {std::nullopt, QStringLiteral("IOMedia")},
         {"drive-removable-media-usb", "drive-removable-media"}},
        // The disk service's suggestion comes first.
        {VolumeKind::externalDrive, {QStringLiteral("drive-harddisk-usb"), QStringLiteral("IOMedia")},
         {"drive-harddisk-usb", "drive-removable-media-usb", "drive-removable-media"}},
        {VolumeKind::externalDrive, {QStringLiteral("drive-removable-media"), std::nullopt},
         {"drive-removable-media", "drive-removable-media-usb"}},
        // A suggestion that is not a plain icon name is passed over.
        {VolumeKind::memoryCard, {QStringLiteral("../../../../home/ana/evil"), std::nullopt},
         {"media-flash-sd", "media-flash"}},
        {VolumeKind::memoryCard, {QStringLiteral(".hidden"), std::nullopt}, {"media-flash-sd", "media-flash"}},
        {VolumeKind::memoryCard, {QString(), std::nullopt}, {"media-flash-sd", "media-flash"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.kind).toStdString());
        const Content content = VolumeIcon::content(c.kind, QStringLiteral("/media/ana/Card"), 28, true, c.hints);
        EXPECT_EQ(content.source, Content::Source::themeIcon);
        EXPECT_EQ(content.themeIconNames, c.names);
        EXPECT_EQ(content.symbol, VolumeIcon::symbol(c.kind));
        EXPECT_DOUBLE_EQ(content.size, 28);
        EXPECT_FALSE(content.accessible);
    }
}
