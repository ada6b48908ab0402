#pragma once

#include "UpdateBanner/UpdateBannerLogic.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Platform {
class Announcer;
class DockTile;
} // namespace Platform

class UpdateBannerHost;

// The running app as the bar names it.
struct UpdateBannerAppInfo {
    std::optional<QString> displayName;
    std::optional<QString> name;
    std::optional<QString> shortVersion;

    // The application's name and version as the app set them.
    static UpdateBannerAppInfo fromApplication();
};

// The update the bar offers.
struct UpdateBannerOffer {
    QString appName;
    QString version;
    QString currentVersion;
    QString notes;
    std::optional<QUrl> notesURL;
    UpdateBannerStage stage = UpdateBannerStage::notDownloaded;

    bool hasNotes() const { return !notes.isEmpty() || notesURL.has_value(); }
    QList<UpdateBannerAction> actions() const { return UpdateBannerLogic::actions(stage, hasNotes()); }

    friend bool operator==(const UpdateBannerOffer&, const UpdateBannerOffer&) = default;
};

// The model behind the update bar: the offer shown, the answer's handler, the launcher badge it
// set, and the host that puts the bar into a window. Main thread only.
class UpdateBanner : public QObject {
    Q_OBJECT
public:
    using Offer = UpdateBannerOffer;
    using Handler = std::function<void(UpdateBannerChoice)>;

    // `dockTile` and `announcer` may be null (no badge, no announcement).
    UpdateBanner(Platform::DockTile* dockTile, Platform::Announcer* announcer, UpdateBannerAppInfo appInfo);
    ~UpdateBanner() override;

    // The app's one banner, with the launcher entry of the app's .desktop file and the app's
    // name; its announcer is set by the app.
    static UpdateBanner& shared();

    const std::optional<Offer>& offer() const { return offer_; }
    void setOffer(const std::optional<Offer>& offer);

    bool isEnabled = true;
    bool attachesToWindows = true;
    bool usesDockBadge = true;
    Handler handler;
    std::optional<QRectF> lastFrame;
    bool badgeIsOurs = false;

    UpdateBannerHost& host();
    void setAnnouncer(Platform::Announcer* announcer) { announcer_ = announcer; }

    void show(const Offer& offer, Handler handler);
    void choose(UpdateBannerChoice choice);
    void setDockBadge();
    void clearDockBadge();
    void preview(const QString& version, const QString& notes);

    QString appDisplayName() const;
    const UpdateBannerAppInfo& appInfo() const { return appInfo_; }
    void announce(const QString& text);

signals:
    void offerChanged();

private:
    Platform::DockTile* dockTile_;
    Platform::Announcer* announcer_;
    UpdateBannerAppInfo appInfo_;
    std::optional<Offer> offer_;
    std::unique_ptr<UpdateBannerHost> host_;
};
