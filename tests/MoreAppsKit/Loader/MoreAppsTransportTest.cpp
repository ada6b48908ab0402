/*
 * Sends requests through the Qt transport to an HTTPS server owned by the fixture, and checks both
 * what comes back and what the server saw. A test scripts answers by path, builds a transport from
 * settings and calls it; the call returns its optional response directly, so the checks can follow
 * at once. An answer of any status counts as a response, while a refused redirect, a timeout or an
 * untrusted certificate gives nullopt. The server's request log shows what was never sent.
 */
#include "MoreAppsKit/Loader/MoreAppsTransport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/https/HttpsTestServer.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using TestHttps::HttpsTestServer;
using TestHttps::Response;

namespace {

class MoreAppsTransportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()) << server.error().toStdString(); }

    // The server's certificate is signed by an authority of the test's own, which must be added
    // here or requests would fail in the TLS handshake. This replaces any extraAuthorities the
    // caller set; the other settings pass through.
    MoreAppsTransport trusting(MoreAppsTransportSettings settings = {}) {
        settings.extraAuthorities = {server.authority()};
        return makeQtTransport(settings);
    }

    MoreAppsRequest get(const QString& path, QList<MoreAppsHeader> headers = {{"Accept", "application/json"}}) {
        return {server.url(path), std::move(headers)};
    }

    HttpsTestServer server;
};

} // namespace

TEST_F(MoreAppsTransportTest, anAnswerOfAnyStatusComesBackWithItsHeadersAndFinalUrl) {
    server.respond("/feed.json", Response::ok("{\"schema\":1}").header("ETag", "\"v1\"").header("Set-Cookie", "id=1"));
    server.respond("/gone.json", Response::withStatus(404, "missing"));
    // A scripted path wins over this handler, so it serves only /conditional.json here: 304 when
    // the request carries the matching ETag, otherwise 200.
    server.setHandler([](const TestHttps::Request& request) {
        return request.header("If-None-Match") == "\"v1\"" ? Response::withStatus(304) : Response::ok("{}");
    });
    const MoreAppsTransport transport = trusting();

    const std::optional<MoreAppsResponse> ok = transport(get("/feed.json"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "{\"schema\":1}");
    // The server sent "ETag"; the lower-case lookup shows that header names are matched without
    // regard to case.
    EXPECT_EQ(ok->header("etag"), QByteArray("\"v1\""));
    EXPECT_EQ(ok->url, server.url("/feed.json"));
    EXPECT_EQ(server.requests().value(0).header("Accept"), "application/json");

    const std::optional<MoreAppsResponse> notModified =
        transport(get("/conditional.json", {{"If-None-Match", "\"v1\""}}));
    ASSERT_TRUE(notModified);
    EXPECT_EQ(notModified->status, 304);
    EXPECT_TRUE(notModified->body.isEmpty());

    const std::optional<MoreAppsResponse> gone = transport(get("/gone.json"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);

    // The cookie of the first answer is never sent back.
    transport(get("/feed.json"));
    // Four calls were made: feed, conditional, gone and feed again. The assertion also protects
    // last(), which needs a non-empty list.
    ASSERT_EQ(server.requestCount(), 4);
    EXPECT_FALSE(server.requests().last().hasHeader("Cookie"));
}

TEST_F(MoreAppsTransportTest, followsRedirectsOnlyToHttpsOnTheSameHost) {
    server.respond("/same", Response::redirect("/feed.json", 301));
    server.respond("/feed.json", Response::ok("{}"));
    // The target keeps the server's address and port, so the scheme alone is the reason to refuse
    // it. The next one stays on HTTPS and changes the host name instead.
    server.respond("/to-http", Response::redirect("http://127.0.0.1:" + QString::number(server.port()) + "/feed.json"));
    server.respond("/to-other-host", Response::redirect(server.url("/feed.json", "localhost").toString()));
    const MoreAppsTransport transport = trusting();

    const std::optional<MoreAppsResponse> followed = transport(get("/same"));
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->url, server.url("/feed.json"));

    // The redirect followed above already asked for /feed.json once, so the log has to be emptied
    // before the count of zero below can mean anything.
    server.reset();
    server.respond("/to-http", Response::redirect("http://127.0.0.1:" + QString::number(server.port()) + "/feed.json"));
    server.respond("/to-other-host", Response::redirect(server.url("/feed.json", "localhost").toString()));
    EXPECT_EQ(transport(get("/to-http")), std::nullopt);
    EXPECT_EQ(transport(get("/to-other-host")), std::nullopt);
    // The refused targets were never asked.
    EXPECT_EQ(server.requestCount("/feed.json"), 0);
}

TEST_F(MoreAppsTransportTest, givesUpOnASilentOrEndlesslyStreamingServer) {
    Response silent = Response::ok("{}");
    silent.delay = 20s;
    server.respond("/silent", silent);
    // 20,000 bytes in chunks of 10 make 2,000 chunks, 10 ms apart, or about 20 s. The gaps stay
    // far below the 300 ms data timeout, so only the total of 800 ms can end this one; the silent
    // answer runs into the data timeout first.
    Response trickle = Response::ok(QByteArray(20'000, ' '));
    trickle.chunkSize = 10;
    trickle.chunkInterval = 10ms;
    server.respond("/trickle", trickle);

    MoreAppsTransportSettings settings;
    settings.dataTimeout = 300ms;
    settings.totalTimeout = 800ms;
    const MoreAppsTransport transport = trusting(settings);
    EXPECT_EQ(transport(get("/silent")), std::nullopt);
    EXPECT_EQ(transport(get("/trickle")), std::nullopt);
}

TEST_F(MoreAppsTransportTest, stopsReadingPastTheBodyLimit) {
    server.respond("/huge", Response::ok(QByteArray(10 * 1024 * 1024, 'x')));
    MoreAppsTransportSettings settings;
    settings.maxBodyBytes = 262'145;
    const std::optional<MoreAppsResponse> response = trusting(settings)(get("/huge"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    // One byte more than the limit is kept of the 10 MiB body: 262,145 + 1. That lets a caller
    // tell a body that was too long from one that fits exactly.
    EXPECT_EQ(response->body.size(), 262'146);
}

TEST_F(MoreAppsTransportTest, refusesACertificateItDoesNotTrust) {
    server.respond("/feed.json", Response::ok("{}"));
    // The system's authorities only.
    EXPECT_EQ(makeQtTransport()(get("/feed.json")), std::nullopt);
    // Another authority than the one that signed the server's certificate.
    const std::optional<TestCertificates> stranger = TestCertificates::make();
    ASSERT_TRUE(stranger);
    MoreAppsTransportSettings settings;
    settings.extraAuthorities = {stranger->authority};
    EXPECT_EQ(makeQtTransport(settings)(get("/feed.json")), std::nullopt);
    // Both refusals happen during the handshake, before any HTTP request is sent.
    EXPECT_EQ(server.requestCount(), 0);
    // The same server is reached once its authority is trusted.
    EXPECT_TRUE(trusting()(get("/feed.json")));
}
