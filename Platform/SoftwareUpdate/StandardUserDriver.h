#pragma once

#include "Platform/SoftwareUpdate/UserDriver.h"

#include <QPointer>

#include <functional>

class QDialog;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace SoftwareUpdate {

class UpdaterWindow;

// The updater's own windows: plain Qt dialogs, never modal, each marked with the framework's
// bundle identifier. Release notes and every feed text show as plain text.
class StandardUserDriver : public UserDriver {
public:
    // `notesText` turns an item's description and its format name into plain text; without
    // it the description shows as written.
    using NotesText = std::function<QString(const std::optional<QString>& description,
                                            const std::optional<QString>& format)>;
    explicit StandardUserDriver(HostBundle host, NotesText notesText = {});
    ~StandardUserDriver() override;

    void showUpdateFound(const UpdateItem& item, const UpdateState& state, ChoiceReply reply) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;
    void showUpdatePermissionRequest(const PermissionRequest& request, PermissionReply reply) override;
    void showUserInitiatedUpdateCheck(Cancellation cancellation) override;
    void showUpdateReleaseNotes(const QByteArray& data) override;
    void showUpdateReleaseNotesFailedToDownload(const UpdateError& error) override;
    void showUpdateNotFound(const UpdateError& error, Acknowledgement acknowledgement) override;
    void showUpdaterError(const UpdateError& error, Acknowledgement acknowledgement) override;
    void showDownloadInitiated(Cancellation cancellation) override;
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) override;
    void showDownloadDidReceiveData(std::uint64_t length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showExtractionReceivedProgress(double progress) override;
    void showReadyToInstallAndRelaunch(ChoiceReply reply) override;
    void showInstallingUpdate(bool applicationTerminated, Reply<> retryTerminatingApplication) override;
    void showUpdateInstalledAndRelaunched(bool relaunched, Acknowledgement acknowledgement) override;

private:
    void closeFoundWindow();
    // Fills the found window's notes view with what `convert` gives, computed off the main thread.
    void showNotes(std::function<QString()> convert);
    void closeMessage();
    // The one window that follows a session's progress; made on first use.
    void showStatus(const QString& text, int maximum, const QString& buttonTitle, std::function<void()> button);
    void showMessage(bool warning, const QString& text, const QString& informativeText,
                     std::function<void()> done);

    HostBundle host_;
    NotesText notesText_;
    QPointer<UpdaterWindow> found_;
    QPlainTextEdit* notes_ = nullptr;
    QPointer<UpdaterWindow> status_;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* statusProgress_ = nullptr;
    QPushButton* statusButton_ = nullptr;
    QPushButton* statusSecondButton_ = nullptr;
    std::function<void()> statusAction_;
    std::function<void()> statusSecondAction_;
    QPointer<QMessageBox> message_;
    std::uint64_t expectedLength_ = 0;
    std::uint64_t receivedLength_ = 0;
};

} // namespace SoftwareUpdate
