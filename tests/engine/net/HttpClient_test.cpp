/*
 * Sends requests through the shared HttpClient to a server in the test process and checks the
 * responses its callbacks receive. Transfers run on worker threads, while callbacks are expected
 * on the main thread during a pump, so each test sends first, pumps until a condition holds and
 * then looks at what was recorded. The tests cover each kind of outcome, the content of a POST,
 * and cancellation both during a transfer and after it.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/QueuePump.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainThreadQueue;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        client->setTimeoutForConnect(2);
        client->setStallTimeout(1);
    }
    // The client is one instance shared by the whole process, so shortened or lengthened timeouts
    // would otherwise carry over into later tests.
    void TearDown() override {
        client->setTimeoutForConnect(10);
        client->setStallTimeout(15);
    }

    HttpClient* client = HttpClient::getInstance();
    rbtest::LoopbackServer server;
    rbtest::RefusedPort refused;
    const std::thread::id mainThread = std::this_thread::get_id();
};

// What one request's callback saw. The response is kept so that it can be examined after pumping
// has ended.
struct Delivery {
    int calls = 0;
    bool onMainThreadInDrain = false;
    std::shared_ptr<HttpResponse> response;
};

TEST_F(HttpClientTest, EveryOutcomeReachesTheCallbackOnTheMainThread) {
    server.serveBody("/ok", std::string("hello"));
    server.serveRedirect("/moved", "/ok");
    server.serveStatus("/missing", 404, "no such page");
    server.serveTruncated("/short", 1000, 100);
    // Silent from the start: any byte would keep libcurl's averaged speed
    // above the limit for several seconds.
    server.serveStall("/stall", 1000, 0);
    ASSERT_TRUE(server.start());

    struct Row {
        const char* name;
        std::string url;
        bool succeed;
        long status;
        int curlCode;
        std::string body;
    };
    // Status and curl code are separate. A 404 is a finished transfer, so its curl code is 0 and
    // its body is kept, yet it does not count as success. The cut-short and stalled rows have
    // status 200 because the headers came before the failure, while a request that never connected
    // has status 0.
    const std::vector<Row> rows = {
        {"ok", server.url("/ok"), true, 200, 0, "hello"},
        {"redirect", server.url("/moved"), true, 200, 0, "hello"},
        {"not found", server.url("/missing"), false, 404, 0, "no such page"},
        {"refused", refused.url("/ok"), false, 0, 7, ""},
        {"unresolvable", "http://no-such-host.invalid/ok", false, 0, 6, ""},
        {"cut short", server.url("/short"), false, 200, 18, std::string(100, 'x')},
        {"stalled", server.url("/stall"), false, 200, 28, ""},
    };

    std::vector<Delivery> got(rows.size());
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (size_t i = 0; i < rows.size(); ++i) {
        auto request = HttpRequest::create();
        request->setUrl(rows[i].url);
        request->setTag(rows[i].name);
        // The callback owns this index through a shared_ptr and reads it after clearing itself
        // from the request, which works only if the running callback is kept alive.
        auto marker = std::make_shared<size_t>(i);
        request->setResponseCallback(
            [&got, marker, this](HttpClient* c, const std::shared_ptr<HttpResponse>& r) {
                EXPECT_EQ(c, client);
                // Dropping the running callback must not free what it captured.
                r->getHttpRequest()->setResponseCallback(nullptr);
                Delivery& d = got[*marker];
                ++d.calls;
                d.onMainThreadInDrain = rbtest::deliveredByPump() && std::this_thread::get_id() == mainThread;
                d.response = r;
            });
        EXPECT_NE(client->send(request), 0u);
        requests.push_back(request);
    }
    // Nothing has been pumped yet, so a transfer that already finished on its worker still counts
    // as in flight.
    EXPECT_EQ(MainThreadQueue::getInstance()->transfersInFlight(), static_cast<int>(rows.size()));

    ASSERT_TRUE(rbtest::pumpUntil([&] { return client->pendingCount() == 0; }));
    // Gives a second delivery of the same response the chance to show up in calls.
    rbtest::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(MainThreadQueue::getInstance()->transfersInFlight(), 0);

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const Delivery& d = got[i];
        ASSERT_EQ(d.calls, 1);
        EXPECT_TRUE(d.onMainThreadInDrain);
        ASSERT_TRUE(d.response);
        EXPECT_EQ(d.response->getHttpRequest(), requests[i]);
        EXPECT_EQ(d.response->getHttpRequest()->getTag(), row.name);
        EXPECT_EQ(d.response->isSucceed(), row.succeed);
        EXPECT_EQ(d.response->getResponseCode(), row.status);
        EXPECT_EQ(d.response->getErrorCode(), row.curlCode);
        EXPECT_EQ(d.response->getResponseDataString(), row.body);
        // The error text must be empty exactly when the request succeeded.
        EXPECT_EQ(d.response->getErrorBuffer().empty(), row.succeed) << d.response->getErrorBuffer();
    }
    // Index 2 is the "not found" row. libcurl reported no error there, so the text comes from the
    // status.
    EXPECT_EQ(got[2].response->getErrorBuffer(), "HTTP status 404");
}

TEST_F(HttpClientTest, PostSendsMethodHeadersAndBody) {
    // Echoes method, header and body joined by bars, so that one string comparison covers all
    // three.
    server.http().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method + "|" + req.get_header_value("X-Rb-Test") + "|" + req.body, "text/plain");
    });
    ASSERT_TRUE(server.start());
    auto request = HttpRequest::create();
    request->setUrl(server.url("/echo"));
    request->setRequestType(HttpRequest::Type::POST);
    request->setHeaders({"X-Rb-Test: seven"});
    const std::string body = "a=1&b=2";
    request->setRequestData(body.data(), body.size());
    std::string answer;
    request->setResponseCallback([&](HttpClient*, const std::shared_ptr<HttpResponse>& r) {
        EXPECT_TRUE(r->isSucceed());
        answer = r->getResponseDataString();
    });
    client->send(request);
    // Later changes to the request do not reach the transfer already sent.
    request->setUrl(server.url("/elsewhere"));
    // A failed transfer without a body leaves answer empty, and the wait then fails.
    ASSERT_TRUE(rbtest::pumpUntil([&] { return !answer.empty(); }));
    EXPECT_EQ(answer, "POST|seven|a=1&b=2");
}

TEST_F(HttpClientTest, CancelledRequestsAreNeverDelivered) {
    client->setStallTimeout(60);  // only the cancel can end the stalled one quickly
    server.serveStall("/stall", 1000, 10);
    server.serveBody("/ok", std::string("fine"));
    ASSERT_TRUE(server.start());

    std::vector<std::string> delivered;
    // The callers keep no pointer to the request, so the client has to hold it until it is
    // delivered or cancelled.
    auto make = [&](const std::string& path, const std::string& tag) {
        auto request = HttpRequest::create();
        request->setUrl(server.url(path));
        request->setTag(tag);
        request->setResponseCallback([&delivered, tag](HttpClient*, const std::shared_ptr<HttpResponse>&) {
            delivered.push_back(tag);
        });
        return request;
    };
    client->send(make("/stall", "owner-gone"));
    client->send(make("/ok", "owner-gone"));
    client->send(make("/ok", "kept"));
    const uint64_t late = client->send(make("/ok", "cancelled-late"));
    // Give the fast ones time to finish on their workers, so their responses
    // are waiting in the queue when they are cancelled.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // This tag covers two states at once: a transfer still stalled on its worker and a response
    // already waiting in the queue.
    client->cancelTag("owner-gone");
    client->cancel(late);
    client->cancel(12345678);  // unknown: ignored

    // The wait of 10 seconds is shorter than the stall limit of 60, so it succeeds only if the
    // cancel really aborts the stalled transfer.
    ASSERT_TRUE(rbtest::pumpUntil([] { return MainThreadQueue::getInstance()->transfersInFlight() == 0; },
                                  std::chrono::seconds(10)));
    rbtest::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(delivered, std::vector<std::string>{"kept"});
    // Cancelled requests must leave the client's own count too, not just stay silent.
    EXPECT_EQ(client->pendingCount(), 0u);
}

}  // namespace
