/*
 * Drives the real banner in a shown window. A test shows an offer through the fixture, then clicks
 * a button or sends a key, and checks the choices the callback recorded, the links LinkCatcher
 * received or the state of the bar. Recorded choices and links pile up within a test, so they are
 * cleared before a step that expects an exact list. The window has to be exposed and active before
 * keys are sent, which the fixture's constructor takes care of.
 */
#include "tests/support/app/FakeDockTile.h"

#include "UpdateBanner/UpdateBanner.h"
#include "UpdateBanner/UpdateBannerHost.h"
#include "UpdateBanner/UpdateBannerView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Catches the links the bar opens, instead of a browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so "open" must stay a slot that takes one QUrl. The app's
    // own scheme is caught as well, so that a link followed by mistake would show up in the list.
    LinkCatcher() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("dockhaven"), this, "open");
    }
    // URL handlers belong to the whole process, not to this object, so they have to be removed
    // before it goes away.
    ~LinkCatcher() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("dockhaven"));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class UpdateBannerViewTest : public ::testing::Test {
protected:
    UpdateBannerViewTest() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("content"), &window));
        window.resize(900, 400);
        window.show();
        // Fatal assertions can't be used in a constructor, so a window that never appears is only
        // recorded as a failure here.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Shortcuts are matched against the window Qt holds to be active. This sets it directly,
        // in case the platform doesn't grant the request above.
        QApplication::setActiveWindow(&window);
    }
    // Ends an offer that is still open while the fixture is whole. Members are destroyed in
    // reverse order, so choices and window go before banner, and the callback passed in show()
    // writes to choices. It also runs after tests whose offer was already answered.
    ~UpdateBannerViewTest() override { banner.choose(UpdateBannerChoice::later); }

    UpdateBannerView* show(UpdateBannerOffer offer) {
        banner.show(offer, [this](UpdateBannerChoice c) { choices.append(c); });
        // Lets pending layout and show events run before the bar is read. Take the pointer from
        // the latest show() instead of keeping an older one.
        QApplication::processEvents();
        return banner.host().bar();
    }
    QStringList buttonTitles(UpdateBannerView* bar) {
        QStringList titles;
        for (auto* b : bar->buttons()) {
            titles << b->text();
        }
        return titles;
    }

    // Declared before banner, which is given its address, so it is built first and destroyed last.
    FakeDockTile tile;
    UpdateBanner banner{&tile, nullptr, UpdateBannerAppInfo{std::nullopt, QStringLiteral("Dockhaven"), QStringLiteral("1.0")}};
    QWidget window;
    QList<UpdateBannerChoice> choices;
    LinkCatcher links;
};

// By default there are notes but no link. Pass an empty string for an offer without notes.
UpdateBannerOffer offer(QString notes = QStringLiteral("Faster & smaller"), std::optional<QUrl> url = std::nullopt,
                        UpdateBannerStage stage = UpdateBannerStage::notDownloaded) {
    return UpdateBannerOffer{QStringLiteral("Dockhaven"), QStringLiteral("1.2"), QStringLiteral("1.0"), notes, url, stage};
}

TEST_F(UpdateBannerViewTest, ShowsTheButtonsOfTheOffer) {
    struct Case {
        UpdateBannerOffer offer;
        QStringList titles;
    };
    // What's New appears when there are notes (row 1) or a link (row 2) and goes when there is
    // neither (row 3). While installing, Skip goes too and the last title changes (row 4).
    const Case cases[] = {
        {offer(), {QStringLiteral("What’s New"), QStringLiteral("Skip This Version"), QStringLiteral("Later"), QStringLiteral("Install")}},
        {offer(QString(), QUrl(QStringLiteral("https://example.org/n"))),
         {QStringLiteral("What’s New"), QStringLiteral("Skip This Version"), QStringLiteral("Later"), QStringLiteral("Install")}},
        {offer(QString()), {QStringLiteral("Skip This Version"), QStringLiteral("Later"), QStringLiteral("Install")}},
        {offer(QString(), std::nullopt, UpdateBannerStage::installing), {QStringLiteral("Later"), QStringLiteral("Restart to Update")}},
    };
    for (const Case& c : cases) {
        // No answer is given between the rows, so each show() also has to replace the offer before
        // it.
        UpdateBannerView* bar = show(c.offer);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(buttonTitles(bar), c.titles);
    }
}

