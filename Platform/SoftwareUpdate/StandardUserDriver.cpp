/*
 * Shows an update session as windows: one for a found update with its release notes, a status
 * window that carries the session's steps from checking to installing, and a message box for
 * questions, errors and results. Callers pass in a callback, which waits in a button handler or in
 * `closedByUser` until the user acts. When the driver takes a window down itself it detaches that
 * callback first, so closing is not mistaken for an answer. `showStatus` resets the text, range
 * and actions on each call, so a step that needs more, such as a second button, sets it
 * afterwards.
 */
#include "Platform/SoftwareUpdate/StandardUserDriver.h"

#include "Platform/Async/Async.h"

#include "Platform/Desktop/WindowBundle.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace SoftwareUpdate {

namespace {

// The notes view's count of conversions asked for; only the newest one's result is shown.
constexpr const char* notesRequestProperty = "dockhavenNotesRequest";

// Texts are looked up under the one context "SoftwareUpdate", so translations have to be filed
// there; without one, the source text itself is returned.
QString updateText(const char* text) { return QCoreApplication::translate("SoftwareUpdate", text); }

// "&" shows as itself in a button title.
QString buttonTitle(const QString& text) { return QString(text).replace(u'&', QStringLiteral("&&")); }

// Versions come from the feed, and a label left to detect its format would render markup in them.
// As plain text, "<b>2.0</b>" shows with its tags.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

// Informative texts carry outside words (an error's wording, a server's answer): plain text.
void setPlainInformativeText(QMessageBox* box, const QString& text) {
    box->setInformativeText(text);
    // `setInformativeText` creates this label, so the lookup has to come after it. The name is the
    // one Qt gives its own label.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
}

} // namespace

// A window of the updater. Closing it by hand (the title bar's close, Escape) counts as the
// answer in `closedByUser`; the driver clears that before closing it itself.
class UpdaterWindow : public QDialog {
public:
    UpdaterWindow() {
        // The window deletes itself once closed, so nobody owns it and the driver must not delete
        // it.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(updateText("Software Update"));
        Platform::setWindowBundleIdentifier(this, QString::fromLatin1(Platform::softwareUpdateBundleIdentifier));
    }
    std::function<void()> closedByUser;

    // Clearing the callback has to come first, since `close` runs `closeEvent`, which would
    // otherwise pass the driver's own closing on as the user's answer.
    void closeQuietly() {
        closedByUser = nullptr;
        close();
    }

protected:
    // The title bar's close arrives here, and `QDialog::closeEvent` then calls `reject` on a
    // visible dialog, so `answer` runs twice for one click. The second run finds the callback
    // already taken.
    void closeEvent(QCloseEvent* event) override {
        answer();
        QDialog::closeEvent(event);
    }
    // Escape comes straight here without a close event, so the answer has to be given here too.
    void reject() override {
        answer();
        QDialog::reject();
    }

private:
    void answer() {
        // The callback is moved out and the member emptied before the call, so it runs at most
        // once, even if it leads back into closing this window. The explicit null is needed
        // because a moved-from `std::function` has no guaranteed state.
        if (auto closed = std::move(closedByUser)) {
            closedByUser = nullptr;
            closed();
        }
    }
};

StandardUserDriver::StandardUserDriver(HostBundle host, NotesText notesText)
    : host_(std::move(host)), notesText_(std::move(notesText)) {}

// The windows have no parent and their handlers capture `this`, so they are closed along with the
// driver. No pending reply is given.
StandardUserDriver::~StandardUserDriver() {
    closeFoundWindow();
    if (status_) {
        status_->closeQuietly();
    }
    closeMessage();
}

