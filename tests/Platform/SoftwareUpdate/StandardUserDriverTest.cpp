/*
 * Tests the widget-based driver on real windows: a test calls one of its show methods, finds the
 * resulting window by its bundle identifier, presses a button and checks which reply came back.
 * Release notes pass through a converter on the worker pool, so a test must let the workers finish
 * and the event loop run before it reads them. The window search covers the whole application, so
 * a test should leave no updater window open for the next one.
 */
#include "Platform/SoftwareUpdate/StandardUserDriver.h"

#include "Platform/Async/Async.h"
#include "Platform/Desktop/WindowBundle.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

using namespace SoftwareUpdate;

namespace {

// A closed window can stay among the top-level widgets until Qt deletes it, so only visible ones
// count.
QList<QWidget*> updaterWindows() {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && Platform::windowBundleIdentifier(widget) == u"com.qorvel72.dockhaven.SoftwareUpdate") {
            windows << widget;
        }
    }
    return windows;
}

// Lets the notes conversions end and their results reach the window.
void applyWorkersResults() {
    // Waiting for the workers is not enough: their results are delivered through the main thread's
    // event loop, which the next line runs. A failed ASSERT leaves this helper only, not the test
    // that called it.
    ASSERT_TRUE(Platform::Async::waitForWorkers(10));
    QApplication::processEvents();
}

// A hidden button counts as missing, so a null result can show that a choice is not offered.
QPushButton* button(QWidget* window, const QString& text) {
    for (auto* b : window->findChildren<QPushButton*>()) {
        if (b->text() == text && b->isVisible()) {
            return b;
        }
    }
    return nullptr;
}

HostBundle dockhaven() {
    HostBundle host;
    host.displayName = QStringLiteral("Dockhaven");
    host.version = QStringLiteral("1.0");
    return host;
}

UpdateItem itemWithNotes() {
    UpdateItem item;
    item.version = item.displayVersion = QStringLiteral("1.2");
    item.itemDescription = QStringLiteral("<b>bold</b>");
    item.descriptionFormat = QStringLiteral("html");
    return item;
}

TEST(StandardUserDriver, OffersAFoundUpdateInAMarkedWindowWithPlainNotes) {
    StandardUserDriver driver(dockhaven(), [](const std::optional<QString>& d, const std::optional<QString>&) {
        return QStringLiteral("converted: ") + d.value_or(QString());
    });
    std::optional<UpdateChoice> answer;
    driver.showUpdateFound(itemWithNotes(), UpdateState{true, 0}, ChoiceReply([&](UpdateChoice c) { answer = c; }));
    const auto windows = updaterWindows();
    ASSERT_EQ(windows.size(), 1);
    applyWorkersResults();
    EXPECT_EQ(windows.first()->findChild<QPlainTextEdit*>()->toPlainText(), u"converted: <b>bold</b>");
    bool sawText = false;
    for (auto* label : windows.first()->findChildren<QLabel*>()) {
        // With Qt's default of detecting the format, markup in text taken from the feed would be
        // rendered.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        sawText = sawText || label->text() == u"Dockhaven 1.2 is now available—you have 1.0. Would you like to install it now?";
    }
    EXPECT_TRUE(sawText);
    ASSERT_NE(button(windows.first(), QStringLiteral("Skip This Version")), nullptr);
    button(windows.first(), QStringLiteral("Skip This Version"))->click();
    EXPECT_EQ(answer, UpdateChoice::skip);
    QApplication::processEvents();
    EXPECT_TRUE(updaterWindows().isEmpty());
}

// The item's own notes are converted off the main thread; linked notes fetched meanwhile are
// newer and stay, even when the item's conversion ends after theirs.
TEST(StandardUserDriver, LinkedNotesReplaceTheItemsOwnWhicheverConversionEndsFirst) {
    QThreadPool& pool = Platform::Async::pool();
    const int threads = pool.maxThreadCount();
    // The first conversion below blocks its worker. On a pool of one thread the linked notes could
    // not be converted until that wait ran out.
    pool.setMaxThreadCount(std::max(threads, 2));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    StandardUserDriver driver(dockhaven(), [released](const std::optional<QString>& d, const std::optional<QString>&) {
        if (d == u"<b>bold</b>") {
            // The wait is bounded, so a test that fails before the release does not block the
            // worker for ever.
            released.wait_for(std::chrono::seconds(10));
        }
        return QStringLiteral("converted: ") + d.value_or(QString());
    });
    driver.showUpdateFound(itemWithNotes(), UpdateState{}, ChoiceReply([](UpdateChoice) {}));
    auto* notes = updaterWindows().first()->findChild<QPlainTextEdit*>();
    // The notes area stays hidden as long as there is no converted text to show.
    EXPECT_FALSE(notes->isVisible());
    driver.showUpdateReleaseNotes("linked");
    EXPECT_TRUE(QTest::qWaitFor([&] { return notes->toPlainText() == u"converted: linked"; }, 10000));
    // Lets the older conversion finish last. Its result must be dropped, or it would overwrite the
    // linked notes.
    release.set_value();
    applyWorkersResults();
    EXPECT_EQ(notes->toPlainText(), u"converted: linked");
    EXPECT_TRUE(notes->isVisible());

    // A window closed before its notes are converted is left alone.
    driver.showUpdateFound(itemWithNotes(), UpdateState{}, ChoiceReply([](UpdateChoice) {}));
    driver.dismissUpdateInstallation();
    applyWorkersResults();
    EXPECT_TRUE(updaterWindows().isEmpty());
    // The pool is shared by the process, so its size is put back for later tests.
    pool.setMaxThreadCount(threads);
}

