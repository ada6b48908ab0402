#pragma once

#include "Platform/SoftwareUpdate/UserDriver.h"
#include "UpdateBanner/UpdateBanner.h"

#include <QObject>
#include <QRectF>

#include <cstdint>
#include <optional>

// The update framework's user driver that offers a found update in the update bar when that
// suits, holds the framework's reply until the user answers there, and hands everything else,
// and every update the bar does not take, to the framework's standard windows unchanged.
// Main thread only.
class UpdateBannerUserDriver : public QObject, public SoftwareUpdate::UserDriver {
public:
    // `currentVersion` is the running app's short version ("" when it has none).
    UpdateBannerUserDriver(SoftwareUpdate::UserDriver& standard, UpdateBanner& banner, QString currentVersion);

    SoftwareUpdate::UserDriver& standard() const { return standard_; }
    UpdateBanner& banner() const { return banner_; }
    const std::optional<QRectF>& installFrame() const { return installFrame_; }
    bool holdsUpdate() const { return held_.has_value(); }

    // `notes`: the item's release notes as plain text.
    UpdateBannerOffer makeOffer(const SoftwareUpdate::UpdateItem& item, const SoftwareUpdate::UpdateState& state,
                                QString notes) const;
    void resolve(UpdateBannerChoice choice);

    void showUpdateFound(const SoftwareUpdate::UpdateItem& item, const SoftwareUpdate::UpdateState& state,
                         SoftwareUpdate::ChoiceReply reply) override;
    void showUpdateInFocus() override;
    void dismissUpdateInstallation() override;
    void showUpdatePermissionRequest(const SoftwareUpdate::PermissionRequest& request,
                                     SoftwareUpdate::PermissionReply reply) override;
    void showUserInitiatedUpdateCheck(SoftwareUpdate::Cancellation cancellation) override;
    void showUpdateReleaseNotes(const QByteArray& data) override;
    void showUpdateReleaseNotesFailedToDownload(const SoftwareUpdate::UpdateError& error) override;
    void showUpdateNotFound(const SoftwareUpdate::UpdateError& error, SoftwareUpdate::Acknowledgement acknowledgement) override;
    void showUpdaterError(const SoftwareUpdate::UpdateError& error, SoftwareUpdate::Acknowledgement acknowledgement) override;
    void showDownloadInitiated(SoftwareUpdate::Cancellation cancellation) override;
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) override;
    void showDownloadDidReceiveData(std::uint64_t length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showExtractionReceivedProgress(double progress) override;
    void showReadyToInstallAndRelaunch(SoftwareUpdate::ChoiceReply reply) override;
    void showInstallingUpdate(bool applicationTerminated, SoftwareUpdate::Reply<> retryTerminatingApplication) override;
    void showUpdateInstalledAndRelaunched(bool relaunched, SoftwareUpdate::Acknowledgement acknowledgement) override;

private:
    struct Held {
        SoftwareUpdate::UpdateItem item;
        SoftwareUpdate::UpdateState state;
        SoftwareUpdate::ChoiceReply reply;
    };
    void offerInBar(const SoftwareUpdate::UpdateItem& item, const SoftwareUpdate::UpdateState& state,
                    const SoftwareUpdate::ChoiceReply& reply, QString notes);
    void centre();

    SoftwareUpdate::UserDriver& standard_;
    UpdateBanner& banner_;
    QString currentVersion_;
    std::optional<QRectF> installFrame_;
    std::optional<Held> held_;
    // Counts found updates and dismissals; an offer whose notes were still being converted
    // when the count moved on is dropped.
    std::uint64_t offersStarted_ = 0;
};
