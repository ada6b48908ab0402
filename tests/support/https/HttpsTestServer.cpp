/*
 * Runs a scripted HTTPS server on a thread of its own, where the listening server, its sockets and
 * their timers live. The constructor blocks until listen() has run there, so port, error and
 * authority are settled before any other call and are read without a lock. Bytes from a socket
 * gather in a Connection until parseRequest() finds a full request; answer() then records it and
 * picks a fixed response, the handler's or a 404, and send() writes that and closes. The script
 * and the request log are shared between threads under one mutex.
 */
#include "tests/support/https/HttpsTestServer.h"

#include <QHash>
#include <QHostAddress>
#include <QMetaObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <mutex>

namespace TestHttps {

// An absent header and one sent with an empty value both come back empty; hasHeader() tells them
// apart.
QByteArray Request::header(const QByteArray& name) const {
    for (const Header& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

bool Request::hasHeader(const QByteArray& name) const {
    for (const Header& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// For "/feed?x=1" the mark is at index 5, so the first 5 bytes, "/feed", are kept.
QByteArray Request::path() const {
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

Response Response::ok(QByteArray body, QByteArray contentType) {
    Response r;
    r.body = std::move(body);
    r.header("Content-Type", contentType);
    return r;
}

Response Response::withStatus(int status, QByteArray body) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Response Response::redirect(const QString& location, int status) {
    Response r;
    r.status = status;
    r.header("Location", location.toUtf8());
    return r;
}

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 410: return "Gone";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // Other codes get a filler word, so the status line keeps its three parts.
    default: return "Status";
    }
}

struct Connection {
    QByteArray buffer;
    // Set once a full request was parsed; later bytes on the socket then start no second answer.
    bool answered = false;
};

// The request at the start of `buffer`, once its head and body are complete.
std::optional<Request> parseRequest(const QByteArray& buffer) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Request request;
    // value() gives an empty array for a missing part, so a malformed request line leaves the
    // method or target empty instead of failing an index check.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        Header header{line.left(colon).trimmed(), line.mid(colon + 1).trimmed()};
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            contentLength = header.second.toLongLong();
        }
        request.headers.append(header);
    }
    // "POST /a HTTP/1.1" with "Content-Length: 5" puts headEnd at 35, so 35 + 4 + 5 = 44 bytes
    // must be there. Until then the caller keeps buffering and parses again from the start.
    // Without the header the length stays 0 and the request is complete at the blank line.
    if (buffer.size() < headEnd + 4 + contentLength) {
        return std::nullopt;
    }
    request.body = buffer.mid(headEnd + 4, contentLength);
    return request;
}

} // namespace

struct HttpsTestServer::State {
    // Guards handler, fixed and requests; the other members are set up by the constructor and
    // listen().
    mutable std::mutex mutex;
    QThread thread;
    QObject* context = nullptr; // lives on `thread`
    QSslServer* server = nullptr;
    QSslCertificate authority;
    QString error;
    quint16 port = 0;
    Handler handler;
    QHash<QByteArray, QList<Response>> fixed;
    QList<Request> requests;

    Response answer(const Request& request) {
        std::unique_lock lock(mutex);
        requests.append(request);
        auto it = fixed.find(request.path());
        if (it != fixed.end() && !it->isEmpty()) {
            // Copied before removeFirst(), which would destroy the element. With the answers 503,
            // 200 the first request gets 503 and all later ones 200, as the last entry stays.
            const Response response = it->first();
            if (it->size() > 1) {
                it->removeFirst();
            }
            return response;
        }
        // The handler is copied under the lock and called without it, so it may itself call
        // requests() or setHandler(); the mutex is not recursive and would deadlock. The request
        // is already logged by then.
        const Handler current = handler;
        lock.unlock();
        if (current) {
            return current(request);
        }
        return Response::withStatus(404, "not found");
    }

