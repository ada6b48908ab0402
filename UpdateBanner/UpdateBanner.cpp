/*
 * Holds the state of the update offer and runs it from show() to choose(). show() stores the offer
 * and its handler, sets the launcher badge, has the host put the bar into a window and announces
 * it; choose() takes all of that down and then calls the handler with the answer. The host is
 * created on first use and reads the offer back from here to decide whether a bar is still wanted.
 */
#include "UpdateBanner/UpdateBanner.h"

#include "UpdateBanner/UpdateBannerHost.h"
#include "UpdateBanner/UpdateBannerTexts.h"

#include "Platform/Desktop/Announcer.h"
#include "Platform/Session/DockTile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

namespace {
const QString badgeText = QStringLiteral("1");
}

UpdateBannerAppInfo UpdateBannerAppInfo::fromApplication() {
    UpdateBannerAppInfo info;
    // Empty strings are left as none, so the fallbacks in appDisplayName() and preview() take
    // effect.
    if (const QString name = QCoreApplication::applicationName(); !name.isEmpty()) {
        info.name = name;
    }
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty()) {
        info.shortVersion = version;
    }
    return info;
}

UpdateBanner::UpdateBanner(Platform::DockTile* dockTile, Platform::Announcer* announcer, UpdateBannerAppInfo appInfo)
    : dockTile_(dockTile), announcer_(announcer), appInfo_(std::move(appInfo)) {
    // The window order counts activations from now on, so the bar later finds the last active one.
    UpdateBannerHost::windowOrder();
}

UpdateBanner::~UpdateBanner() = default;

UpdateBanner& UpdateBanner::shared() {
    // The tile is a function static, so the pointer the banner keeps stays valid while the app
    // runs. The banner itself is never deleted, and its destructor does not run at exit.
    static Platform::LauncherEntryDockTile dockTile(QStringLiteral("com.qorvel72.dockhaven.desktop"));
    static UpdateBanner* banner = new UpdateBanner(&dockTile, nullptr, UpdateBannerAppInfo::fromApplication());
    return *banner;
}

void UpdateBanner::setOffer(const std::optional<Offer>& offer) {
    // Setting an equal offer emits nothing, so showing the same offer twice signals once.
    if (offer == offer_) {
        return;
    }
    offer_ = offer;
    emit offerChanged();
}

UpdateBannerHost& UpdateBanner::host() {
    if (!host_) {
        host_ = std::make_unique<UpdateBannerHost>(*this);
    }
    return *host_;
}

void UpdateBanner::show(const Offer& offer, Handler newHandler) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // offerChanged goes out from here, before the new handler is stored.
    setOffer(offer);
    handler = std::move(newHandler);
    setDockBadge();
    if (attachesToWindows) {
        UpdateBannerHost& h = host();
        // attach() does not remove an earlier bar, so a second show() has to take the old one down
        // first.
        h.detach();
        h.startObserving();
        if (QWidget* window = h.bestWindow()) {
            h.attach(window);
        }
    }
    if (usesDockBadge) {
        announce(UpdateBannerTexts::text(QStringLiteral("%@ %@ is available. The update bar is at the top of the window."),
                                         {offer.appName, offer.version}));
    }
}

void UpdateBanner::choose(UpdateBannerChoice choice) {
    // The handler is copied out because the member is cleared before the call. That way a handler
    // that calls show() again installs a new handler and offer which nothing here wipes
    // afterwards.
    Handler kept = handler;
    QWidget* window = host().window();
    if (window == nullptr) {
        window = host().bestWindow();
    }
    // Has to be taken before stopObserving(), which detaches the bar and forgets its window. If no
    // window holds the bar, the best candidate's frame is used.
    lastFrame = window ? std::optional<QRectF>(QRectF(window->frameGeometry())) : std::nullopt;
    setOffer(std::nullopt);
    handler = nullptr;
    if (host_) {
        host_->stopObserving();
    }
    clearDockBadge();
    if (kept) {
        kept(choice);
    }
}

void UpdateBanner::setDockBadge() {
    if (!usesDockBadge || dockTile_ == nullptr) {
        return;
    }
    // The badge logic sees the current label and may decline; the badge is marked as ours only
    // when it was really written.
    if (const auto label = UpdateBannerLogic::dockBadge(dockTile_->badgeLabel(), badgeText)) {
        dockTile_->setBadgeLabel(*label);
        badgeIsOurs = true;
    }
}

void UpdateBanner::clearDockBadge() {
    if (!usesDockBadge) {
        return;
    }
    // The current label and the ownership mark both go into the decision, because something else
    // may have changed the badge since. The mark is reset whether or not the label was removed.
    if (dockTile_ && UpdateBannerLogic::shouldClearBadge(dockTile_->badgeLabel(), badgeText, badgeIsOurs)) {
        dockTile_->setBadgeLabel(std::nullopt);
    }
    badgeIsOurs = false;
}

// Shows a made-up offer through the normal path, with a handler that ignores the answer.
void UpdateBanner::preview(const QString& version, const QString& notes) {
    show(Offer{appDisplayName(), version, appInfo_.shortVersion.value_or(QStringLiteral("1.0")), notes, std::nullopt,
               UpdateBannerStage::notDownloaded},
         [](UpdateBannerChoice) {});
}

// Takes the first non-empty of display name, application name and executable file name.
QString UpdateBanner::appDisplayName() const {
    if (appInfo_.displayName && !appInfo_.displayName->isEmpty()) {
        return *appInfo_.displayName;
    }
    if (appInfo_.name && !appInfo_.name->isEmpty()) {
        return *appInfo_.name;
    }
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

void UpdateBanner::announce(const QString& text) {
    if (announcer_) {
        announcer_->announce(text, Platform::Announcer::Priority::high);
    }
}
