#include "Classes/net/ContentUrl.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "engine/base/Clock.h"
#include "tools/content_server/ContentSignature.h"

namespace {

const char* const kBase = "https://cdn.example/rb2/";
const char* const kKey = "abcdefghijklmnopqrstuvwxyzabcdef";

class ContentUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override { engine::Clock::useRealTime(); }
};

// Expected hashes computed by hand, e.g.
//   printf %s "${KEY}202612221900/english/checkList.html" | openssl md5
TEST_F(ContentUrlTest, MatchesIndependentVectors) {
    struct Case {
        double epoch;
        const char* key;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        // 11:00 UTC is 19:00 at UTC+8.
        {1797937200, kKey, "english/checkList.html",
         "202612221900/7a71a92defe3288405ee4ab92ed2180d/english/checkList.html"},
        // Seconds are dropped, not rounded.
        {1704628799, kKey, "Rhymblast2_ServerConfig.json",
         "202401071959/c36c72bbd1963264e3538da519b799dd/Rhymblast2_ServerConfig.json"},
        // 16:00 UTC on 31 December is already the next year at UTC+8.
        {1704038400, kKey, "vietnamese/sub/a b.csv",
         "202401010000/8949e96f53bb1278fe5005a56dea702f/vietnamese/sub/a b.csv"},
        // The first positive signing second; an empty key still signs.
        {-28799, "", "gequ/12.mp3", "197001010000/491022f91fa3367592d1c497751c6bc5/gequ/12.mp3"},
        // Not positive after the offset: no URL.
        {-28800, kKey, "gequ/12.mp3", ""},
        {-90000, kKey, "gequ/12.mp3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.epoch);
        engine::Clock::setFixedStart(c.epoch);
        const std::string expected = c.expected[0] ? std::string(kBase) + c.expected : std::string();
        EXPECT_EQ(makeSignedUrl(kBase, c.key, c.path), expected);
        EXPECT_EQ(makeSignedUrlAt(kBase, c.key, c.path, static_cast<int64_t>(c.epoch) + 28800), expected);
    }
}

// The content server's own signer agrees over a spread of moments, including
// fractional clock values (the device time is taken in whole seconds).
TEST_F(ContentUrlTest, AgreesWithTheServerSigner) {
    for (double epoch = 946684800.0; epoch < 4102444800.0; epoch += 86400.0 * 97 + 3671.25) {
        engine::Clock::setFixedStart(epoch);
        const auto whole = static_cast<int64_t>(epoch);
        ASSERT_EQ(makeSignedUrl(kBase, kKey, "english/checkList.html"),
                  kBase + rbtools::signedContentPath(kKey, whole, "english/checkList.html"))
            << epoch;
    }
}

}  // namespace
