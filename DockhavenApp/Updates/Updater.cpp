/*
 * Runs the user's update check in two steps: a HEAD request finds out whether the feed answers,
 * and the outcome decides between handing over to the update framework and showing a message.
 * While a probe runs, checking_ is set and further requests are dropped. The framework, the probe
 * and the alert are passed in, and shared() wires up the real ones.
 */
#include "DockhavenApp/Updates/Updater.h"

#include "DockhavenApp/Updates/UpdateBannerController.h"
#include "DockhavenApp/Words/Localized.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QThread>

namespace {

class ControllerChecking : public UpdateChecking {
public:
    explicit ControllerChecking(UpdateBannerController& controller) : controller_(controller) {}
    std::optional<QUrl> feedURL() const override { return controller_.feedURL(); }
    void checkForUpdates() override { controller_.checkForUpdates(); }

private:
    UpdateBannerController& controller_;
};

constexpr int probeTimeoutMs = 15000;

} // namespace

Updater::Updater(UpdateChecking& checking, Probe probe, Alert alert, UpdaterAppInfo app)
    : checking_for_(checking), probe_(std::move(probe)), alert_(std::move(alert)), app_(std::move(app)) {}

// The callback of a probe still running holds its own share of this flag and reads it after the
// object is gone, so it returns before touching any member.
Updater::~Updater() { *alive_ = false; }

Updater& Updater::shared() {
    // These objects are not deleted, so no destructor of theirs runs at exit after the application
    // object is gone. The name and version are copied once, so both must be set on the application
    // before the first call.
    static UpdateBannerController* controller = new UpdateBannerController(true, nullptr, UpdateBanner::shared());
    static ControllerChecking* checking = new ControllerChecking(*controller);
    static QNetworkAccessManager* network = new QNetworkAccessManager;
    static Updater* updater = new Updater(
        *checking,
        [](const QUrl& url, std::function<void(FeedProbe)> done) {
            probeFeed(*network, url, QSslConfiguration::defaultConfiguration(), probeTimeoutMs, std::move(done));
        },
        &Updater::showInfoAlert,
        UpdaterAppInfo{QStringLiteral("Dockhaven"), QCoreApplication::applicationName(),
                       QCoreApplication::applicationVersion().isEmpty()
                           ? std::nullopt
                           : std::optional(QCoreApplication::applicationVersion())});
    return *updater;
}

void Updater::checkForUpdates() {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (checking_) {
        return;
    }
    const auto url = checking_for_.feedURL();
    // Without a feed address there is nothing to probe: the request goes straight to the framework
    // and checking_ stays false.
    if (!url) {
        checking_for_.checkForUpdates();
        return;
    }
    // Set before the call, because a probe may answer before it returns; set afterwards, the flag
    // would stay true and block later checks.
    checking_ = true;
    probe_(*url, [this, alive = alive_](FeedProbe outcome) {
        if (!*alive) {
            return;
        }
        // Cleared before the outcome is acted on: showInfoAlert() blocks until its box is closed,
        // and the flag would stay set that long.
        checking_ = false;
        switch (outcome) {
        case FeedProbe::reachable:
            checking_for_.checkForUpdates();
            break;
        case FeedProbe::noFeed:
            alert_(Localized::text("You’re up to date"),
                   Localized::format("%@ %@ is the newest version. %@ checks for updates on its own and will let you "
                                     "know when there’s a new one.",
                                     {appName(app_), appShortVersion(app_), appName(app_)}));
            break;
        case FeedProbe::unreachable:
            alert_(Localized::text("Couldn’t check for updates"),
                   Localized::format("Check your internet connection and try again. %@ also checks on its own about "
                                     "once a day.",
                                     {appName(app_)}));
            break;
        }
    });
}

// 405 and 501 mean the server answered but does not take HEAD, so the feed counts as there. 404
// and 410 mean nothing is published at the address. Any other status outside 200 to 299, such as
// 403 or 500, is unreachable.
FeedProbe Updater::classify(int status) {
    if ((status >= 200 && status <= 299) || status == 405 || status == 501) {
        return FeedProbe::reachable;
    }
    if (status == 404 || status == 410) {
        return FeedProbe::noFeed;
    }
    return FeedProbe::unreachable;
}

void Updater::probeFeed(QNetworkAccessManager& network, const QUrl& url, const QSslConfiguration& ssl, int timeoutMs,
                        std::function<void(FeedProbe)> done) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    request.setSslConfiguration(ssl);
    QNetworkReply* reply = network.head(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // Deleted later, since this runs inside the reply's own signal and the status is still
        // read below.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A connection, TLS or time-out failure leaves no status; an HTTP error status still has one.
        if (!status.isValid()) {
            done(FeedProbe::unreachable);
            return;
        }
        done(classify(status.toInt()));
    });
}

QString Updater::appName(const UpdaterAppInfo& app) {
    if (app.displayName) {
        return *app.displayName;
    }
    if (app.name) {
        return *app.name;
    }
    return Localized::text("This app");
}

QString Updater::appShortVersion(const UpdaterAppInfo& app) { return app.shortVersion.value_or(QString()); }

void Updater::showInfoAlert(const QString& title, const QString& text) {
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    box.setInformativeText(text);
    // The label exists once setInformativeText() has run, so the lookup must follow it. If nothing
    // has that object name, the label keeps its own text format.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
    }
    box.addButton(Localized::text("OK"), QMessageBox::AcceptRole);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}