// Replaces whatever window is up with the offer. The user's choice comes back through `reply`,
// from one of the three buttons or from closing the window, which counts as "Remind Me Later".
void StandardUserDriver::showUpdateFound(const UpdateItem& item, const UpdateState& state, ChoiceReply reply) {
    closeFoundWindow();
    closeMessage();
    if (status_) {
        status_->closeQuietly();
    }
    auto* window = new UpdaterWindow;
    found_ = window;
    auto* layout = new QVBoxLayout(window);
    const QString name = host_.nameForTexts();
    auto* heading = plainLabel(updateText("A new version of %1 is available!").arg(name), window);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    // The short version is the one meant for reading; the full version stands in when the host has
    // none.
    const QString current = host_.shortVersion.value_or(host_.version);
    // All three values go into a single `arg` call, so a "%2" inside the app's name stays as it is
    // instead of being filled with the version.
    QString text = updateText("%1 %2 is now available—you have %3.").arg(name, item.displayVersion, current);
    text += u' ';
    text += item.informationOnly ? updateText("This copy is updated where it was installed; the release page tells more.")
                                 : updateText("Would you like to install it now?");
    layout->addWidget(plainLabel(text, window));
    notes_ = new QPlainTextEdit(window);
    notes_->setReadOnly(true);
    notes_->setAccessibleName(updateText("Release notes"));
    // Hidden until a conversion delivers text, so an item without notes shows no empty box.
    notes_->setVisible(false);
    layout->addWidget(notes_);
    // The converter and the item's texts are captured by value, because the conversion runs on a
    // worker and may outlast this call and its `item`.
    showNotes([convert = notesText_, description = item.itemDescription, format = item.descriptionFormat] {
        return convert ? convert(description, format) : description.value_or(QString()).trimmed();
    });

    auto* buttons = new QDialogButtonBox(window);
    auto* skip = buttons->addButton(buttonTitle(updateText("Skip This Version")), QDialogButtonBox::RejectRole);
    auto* later = buttons->addButton(buttonTitle(updateText("Remind Me Later")), QDialogButtonBox::RejectRole);
    const bool canInstall = !item.informationOnly;
    // Only the title varies here. All three variants send `UpdateChoice::install`, and the
    // receiver has to tell an information-only item apart.
    const QString installTitle = !canInstall ? updateText("Learn More…")
                                 : state.stage == 1 ? updateText("Install and Relaunch")
                                                    : updateText("Install Update");
    auto* install = buttons->addButton(buttonTitle(installTitle), QDialogButtonBox::AcceptRole);
    install->setDefault(true);
    layout->addWidget(buttons);
    // The window is closed quietly before replying: this drops `closedByUser`, so a button press
    // does not also send a dismissal, and the window is gone before the reply can bring up the
    // next step.
    const auto answer = [this, reply](UpdateChoice choice) {
        if (found_) {
            found_->closeQuietly();
        }
        reply(choice);
    };
    QObject::connect(skip, &QPushButton::clicked, window, [answer] { answer(UpdateChoice::skip); });
    QObject::connect(later, &QPushButton::clicked, window, [answer] { answer(UpdateChoice::dismiss); });
    QObject::connect(install, &QPushButton::clicked, window, [answer] { answer(UpdateChoice::install); });
    window->closedByUser = [reply] { reply(UpdateChoice::dismiss); };
    // Sized for notes when the item has any; they arrive once converted.
    window->resize(520, item.itemDescription.value_or(QString()).trimmed().isEmpty() ? 160 : 380);
    window->show();
    window->raise();
    window->activateWindow();
}

void StandardUserDriver::showUpdateInFocus() {
    // The found window takes precedence over the status window. Visibility is tested because a
    // closed window can exist for a while before Qt deletes it.
    for (QWidget* window : {static_cast<QWidget*>(found_.data()), static_cast<QWidget*>(status_.data())}) {
        if (window && window->isVisible()) {
            window->raise();
            window->activateWindow();
            return;
        }
    }
}

// Takes down every window without answering any pending reply, so the caller must already have
// settled the session.
void StandardUserDriver::dismissUpdateInstallation() {
    closeFoundWindow();
    if (status_) {
        status_->closeQuietly();
    }
    closeMessage();
}

void StandardUserDriver::showUpdatePermissionRequest(const PermissionRequest& request, PermissionReply reply) {
    closeMessage();
    auto* box = new QMessageBox(QMessageBox::Question, updateText("Software Update"),
                                updateText("Check for updates automatically?"));
    message_ = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    setPlainInformativeText(
        box, updateText("Should %1 check for updates on its own? You can always check from its menu.").arg(request.appName));
    Platform::setWindowBundleIdentifier(box, QString::fromLatin1(Platform::softwareUpdateBundleIdentifier));
    auto* yes = box->addButton(buttonTitle(updateText("Check Automatically")), QMessageBox::AcceptRole);
    box->addButton(buttonTitle(updateText("Don’t Check")), QMessageBox::RejectRole);
    box->setDefaultButton(yes);
    // The answer is yes only for the button kept in `yes`. Comparing pointers keeps this
    // independent of the translated titles.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [reply, yes](QAbstractButton* button) {
        reply(PermissionResponse{button == yes});
    });
    box->show();
}

void StandardUserDriver::showUserInitiatedUpdateCheck(Cancellation cancellation) {
    // A maximum of 0 gives the bar an empty range, which Qt draws as a busy indicator, as the
    // length of a check is unknown.
    showStatus(updateText("Checking for updates…"), 0, updateText("Cancel"), [cancellation] { cancellation(); });
}

void StandardUserDriver::showUpdateReleaseNotes(const QByteArray& data) {
    // Linked notes may arrive after the user has closed the offer; there is then no view to fill.
    if (!found_ || !notes_) {
        return;
    }
    showNotes([convert = notesText_, data] {
        const QString notes = QString::fromUtf8(data);
        // Downloaded notes are read as UTF-8 and come without a format, so the converter gets
        // `nullopt`. With no converter set, the trimmed text is shown as it is.
        return convert ? convert(notes, std::nullopt) : notes.trimmed();
    });
}