// Closing by hand is a decision by the user and must be answered, or the updater would go on
// waiting. Dismissing comes from the updater itself, which needs no reply.
TEST(StandardUserDriver, ClosingTheWindowByHandPutsTheUpdateOffButDismissingAnswersNothing) {
    StandardUserDriver driver(dockhaven());
    std::optional<UpdateChoice> answer;
    driver.showUpdateFound(itemWithNotes(), UpdateState{}, ChoiceReply([&](UpdateChoice c) { answer = c; }));
    updaterWindows().first()->close();
    EXPECT_EQ(answer, UpdateChoice::dismiss);

    // The dismiss answer from the first half would otherwise make the last check fail.
    answer.reset();
    driver.showUpdateFound(itemWithNotes(), UpdateState{}, ChoiceReply([&](UpdateChoice c) { answer = c; }));
    driver.dismissUpdateInstallation();
    QApplication::processEvents();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(updaterWindows().isEmpty());
}

TEST(StandardUserDriver, AnInformationOnlyUpdateOffersToLearnMore) {
    StandardUserDriver driver(dockhaven());
    UpdateItem item = itemWithNotes();
    item.informationOnly = true;
    driver.showUpdateFound(item, UpdateState{}, ChoiceReply([](UpdateChoice) {}));
    EXPECT_NE(button(updaterWindows().first(), QStringLiteral("Learn More…")), nullptr);
    EXPECT_EQ(button(updaterWindows().first(), QStringLiteral("Install Update")), nullptr);
    driver.dismissUpdateInstallation();
}

TEST(StandardUserDriver, ShowsErrorsAsPlainTextAndAcknowledgesOnOk) {
    StandardUserDriver driver(dockhaven());
    bool acknowledged = false;
    driver.showUpdaterError(UpdateError{UpdateError::Code::feedInvalid, QStringLiteral("<img src=x> bad")},
                            Acknowledgement([&] { acknowledged = true; }));
    auto* box = qobject_cast<QMessageBox*>(updaterWindows().first());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), u"<img src=x> bad");
    // Qt gives its internal label this object name, and QMessageBox has no public access to that
    // label's text format.
    EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))->textFormat(), Qt::PlainText);
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(acknowledged);
}

// Follows one window through download, unpacking and the offer to install.
TEST(StandardUserDriver, FollowsADownloadInOneWindow) {
    StandardUserDriver driver(dockhaven());
    bool cancelled = false;
    driver.showDownloadInitiated(Cancellation([&] { cancelled = true; }));
    driver.showDownloadDidReceiveExpectedContentLength(2048);
    driver.showDownloadDidReceiveData(1024);
    ASSERT_EQ(updaterWindows().size(), 1);
    QWidget* window = updaterWindows().first();
    bool sawProgress = false;
    for (auto* label : window->findChildren<QLabel*>()) {
        // Half of the 2048 bytes have arrived. Only the start of the text is compared, which
        // leaves the unit and the wording of the total open.
        sawProgress = sawProgress || label->text().startsWith(u"Downloading update… 1");
    }
    EXPECT_TRUE(sawProgress);
    std::optional<UpdateChoice> answer;
    driver.showDownloadDidStartExtractingUpdate();
    // Once unpacking starts, the download's cancel button must be gone.
    EXPECT_EQ(button(window, QStringLiteral("Cancel")), nullptr);
    driver.showReadyToInstallAndRelaunch(ChoiceReply([&](UpdateChoice c) { answer = c; }));
    // The same widget has to be reused for the final question, not replaced by a second window.
    EXPECT_EQ(updaterWindows(), QList<QWidget*>{window});
    button(window, QStringLiteral("Install and Relaunch"))->click();
    EXPECT_EQ(answer, UpdateChoice::install);
    // Moving on to the install must not trigger the cancellation handed over for the download.
    EXPECT_FALSE(cancelled);
}

} // namespace