    void send(QSslSocket* socket, const Response& response, bool isHead) {
        const auto start = [socket, response, isHead] {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
            for (const Header& h : response.headers) {
                head += h.first + ": " + h.second + "\r\n";
            }
            if (response.contentLength) {
                // A HEAD answer also states the size of the body it leaves out.
                head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            }
            head += "Connection: close\r\n\r\n";
            socket->write(head);
            if (isHead || response.body.isEmpty()) {
                // disconnectFromHost() closes only after the bytes already written have gone out.
                socket->disconnectFromHost();
                return;
            }
            if (response.chunkSize <= 0) {
                socket->write(response.body);
                socket->disconnectFromHost();
                return;
            }
            auto* timer = new QTimer(socket);
            // The count is shared because sendPiece is copied into the connection, and both copies
            // must advance the same offset. A body of 10 bytes with chunkSize 4 goes out as 4, 4
            // and 2: the first piece at once, the others by timer, which stops when the count
            // reaches 12.
            auto sent = std::make_shared<qsizetype>(0);
            const auto sendPiece = [socket, timer, sent, response] {
                socket->write(response.body.mid(*sent, response.chunkSize));
                *sent += response.chunkSize;
                if (*sent >= response.body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            };
            QObject::connect(timer, &QTimer::timeout, socket, sendPiece);
            sendPiece();
            if (*sent < response.body.size()) {
                timer->start(response.chunkInterval);
            }
        };
        // With the socket as context, a delayed answer is dropped if the client has gone and the
        // socket was deleted meanwhile. The same holds for the timer above, a child of the socket.
        if (response.delay.count() > 0) {
            QTimer::singleShot(response.delay, socket, start);
        } else {
            start();
        }
    }

    void accept(QSslSocket* socket) {
        auto connection = std::make_shared<Connection>();
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, connection] {
            connection->buffer += socket->readAll();
            if (connection->answered) {
                return;
            }
            const std::optional<Request> request = parseRequest(connection->buffer);
            if (!request) {
                return;
            }
            connection->answered = true;
            send(socket, answer(*request), request->method == "HEAD");
        });
        // Data may have arrived before readyRead was connected, and no further signal need come
        // for it. The queued call runs the handler above once control is back in the event loop.
        if (socket->bytesAvailable() > 0) {
            QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
        }
    }

    void listen(const std::optional<TestCertificates>& certificates) {
        if (!certificates) {
            error = QStringLiteral("no test certificates (is openssl installed?)");
            return;
        }
        authority = certificates->authority;
        // As a child of context, the server is deleted with it on this thread.
        server = new QSslServer(context);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificates->server);
        configuration.setPrivateKey(certificates->serverKey);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        QObject::connect(server, &QTcpServer::pendingConnectionAvailable, context, [this] {
            while (server->hasPendingConnections()) {
                if (auto* socket = qobject_cast<QSslSocket*>(server->nextPendingConnection())) {
                    accept(socket);
                }
            }
        });
        // Port 0 lets the system pick a free one. The member port stays 0 on failure, which is
        // what isListening() tests.
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            error = server->errorString();
            return;
        }
        port = server->serverPort();
    }
};

HttpsTestServer::HttpsTestServer(const std::optional<TestCertificates>& certificates)
    : state_(std::make_unique<State>()) {
    state_->thread.setObjectName(QStringLiteral("HttpsTestServer"));
    state_->thread.start();
    // Made without a parent, since moveToThread() refuses objects that have one.
    state_->context = new QObject;
    state_->context->moveToThread(&state_->thread);
    // Blocking until listen() returns keeps the captured reference valid and publishes its results
    // to this thread.
    QMetaObject::invokeMethod(
        state_->context, [this, &certificates] { state_->listen(certificates); }, Qt::BlockingQueuedConnection);
}

HttpsTestServer::~HttpsTestServer() {
    // The context must be deleted on its own thread, while the event loop still runs, as it takes
    // the server and its timers and sockets along. The blocking call would deadlock on the
    // server's thread, so a handler must not destroy the server.
    QMetaObject::invokeMethod(
        state_->context, [this] { delete state_->context; }, Qt::BlockingQueuedConnection);
    state_->thread.quit();
    state_->thread.wait();
}

bool HttpsTestServer::isListening() const {
    return state_->port != 0;
}

QString HttpsTestServer::error() const {
    return state_->error;
}

quint16 HttpsTestServer::port() const {
    return state_->port;
}

QUrl HttpsTestServer::url(const QString& path, const QString& host) const {
    // The path is filled in last, so an escape such as "%20" in it is not taken for a placeholder.
    // It must bring its own leading slash.
    return QUrl(QStringLiteral("https://%1:%2%3").arg(host).arg(state_->port).arg(path));
}

QSslCertificate HttpsTestServer::authority() const {
    return state_->authority;
}

void HttpsTestServer::setHandler(Handler handler) {
    const std::lock_guard lock(state_->mutex);
    // A request being handled finishes with the copy it took; an empty handler leads to 404.
    state_->handler = std::move(handler);
}

void HttpsTestServer::respond(const QByteArray& path, const Response& response) {
    respondInTurn(path, {response});
}

void HttpsTestServer::respondInTurn(const QByteArray& path, const QList<Response>& responses) {
    const std::lock_guard lock(state_->mutex);
    // Replaces what was left of an earlier list for this path. An empty list lets the handler
    // answer.
    state_->fixed.insert(path, responses);
}

QList<Request> HttpsTestServer::requests() const {
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}

int HttpsTestServer::requestCount() const {
    const std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->requests.size());
}

int HttpsTestServer::requestCount(const QByteArray& path) const {
    const std::lock_guard lock(state_->mutex);
    int count = 0;
    for (const Request& request : state_->requests) {
        // An exact, case-sensitive match; a `path` that includes a query never counts.
        count += request.path() == path ? 1 : 0;
    }
    return count;
}

void HttpsTestServer::reset() {
    const std::lock_guard lock(state_->mutex);
    // The handler stays in place.
    state_->requests.clear();
    state_->fixed.clear();
}

} // namespace TestHttps