void StandardUserDriver::showNotes(std::function<QString()> convert) {
    // Notes may be a megabyte of HTML, so they are converted on a worker; they go into the
    // notes view that asked for them, unless that view was closed in the meantime or asked for
    // newer notes since (the linked notes that replace an item's own).
    QPlainTextEdit* view = notes_;
    // An unset property reads as 0, so a view's first request is number 1. If the item's own notes
    // are request 1 and the linked notes request 2, a late result of 1 no longer matches the
    // stored 2 and is dropped.
    const qulonglong request = view->property(notesRequestProperty).toULongLong() + 1;
    view->setProperty(notesRequestProperty, request);
    Platform::Async::run(view, std::move(convert), [view, request](const QString& notes) {
        if (view->property(notesRequestProperty).toULongLong() == request) {
            view->setPlainText(notes);
            // Notes that convert to nothing hide the view again.
            view->setVisible(!notes.isEmpty());
        }
    });
}

void StandardUserDriver::showUpdateReleaseNotesFailedToDownload(const UpdateError& error) {
    if (!found_ || !notes_) {
        return;
    }
    // The reason takes the place of the notes, while the offer stays open and can still be
    // answered.
    notes_->setPlainText(error.localizedDescription);
    notes_->setVisible(true);
}

void StandardUserDriver::showUpdateNotFound(const UpdateError& error, Acknowledgement acknowledgement) {
    if (status_) {
        status_->closeQuietly();
    }
    // Without a feed address nothing was checked, so the heading says where updates come from
    // instead of claiming the app is up to date.
    const QString text = error.code == UpdateError::Code::noFeedAddress
                             ? updateText("%1 is updated where it was installed").arg(host_.nameForTexts())
                             : updateText("You’re up to date!");
    showMessage(false, text, error.localizedDescription, [acknowledgement] { acknowledgement(); });
}

void StandardUserDriver::showUpdaterError(const UpdateError& error, Acknowledgement acknowledgement) {
    closeFoundWindow();
    if (status_) {
        status_->closeQuietly();
    }
    showMessage(true, updateText("Update Error!"), error.localizedDescription, [acknowledgement] { acknowledgement(); });
}

void StandardUserDriver::showDownloadInitiated(Cancellation cancellation) {
    // The counts outlive a single download, so they start again from zero here; otherwise a second
    // download would add to the first one's bytes.
    expectedLength_ = 0;
    receivedLength_ = 0;
    showStatus(updateText("Downloading update…"), 0, updateText("Cancel"), [cancellation] { cancellation(); });
}

void StandardUserDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t length) {
    expectedLength_ = length;
    if (statusProgress_) {
        // Turns the busy indicator into a bar measured in thousandths. If this call never comes,
        // the bar stays busy.
        statusProgress_->setRange(0, 1000);
        statusProgress_->setValue(0);
    }
}

void StandardUserDriver::showDownloadDidReceiveData(std::uint64_t length) {
    // `length` is the size of the newest piece, not a running total. It is counted even when there
    // is nothing to display.
    receivedLength_ += length;
    // An expected length of 0 means unknown, and returning here also keeps the division below from
    // dividing by zero.
    if (!statusProgress_ || !statusLabel_ || expectedLength_ == 0) {
        return;
    }
    // With 3,000,000 of 12,000,000 bytes received this gives 250 of 1000. A server that sends more
    // than it announced, say 1,500 of 1,000 bytes, would give 1500, which is held at 1000.
    statusProgress_->setValue(int(std::min<std::uint64_t>(1000, receivedLength_ * 1000 / expectedLength_)));
    const QLocale locale;
    statusLabel_->setText(updateText("Downloading update… %1 of %2")
                              .arg(locale.formattedDataSize(qint64(receivedLength_)),
                                   locale.formattedDataSize(qint64(expectedLength_))));
}

void StandardUserDriver::showDownloadDidStartExtractingUpdate() {
    // The null action hides the button and leaves `closedByUser` empty, so closing the window
    // during extraction tells the updater nothing.
    showStatus(updateText("Extracting update…"), 1000, QString(), nullptr);
}

void StandardUserDriver::showExtractionReceivedProgress(double progress) {
    if (statusProgress_) {
        statusProgress_->setRange(0, 1000);
        // Progress runs from 0 to 1, so 0.25 becomes 250; values outside, such as 1.2, are held at
        // the nearest end.
        statusProgress_->setValue(int(std::clamp(progress, 0.0, 1.0) * 1000));
    }
}

