#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class UpdateBannerController;

enum class FeedProbe { reachable, noFeed, unreachable };

// What the update check needs of the framework.
class UpdateChecking {
public:
    virtual ~UpdateChecking() = default;
    virtual std::optional<QUrl> feedURL() const = 0;
    virtual void checkForUpdates() = 0;
};

// The running app as the update check's texts name it.
struct UpdaterAppInfo {
    std::optional<QString> displayName;
    std::optional<QString> name;
    std::optional<QString> shortVersion;
};

// The app's entry to software updates: owns the update controller (whose making starts the
// updater) and runs the user's "Check for Updates…", which first asks the feed with a HEAD
// request. Main thread only.
class Updater : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<void(const QUrl& url, std::function<void(FeedProbe)> done)>;
    using Alert = std::function<void(const QString& title, const QString& text)>;

    Updater(UpdateChecking& checking, Probe probe, Alert alert, UpdaterAppInfo app);
    ~Updater() override;

    // Made on first use: the controller with the updater started and the shared banner.
    static Updater& shared();

    void checkForUpdates();
    bool checking() const { return checking_; }

    // One HEAD request, no cache, `timeoutMs` to answer; every failure is `unreachable`.
    static void probeFeed(QNetworkAccessManager& network, const QUrl& url, const QSslConfiguration& ssl, int timeoutMs,
                          std::function<void(FeedProbe)> done);
    static FeedProbe classify(int httpStatus);

    static QString appName(const UpdaterAppInfo& app);
    static QString appShortVersion(const UpdaterAppInfo& app);
    static void showInfoAlert(const QString& title, const QString& text);

private:
    UpdateChecking& checking_for_;
    Probe probe_;
    Alert alert_;
    UpdaterAppInfo app_;
    bool checking_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
