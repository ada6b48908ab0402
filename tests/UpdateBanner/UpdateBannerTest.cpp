/*
 * Follows one offer through UpdateBanner: show() stores it, sets the dock badge and announces it;
 * choose() ends it, passes the choice to the handler and takes back a badge that is still the
 * banner's own. A fake dock tile and a recording announcer stand in for the desktop, so their
 * contents can be compared directly. Most tests open no window, which works because an offer can
 * be open without a bar on screen. One opens a window to check the frame that is remembered after
 * the choice.
 */
#include "tests/support/app/FakeDockTile.h"

#include "UpdateBanner/UpdateBanner.h"
#include "UpdateBanner/UpdateBannerHost.h"
#include "UpdateBanner/UpdateBannerView.h"

#include "tests/support/app/RecordingAnnouncer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Two calls with the same version give equal offers, which the test of a repeated show() relies
// on.
UpdateBannerOffer offer(const QString& version = QStringLiteral("1.2")) {
    return UpdateBannerOffer{QStringLiteral("Dockhaven"), version, QStringLiteral("1.0"), QStringLiteral("Notes"),
                             std::nullopt, UpdateBannerStage::notDownloaded};
}

class UpdateBannerTest : public ::testing::Test {
protected:
    // The tile and the announcer come before the banner, which holds pointers to both, so they are
    // destroyed after it.
    FakeDockTile tile;
    RecordingAnnouncer announcer;
    UpdateBanner banner{&tile, &announcer, UpdateBannerAppInfo{std::nullopt, QStringLiteral("Dockhaven"), QStringLiteral("1.0")}};
    QList<UpdateBannerChoice> choices;
    // The handler captures the fixture, so what it receives can be read from choices for as long
    // as the test runs.
    UpdateBanner::Handler recording() {
        return [this](UpdateBannerChoice c) { choices.append(c); };
    }
};

TEST_F(UpdateBannerTest, ShowSetsTheOfferBadgeAndAnnouncement) {
    QSignalSpy changes(&banner, &UpdateBanner::offerChanged);
    banner.show(offer(), recording());
    EXPECT_EQ(banner.offer(), offer());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(tile.label, u"1");
    EXPECT_TRUE(banner.badgeIsOurs);
    ASSERT_EQ(announcer.announcements.size(), 1);
    EXPECT_EQ(announcer.announcements.first().text, u"Dockhaven 1.2 is available. The update bar is at the top of the window.");
    EXPECT_EQ(announcer.announcements.first().priority, Platform::Announcer::Priority::high);

    // The same offer again: no change told, but a new handler, the badge rule and the announcement.
    QList<UpdateBannerChoice> second;
    // Replaces the first handler and does not add to it: after choose() only second has an entry.
    // The lambda refers to a local list, so the offer must be ended before this test returns.
    banner.show(offer(), [&](UpdateBannerChoice c) { second.append(c); });
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(announcer.announcements.size(), 2);
    banner.choose(UpdateBannerChoice::later);
    EXPECT_TRUE(choices.isEmpty());
    EXPECT_EQ(second, QList<UpdateBannerChoice>{UpdateBannerChoice::later});
}

TEST_F(UpdateBannerTest, ChooseClosesTheBarOnceAndClearsOnlyItsOwnBadge) {
    banner.show(offer(), recording());
    // Created after show(), so it counts only the change that choose() causes.
    QSignalSpy changes(&banner, &UpdateBanner::offerChanged);
    banner.choose(UpdateBannerChoice::skip);
    EXPECT_FALSE(banner.offer());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(choices, QList<UpdateBannerChoice>{UpdateBannerChoice::skip});
    EXPECT_FALSE(tile.label);
    EXPECT_FALSE(banner.badgeIsOurs);
    // No window held the bar and none is eligible.
    EXPECT_FALSE(banner.lastFrame);

    // With no offer open, choose() does nothing: the handler is not called again and no signal is
    // sent.
    banner.choose(UpdateBannerChoice::install);
    EXPECT_EQ(choices.size(), 1);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(UpdateBannerTest, LeavesABadgeSetElsewhereAlone) {
    tile.label = QStringLiteral("3");
    banner.show(offer(), recording());
    EXPECT_EQ(tile.label, u"3");
    EXPECT_FALSE(banner.badgeIsOurs);
    // The flag says that the badge is not ours, so the "3" must survive this call.
    banner.clearDockBadge();
    EXPECT_EQ(tile.label, u"3");

    // Cleared by someone else while the bar shows: only the flag is reset.
    tile.label.reset();
    // The offer is the same, but the badge rule is applied again. With the label gone the banner
    // now sets its own badge and owns it, which the following steps need.
    banner.show(offer(), recording());
    tile.label.reset();
    // Forgets the writes made by show(), so that the list shows only what clearDockBadge() does.
    tile.writes.clear();
    banner.clearDockBadge();
    EXPECT_TRUE(tile.writes.isEmpty());
    EXPECT_FALSE(banner.badgeIsOurs);
}

TEST_F(UpdateBannerTest, RecordsTheFrameOfTheWindowThatHeldTheBar) {
    QWidget window;
    // Gives the window a layout, into which the host can insert the bar.
    new QVBoxLayout(&window);
    window.resize(640, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    banner.show(offer(), recording());
    ASSERT_EQ(banner.host().window(), &window);
    banner.choose(UpdateBannerChoice::install);
    ASSERT_TRUE(banner.lastFrame);
    // The remembered frame includes the window's decorations. It is still available after the host
    // has let the window go.
    EXPECT_EQ(*banner.lastFrame, QRectF(window.frameGeometry()));
    EXPECT_FALSE(banner.host().window());
}

TEST_F(UpdateBannerTest, PreviewShowsAMadeUpOffer) {
    banner.preview(QStringLiteral("2.0"), QStringLiteral("Notes"));
    ASSERT_TRUE(banner.offer());
    EXPECT_EQ(banner.offer()->appName, u"Dockhaven");
    EXPECT_EQ(banner.offer()->currentVersion, u"1.0");
    EXPECT_EQ(banner.offer()->version, u"2.0");
    // Neither a dock tile nor an announcer is required. With empty app information the preview
    // falls back to version 1.0 and to a name that is not empty.
    UpdateBanner bare(nullptr, nullptr, UpdateBannerAppInfo{});
    bare.preview(QStringLiteral("2.0"), QString());
    EXPECT_EQ(bare.offer()->currentVersion, u"1.0");
    EXPECT_FALSE(bare.offer()->appName.isEmpty());
}

} // namespace
