/*
 * Performs one GET with a network manager made for that call and blocks the calling thread in a
 * local event loop until the reply finishes. Handlers for redirects, body data and the total time
 * abort the reply when a limit is passed, which also finishes it and ends the loop. The flags they
 * set then decide between no answer and a response, possibly with a cut body. makeQtTransport()
 * binds this to its settings as the function the loader calls.
 */
#include "MoreAppsKit/Loader/MoreAppsTransport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

// An absent header and an empty one both give an empty array here; the response's version tells
// them apart.
QByteArray MoreAppsRequest::header(const QByteArray& name) const {
    for (const MoreAppsHeader& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    }
    return {};
}

std::optional<QByteArray> MoreAppsResponse::header(const QByteArray& name) const {
    for (const MoreAppsHeader& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    }
    return std::nullopt;
}

namespace {

// A jar that keeps nothing and sends nothing.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Errors that Qt reports for an HTTP status: the exchange itself worked.
bool isStatusError(QNetworkReply::NetworkError error) {
    // Qt reports a 404 as ContentNotFoundError, code 203, and a 500 as InternalServerError, code
    // 401, so both count as answers. ConnectionRefusedError, code 1, does not.
    const int code = static_cast<int>(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) || code == 302 || (code >= 401 && code <= 499);
}

std::optional<MoreAppsResponse> exchange(const MoreAppsTransportSettings& settings, const MoreAppsRequest& request) {
    QNetworkAccessManager manager;
    manager.setCookieJar(new NoCookieJar(&manager));
    // Under this policy Qt holds each redirect until redirectAllowed() is emitted, so the handler
    // below has to allow it or abort.
    manager.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    manager.setTransferTimeout(static_cast<int>(settings.dataTimeout.count()));

    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setTransferTimeout(static_cast<int>(settings.dataTimeout.count()));
    for (const MoreAppsHeader& header : request.headers) {
        networkRequest.setRawHeader(header.first, header.second);
    }
    if (!settings.extraAuthorities.isEmpty()) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(settings.extraAuthorities);
        networkRequest.setSslConfiguration(configuration);
    }

    QNetworkReply* reply = manager.get(networkRequest);
    QEventLoop loop;
    bool givenUp = false;     // a time-out, a refused redirect
    bool bodyTooLong = false; // reading stopped at the body limit
    QByteArray body;

    const QString sourceHost = request.url.host().toLower();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (target.scheme() == QStringLiteral("https") && target.host().toLower() == sourceHost) {
            emit reply->redirectAllowed();
        } else {
            givenUp = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [&] {
        if (bodyTooLong) return;
        // At most one byte beyond the limit is read: that byte is enough to tell a body of exactly
        // maxBodyBytes from a longer one.
        body += reply->read(settings.maxBodyBytes + 1 - body.size());
        if (body.size() > settings.maxBodyBytes) {
            // The flag is set before abort(), which can emit signals while it runs.
            bodyTooLong = true;
            reply->abort();
        }
    });
    // The transfer time-out starts again whenever data moves, so a slow trickle could go on for
    // long; this timer bounds the whole exchange.
    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, reply, [&] {
        givenUp = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    total.start(settings.totalTimeout);
    // A reply that is already finished would not quit the loop again, and exec() would then wait
    // without end.
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // After a cut at the body limit the error is the one our own abort() caused, so it is not
    // looked at and the status still counts.
    if (givenUp || !status.isValid() || (!bodyTooLong && !isStatusError(reply->error()))) {
        return std::nullopt;
    }
    if (!bodyTooLong) {
        // Picks up bytes that arrived without a further readyRead. This read has no limit, so the
        // body is capped again below.
        body += reply->readAll();
    }
    MoreAppsResponse response;
    response.status = status.toInt();
    response.url = reply->url();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        response.headers.append({name, value});
    }
    response.body = body.left(settings.maxBodyBytes + 1);
    return response;
}

} // namespace

MoreAppsTransport makeQtTransport(MoreAppsTransportSettings settings) {
    // The settings are copied into the function, and each call builds its own manager, so calls on
    // different threads share no network object.
    return [settings](const MoreAppsRequest& request) { return exchange(settings, request); };
}
