#pragma once

#include "tests/support/https/TestCertificates.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace TestHttps {

using Header = QPair<QByteArray, QByteArray>;

// One request as the server read it.
struct Request {
    QByteArray method;            // "GET", "HEAD", ...
    QByteArray target;            // path and query as sent, e.g. "/mac/feed.json?x=1"
    QList<Header> headers;        // in the order sent, names as sent
    QByteArray body;

    // The first value of a header, its name compared without regard to case; none: empty.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The target without its query.
    QByteArray path() const;
};

// What the server answers to one request. Every answer carries "Connection: close" and, unless
// `contentLength` is false, "Content-Length"; the connection is closed after it.
struct Response {
    int status = 200;
    QList<Header> headers;
    QByteArray body;
    // Waited before anything of the answer is sent.
    std::chrono::milliseconds delay{0};
    // When above 0, the body is sent in pieces of this many bytes, one piece every
    // `chunkInterval` (the first right after the headers), so a body can be streamed slowly.
    qsizetype chunkSize = 0;
    std::chrono::milliseconds chunkInterval{0};
    bool contentLength = true;

    Response& header(const QByteArray& name, const QByteArray& value) {
        headers.append({name, value});
        return *this;
    }

    static Response ok(QByteArray body, QByteArray contentType = "application/json");
    static Response withStatus(int status, QByteArray body = {});
    // A redirect (302 unless told) to `location`, which may be relative or absolute.
    static Response redirect(const QString& location, int status = 302);
};

// A local HTTPS server for tests, on 127.0.0.1 at a free port, running on a thread of its own so
// a test may call a blocking client on its own thread. It presents a certificate for 127.0.0.1
// and localhost signed by a test authority that no system trusts: a client trusts it only when
// given `authority()` (e.g. through QSslConfiguration::addCaCertificates).
//
// Answers are scripted: a handler (called on the server's thread, one request at a time) or fixed
// answers per path; a request nothing answers gets 404. All members may be called from any
// thread.
class HttpsTestServer {
public:
    using Handler = std::function<Response(const Request&)>;

    // Starts listening; check isListening() (certificate making or listening may fail, see
    // error()). With `certificates` none, the shared test certificates are used.
    explicit HttpsTestServer(const std::optional<TestCertificates>& certificates = TestCertificates::shared());
    ~HttpsTestServer();

    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    bool isListening() const;
    QString error() const;
    quint16 port() const;

    // "https://<host>:<port><path>"; `host` may be "127.0.0.1" or "localhost".
    QUrl url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;

    // The authority that signed the server's certificate.
    QSslCertificate authority() const;

    // Replaces the handler; fixed answers set with respond() are consulted first.
    void setHandler(Handler handler);
    // Answers every request for `path` (the target without its query) with `response`.
    void respond(const QByteArray& path, const Response& response);
    // Answers the requests for `path` with the given answers in turn, the last one repeated.
    void respondInTurn(const QByteArray& path, const QList<Response>& responses);

    // The requests read so far, oldest first, and their number.
    QList<Request> requests() const;
    int requestCount() const;
    // How many requests for `path` were read.
    int requestCount(const QByteArray& path) const;

    // Forgets the requests read and the fixed answers.
    void reset();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace TestHttps