TEST_F(UpdateBannerViewTest, ShortcutsAnswerInTheBarsWindow) {
    const std::pair<Qt::Key, UpdateBannerChoice> cases[] = {
        {Qt::Key_I, UpdateBannerChoice::install}, {Qt::Key_L, UpdateBannerChoice::later}, {Qt::Key_S, UpdateBannerChoice::skip}};
    for (const auto& [key, choice] : cases) {
        choices.clear();
        // Each answer ends the offer, so it has to be shown again for the next key.
        show(offer());
        // The key goes to the window, not to the bar, so the shortcut must work wherever the focus
        // is in it.
        QTest::keyClick(&window, key, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        EXPECT_EQ(choices, QList<UpdateBannerChoice>{choice});
        EXPECT_FALSE(banner.offer());
    }
    // No Skip while installing.
    choices.clear();
    show(offer(QString(), std::nullopt, UpdateBannerStage::installing));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_TRUE(choices.isEmpty());
}

TEST_F(UpdateBannerViewTest, WhatsNewOpensTheNotesOrTheirLink) {
    const QUrl url(QStringLiteral("https://example.org/notes"));
    // With a link and no notes there is nothing to put in a popover, so the link opens at once.
    UpdateBannerView* bar = show(offer(QString(), url));
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(links.opened, QList<QUrl>{url});
    EXPECT_FALSE(bar->showNotes());

    // A link to the app's own scheme is never followed.
    links.opened.clear();
    show(offer(QString(), QUrl(QStringLiteral("dockhaven://eject-all"))))->button(UpdateBannerAction::whatsNew)->click();
    EXPECT_TRUE(links.opened.isEmpty());

    // With both, the popover comes first and the link moves to a button inside it. The markup in
    // the notes has to appear as typed, tags included.
    bar = show(offer(QStringLiteral("<b>x</b> & y"), url));
    bar->button(UpdateBannerAction::whatsNew)->click();
    ASSERT_TRUE(bar->showNotes());
    QFrame* popover = bar->notesPopover();
    EXPECT_EQ(popover->width(), 380);
    auto* notes = popover->findChild<QLabel*>(QStringLiteral("UpdateBannerNotesText"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->text(), u"<b>x</b> & y");
    EXPECT_EQ(notes->textFormat(), Qt::PlainText);
    QStringList titles;
    for (auto* b : popover->findChildren<QPushButton*>()) {
        titles << b->text();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Open Release Notes"), QStringLiteral("Close"), QStringLiteral("Install")}));
    // The first button is Open Release Notes, by the order just checked. Following the link leaves
    // the popover open.
    popover->findChildren<QPushButton*>().first()->click();
    EXPECT_EQ(links.opened, QList<QUrl>{url});
    EXPECT_TRUE(bar->showNotes());
}

TEST_F(UpdateBannerViewTest, ThePopoverClosesWithoutAnAnswerOrAnswersInstall) {
    UpdateBannerView* bar = show(offer());
    bar->setShowNotes(true);
    ASSERT_TRUE(bar->showNotes());
    // Escape closes the popover only. The offer stays open, so the same bar can be used again
    // below.
    QTest::keyClick(bar->notesPopover(), Qt::Key_Escape);
    EXPECT_FALSE(bar->showNotes());
    EXPECT_TRUE(choices.isEmpty());

    bar->setShowNotes(true);
    // Return answers with Install, as the popover's button does, and ends the offer.
    QTest::keyClick(bar->notesPopover(), Qt::Key_Return);
    EXPECT_EQ(choices, QList<UpdateBannerChoice>{UpdateBannerChoice::install});
    EXPECT_FALSE(banner.offer());
}

TEST_F(UpdateBannerViewTest, ANarrowWindowShortensTheMessageWithoutWrapping) {
    UpdateBannerView* bar = show(offer(QString()));
    // Form 0 is the longest message; higher numbers are shorter ones.
    EXPECT_EQ(bar->messageForm(), 0);
    QList<int> forms;
    for (int width : {900, 560, 420}) {
        window.resize(width, 400);
        QApplication::processEvents();
        forms << bar->messageForm();
    }
    // The widths at which the form changes depend on the font, so only the order is checked: 0, 0,
    // 1 passes and 0, 2, 1 does not.
    EXPECT_TRUE(std::is_sorted(forms.begin(), forms.end())) << forms[0] << forms[1] << forms[2];
    EXPECT_EQ(forms.first(), 0);
    EXPECT_GT(forms.last(), 0);
    for (auto* label : bar->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->wordWrap());
    }
}

} // namespace

#include "UpdateBannerViewTest.moc"
