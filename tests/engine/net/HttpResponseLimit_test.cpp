/*
 * Fetches bodies under a size limit set on the request and checks that a larger one fails the
 * transfer and leaves no partial data in the response. A helper sends the request and pumps the
 * main-thread queue until the callback has stored the response. One body announces its length and
 * the other never ends, so the limit is tested both with and without a length known in advance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/net/HttpClient.h"
#include "support/LoopbackServer.h"
#include "support/QueuePump.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

// Sends a GET with this body limit and waits for its response.
std::shared_ptr<HttpResponse> fetch(const std::string& url, size_t limit) {
    // The callback writes to this local by reference, so the function pumps until the response is
    // there. If the wait runs out, null is returned and the caller's assertion stops the test.
    std::shared_ptr<HttpResponse> got;
    auto request = HttpRequest::create();
    request->setUrl(url);
    request->setMaxResponseSize(limit);
    request->setResponseCallback(
        [&got](HttpClient*, const std::shared_ptr<HttpResponse>& response) { got = response; });
    HttpClient::getInstance()->send(request);
    EXPECT_TRUE(rbtest::pumpUntil([&] { return got != nullptr; }));
    return got;
}

TEST(HttpResponseLimit, ABodyBeyondTheRequestsLimitFailsTheTransferAndIsNotKept) {
    rbtest::LoopbackServer server;
    server.serveBody("/sized", std::string(5000, 'a'));
    // No length announced, and no end: only the limit stops it.
    server.http().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            const std::string piece(1024, 'b');
            // The result of write is passed on, so the provider stops once the client has closed
            // the connection.
            return sink.write(piece.data(), piece.size());
        });
    });
    ASSERT_TRUE(server.start());

    // The limit itself is still allowed: 5000 bytes pass with a limit of 5000 and fail with 4999.
    const struct {
        const char* name;
        std::string path;
        size_t limit;
        bool succeed;
    } cases[] = {
        {"announced length within the limit", "/sized", 5000, true},
        {"announced length beyond the limit", "/sized", 4999, false},
        {"endless body", "/endless", 64 * 1024, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<HttpResponse> response = fetch(server.url(c.path), c.limit);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->isSucceed(), c.succeed);
        if (c.succeed) {
            EXPECT_EQ(response->getResponseDataString().size(), 5000u);
        } else {
            EXPECT_EQ(response->getErrorBuffer(),
                      "response larger than " + std::to_string(c.limit) + " bytes");
            EXPECT_TRUE(response->getResponseDataString().empty());
        }
    }
    EXPECT_EQ(HttpRequest().getMaxResponseSize(), HttpRequest::kDefaultMaxResponseSize);
}

}  // namespace