void StandardUserDriver::showReadyToInstallAndRelaunch(ChoiceReply reply) {
    showStatus(updateText("Ready to install"), 1000, updateText("Install and Relaunch"), [reply] { reply(UpdateChoice::install); });
    statusProgress_->setValue(1000);
    statusSecondAction_ = [reply] { reply(UpdateChoice::dismiss); };
    statusSecondButton_->setText(buttonTitle(updateText("Later")));
    statusSecondButton_->setVisible(true);
    // `showStatus` has just made closing the window equal to its main button, which here means
    // installing. This must come after it, so that closing the window puts the update off instead.
    status_->closedByUser = [reply] { reply(UpdateChoice::dismiss); };
}

void StandardUserDriver::showInstallingUpdate(bool applicationTerminated, Reply<> retryTerminatingApplication) {
    (void)applicationTerminated;
    (void)retryTerminatingApplication;
    showStatus(updateText("Installing update…"), 0, QString(), nullptr);
}

void StandardUserDriver::showUpdateInstalledAndRelaunched(bool relaunched, Acknowledgement acknowledgement) {
    if (status_) {
        status_->closeQuietly();
    }
    // After a relaunch the new copy is the sign of success, so the step is acknowledged at once.
    // Otherwise the acknowledgement waits until the user closes the message.
    if (relaunched) {
        acknowledgement();
        return;
    }
    showMessage(false, updateText("%1 was updated.").arg(host_.nameForTexts()), updateText("Open it again to use the new version."),
                [acknowledgement] { acknowledgement(); });
}

void StandardUserDriver::closeFoundWindow() {
    if (found_) {
        found_->closeQuietly();
    }
    // Qt deletes the closed window later, from the event loop. Clearing both pointers now keeps
    // late notes from being sent to a view that is going away.
    found_ = nullptr;
    notes_ = nullptr;
}

void StandardUserDriver::closeMessage() {
    if (message_) {
        // Dropping the box's connections first keeps its `finished` signal from acknowledging a
        // message that the driver, not the user, closed.
        message_->disconnect();
        message_->close();
    }
    message_ = nullptr;
}

// Builds the status window on first need and otherwise reuses it, resetting whatever the previous
// step left. `maximum` is 0 for a busy bar, or the value that counts as full. An empty `button`
// means the step cannot be cancelled.
void StandardUserDriver::showStatus(const QString& text, int maximum, const QString& buttonTitleText,
                                    std::function<void()> button) {
    if (!status_) {
        auto* window = new UpdaterWindow;
        status_ = window;
        auto* layout = new QVBoxLayout(window);
        statusLabel_ = plainLabel(QString(), window);
        layout->addWidget(statusLabel_);
        statusProgress_ = new QProgressBar(window);
        layout->addWidget(statusProgress_);
        auto* row = new QHBoxLayout;
        row->addStretch();
        statusSecondButton_ = new QPushButton(window);
        statusButton_ = new QPushButton(window);
        row->addWidget(statusSecondButton_);
        row->addWidget(statusButton_);
        layout->addLayout(row);
        QObject::connect(statusButton_, &QPushButton::clicked, window, [this] {
            // Taking the action out and clearing both members means one status yields one answer,
            // whichever button is pressed. The window closes quietly before the action runs, so
            // `closedByUser` does not answer as well.
            if (auto action = std::move(statusAction_)) {
                statusAction_ = nullptr;
                statusSecondAction_ = nullptr;
                status_->closeQuietly();
                action();
            }
        });
        QObject::connect(statusSecondButton_, &QPushButton::clicked, window, [this] {
            if (auto action = std::move(statusSecondAction_)) {
                statusAction_ = nullptr;
                statusSecondAction_ = nullptr;
                status_->closeQuietly();
                action();
            }
        });
        window->resize(400, 120);
    }
    statusLabel_->setText(text);
    statusProgress_->setRange(0, maximum);
    statusProgress_->setValue(0);
    statusAction_ = button;
    statusSecondAction_ = nullptr;
    statusSecondButton_->setVisible(false);
    statusButton_->setText(buttonTitle(buttonTitleText));
    statusButton_->setVisible(static_cast<bool>(button));
    // Closing the window by hand does the same as its main button, so during a check or a download
    // it cancels.
    status_->closedByUser = button;
    status_->show();
}

// Shows one message at a time, replacing an earlier one without acknowledging it.
void StandardUserDriver::showMessage(bool warning, const QString& text, const QString& informativeText,
                                     std::function<void()> done) {
    closeMessage();
    auto* box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, updateText("Software Update"), text);
    message_ = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    setPlainInformativeText(box, informativeText);
    box->setStandardButtons(QMessageBox::Ok);
    Platform::setWindowBundleIdentifier(box, QString::fromLatin1(Platform::softwareUpdateBundleIdentifier));
    // `finished` covers the OK button, Escape and the title bar alike, so `done` runs however the
    // user closes the box.
    QObject::connect(box, &QMessageBox::finished, box, [done] { done(); });
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace SoftwareUpdate
