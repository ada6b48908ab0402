/*
 * Fetches an HTTPS address through Qt's network classes and passes length, data and outcome to the
 * caller's handlers. get refuses other schemes with a queued answer; otherwise it wraps the reply
 * in a NetworkTransfer, which turns the reply's signals into handler calls and enforces the byte
 * limit. A handler may destroy the transfer it is called from, so code that goes on after such a
 * call first checks a shared flag that outlives the object. Dropping a transfer cancels it without
 * calling the finished handler.
 */
#include "Platform/SoftwareUpdate/NetworkTransport.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace SoftwareUpdate {

namespace {

class NetworkTransfer : public Transfer {
public:
    NetworkTransfer(QNetworkReply* reply, std::int64_t maxBytes, TransferHandlers handlers)
        : reply_(reply), maxBytes_(maxBytes), handlers_(std::move(handlers)) {
        // The reply is the context object, so these connections go away with it.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { reportLength(); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { readPieces(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] { finish(); });
    }

    ~NetworkTransfer() override {
        *alive_ = false;
        if (reply_) {
            // Disconnecting comes first because abort makes the reply emit finished, which would
            // call into an object being destroyed.
            reply_->disconnect();
            reply_->abort();
            reply_->deleteLater();
        }
    }

private:
    // Runs on metadata signals and again before data is read, but passes a length on just once. An
    // answer without a length header is held to the limit by the byte count in readPieces.
    void reportLength() {
        if (lengthReported_ || !reply_) {
            return;
        }
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            lengthReported_ = true;
            if (length.toLongLong() > maxBytes_) {
                end(QStringLiteral("the answer is larger than expected"));
                return;
            }
            if (handlers_.expectedLength) {
                // The handler may end or drop the transfer.
                handlers_.expectedLength(length.toLongLong());
            }
        }
    }

    void readPieces() {
        if (!reply_ || ended_) {
            return;
        }
        // A local copy keeps the flag readable even if a handler destroys this object; the members
        // may be read afterwards only if it is still true.
        const auto alive = alive_;
        reportLength();
        if (!*alive || ended_ || !reply_) {
            return;
        }
        const QByteArray piece = reply_->readAll();
        received_ += piece.size();
        // Checked before the piece is handed on, so the handler never gets more than maxBytes_ in
        // total.
        if (received_ > maxBytes_) {
            end(QStringLiteral("the answer is larger than expected"));
            return;
        }
        if (!piece.isEmpty() && handlers_.data) {
            handlers_.data(piece);
        }
    }

    void finish() {
        if (!reply_ || ended_) {
            return;
        }
        const auto alive = alive_;
        // Takes in bytes still buffered in the reply, so that the data handler has them before
        // finished reports success.
        readPieces();
        if (!*alive || ended_ || !reply_) {
            return;
        }
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply_->error() != QNetworkReply::NoError) {
            end(reply_->errorString());
        } else if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299) {
            end(QStringLiteral("the server answered %1").arg(status.toInt()));
        } else {
            end(std::nullopt);
        }
    }

    void end(const std::optional<QString>& failure) {
        // Set before the reply is aborted and the handler runs, so a later signal cannot report a
        // second outcome.
        ended_ = true;
        if (reply_) {
            reply_->disconnect();
            reply_->abort();
            reply_->deleteLater();
            reply_ = nullptr;
        }
        // The handler may drop this transfer; nothing of it is used afterwards.
        auto finished = std::move(handlers_.finished);
        if (finished) {
            finished(failure);
        }
    }

    // Becomes null by itself if the reply is destroyed elsewhere, for instance together with its
    // network manager.
    QPointer<QNetworkReply> reply_;
    std::int64_t maxBytes_;
    TransferHandlers handlers_;
    std::int64_t received_ = 0;
    bool lengthReported_ = false;
    bool ended_ = false;
    // False once the transfer is dropped, which a handler may do while it runs.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Holds the queued refusal, which is dropped with it.
class RefusedTransfer : public Transfer {
public:
    // Context of the queued call in get: destroying it removes the call, so a dropped refusal
    // reports nothing.
    QObject context;
};

} // namespace

NetworkTransport::NetworkTransport(QSslConfiguration ssl, int stallTimeoutMs)
    : ssl_(std::move(ssl)), stallTimeoutMs_(stallTimeoutMs) {
    manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

std::unique_ptr<Transfer> NetworkTransport::get(const QUrl& url, std::int64_t maxBytes, TransferHandlers handlers) {
    if (url.scheme().compare(u"https", Qt::CaseInsensitive) != 0) {
        // Reported on the next turn, as a network failure would be.
        auto refused = std::make_unique<RefusedTransfer>();
        QMetaObject::invokeMethod(
            &refused->context, [finished = handlers.finished] {
                if (finished) {
                    finished(QStringLiteral("only HTTPS addresses are fetched"));
                }
            },
            Qt::QueuedConnection);
        return refused;
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(ssl_);
    // Counts time without transferred bytes, so a slow download that keeps moving is not cut off.
    request.setTransferTimeout(stallTimeoutMs_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The reply delivers its signals from the event loop, so the connections made in the
    // constructor are in time.
    return std::make_unique<NetworkTransfer>(manager_.get(request), maxBytes, std::move(handlers));
}

} // namespace SoftwareUpdate
