#pragma once

#include "Platform/SoftwareUpdate/Transport.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>

namespace SoftwareUpdate {

// The transport over QNetworkAccessManager: HTTPS only, certificates checked against the
// configuration's authorities (the system's by default), redirects followed only to HTTPS,
// no cache, and a transfer that stalls for `stallTimeoutMs` fails.
class NetworkTransport : public Transport {
public:
    explicit NetworkTransport(QSslConfiguration ssl = QSslConfiguration::defaultConfiguration(),
                              int stallTimeoutMs = 30000);

    std::unique_ptr<Transfer> get(const QUrl& url, std::int64_t maxBytes, TransferHandlers handlers) override;

private:
    QNetworkAccessManager manager_;
    QSslConfiguration ssl_;
    int stallTimeoutMs_;
};

} // namespace SoftwareUpdate
