/*
 * Runs httpGet against a small server on the loopback interface, so no test needs the network. A
 * test first registers answers by path, then sends a request, and checks both the result and what
 * the server saw. The line the tests draw is that an HTTP status of any kind is a response, while
 * refused input, a limit exceeded or a failed connection is an error.
 */
#include <gtest/gtest.h>

#include "platform/http.h"
#include "support/http_server.h"

namespace vt {
namespace {

using test::HttpAnswer;
using test::HttpServer;

HttpRequest makeRequest(const std::string& url) {
    HttpRequest r;
    r.url = url;
    r.userAgent = "velTRACK-test/1.0";
    r.timeout = std::chrono::milliseconds(3000);
    return r;
}

class HttpTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a dead
    // server.
    void SetUp() override { ASSERT_TRUE(server.ok()) << "loopback server did not start"; }
    HttpRequest request(const std::string& path) { return makeRequest(server.base() + path); }
    // gtest builds a new fixture for each test, so answers and recorded requests do not carry
    // over.
    HttpServer server;
};

TEST_F(HttpTest, GetSendsUserAgentAndQueryAndReturnsBody) {
    server.answer("/weather", HttpAnswer{200, "{\"ok\":true}"});
    auto req = request("/weather?a=1&b=x%3Ay");
    req.headers["Accept"] = "application/json";
    auto r = httpGet(req);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "{\"ok\":true}");
    auto seen = server.last();
    EXPECT_EQ(seen.method, "GET");
    // The query must arrive as given: %3A is neither decoded nor escaped a second time.
    EXPECT_EQ(seen.target, "/weather?a=1&b=x%3Ay");
    EXPECT_EQ(seen.headers["user-agent"], "velTRACK-test/1.0");
    EXPECT_EQ(seen.headers["accept"], "application/json");
    EXPECT_EQ(seen.headers.count("cookie"), 0u);
}

TEST_F(HttpTest, ErrorStatusesAreResponsesNotFailures) {
    for (int status : {404, 429, 500}) {
        server.answer("/s", HttpAnswer{status, "nope"});
        auto r = httpGet(request("/s"));
        // The call succeeds even for 500, so callers have to look at status themselves.
        ASSERT_TRUE(r) << status << ": " << r.error().message;
        EXPECT_EQ(r->status, status);
    }
}

TEST_F(HttpTest, FollowsRedirects) {
    server.redirect("/old", server.base() + "/new", 302);
    server.answer("/new", HttpAnswer{200, "moved here"});
    auto r = httpGet(request("/old"));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "moved here");
    // Shows that a second request was really made for the new address.
    EXPECT_EQ(server.last().target, "/new");
}

TEST_F(HttpTest, RedirectToALocalFileIsNotFollowed) {
    server.redirect("/evil", "file:///etc/hostname", 302);
    auto r = httpGet(request("/evil"));
    // Both an error and the unfollowed 302 are acceptable; a 200 would mean the file had been
    // read.
    EXPECT_TRUE(!r || r->status != 200);
}

TEST_F(HttpTest, BodyOverTheLimitFails) {
    server.answer("/big", HttpAnswer{200, std::string(300000, 'x')});
    auto req = request("/big");
    req.maxBody = 100000;
    auto r = httpGet(req);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, kHttpTooLarge);
    // The limit itself is not over the limit.
    req.maxBody = 300000;
    auto ok = httpGet(req);
    ASSERT_TRUE(ok) << ok.error().message;
    EXPECT_EQ(ok->body.size(), 300000u);
}

TEST_F(HttpTest, TimeLimitCoversHeadersAndBody) {
    HttpAnswer slowHead{200, "late"};
    // Far longer than the 400 ms limit below, so the limit must end the wait before any header
    // arrives.
    slowHead.delayMs = 2500;
    server.answer("/slow", slowHead);
    auto req = request("/slow");
    req.timeout = std::chrono::milliseconds(400);
    auto r = httpGet(req);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, kHttpTimeout) << r.error().message;

    // Headers at once, then a body trickling in: the one limit still ends it.
    HttpAnswer drip{200, std::string(4000, 'y')};
    // A limit on silence alone would be reset by each piece that arrives; only one counted from
    // the start of the request can fire here.
    drip.dripMs = 20;
    server.answer("/drip", drip);
    req = request("/drip");
    req.timeout = std::chrono::milliseconds(400);
    auto d = httpGet(req);
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().code, kHttpTimeout) << d.error().message;
}

TEST_F(HttpTest, RefusesRequestsThatCouldInjectHeadersOrLeaveTheWeb) {
    auto req = request("/x");
    // CR LF ends a header line, so the rest of this value would go out as a header of its own. The
    // next case shows that a bare LF is refused too.
    req.userAgent = "velTRACK\r\nX-Evil: 1";
    EXPECT_FALSE(httpGet(req));
    // Rebuilt before each case so that only one thing is wrong at a time.
    req = request("/x");
    req.headers["X-A"] = "1\nX-Evil: 2";
    EXPECT_FALSE(httpGet(req));
    req = request("/x");
    req.url = "file:///etc/hostname";
    EXPECT_FALSE(httpGet(req));
    // The refusal has to come before anything is sent, not after the server has answered.
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpNoServer, ConnectionRefusedIsATransportError) {
    std::string base;
    {
        // The inner scope destroys the server before the request, which leaves base pointing at a
        // local port where it no longer listens.
        HttpServer gone;
        base = gone.base();
    }
    auto r = httpGet(makeRequest(base + "/x"));
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().message.empty());
}

}  // namespace
}  // namespace vt
