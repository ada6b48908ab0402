#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

using MoreAppsHeader = QPair<QByteArray, QByteArray>;

// One GET request of the loader.
struct MoreAppsRequest {
    QUrl url;
    QList<MoreAppsHeader> headers;
    bool operator==(const MoreAppsRequest&) const = default;

    QByteArray header(const QByteArray& name) const;
};

// The answer of the server: any HTTP status is an answer (a 304 or a 404 too).
struct MoreAppsResponse {
    int status = 0;
    QUrl url;                       // the final URL, after redirects; empty when unknown
    QList<MoreAppsHeader> headers;  // as received
    QByteArray body;
    bool operator==(const MoreAppsResponse&) const = default;

    // The first value of the header, the name compared without regard to case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// Performs one exchange and blocks until it ends; none when no answer came (no connection, a
// refused certificate or redirect, a time-out). Safe to call from any thread but the main one.
using MoreAppsTransport = std::function<std::optional<MoreAppsResponse>(const MoreAppsRequest&)>;

struct MoreAppsTransportSettings {
    // Longest wait for data, and for the whole exchange.
    std::chrono::milliseconds dataTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};
    // Reading stops after this many bytes of body (the validator refuses anything longer).
    qsizetype maxBodyBytes = 262'145;
    // Authorities trusted besides the system's (tests hand their own authority in).
    QList<QSslCertificate> extraAuthorities;
};

// The HTTPS transport over QNetworkAccessManager: no cache, no cookies kept, redirects followed
// only to https on the same host, the system's certificate checks always on.
MoreAppsTransport makeQtTransport(MoreAppsTransportSettings settings = {});
