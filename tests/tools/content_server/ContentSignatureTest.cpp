#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/content_server/ContentSignature.h"

namespace {

using rbtools::contentSignature;
using rbtools::md5Hex;
using rbtools::parseSigningTime;
using rbtools::signedContentPath;
using rbtools::signingTime;

// MD5 of text as the openssl command line computes it.
std::string opensslMd5(const std::string& text) {
    std::string command = "printf '%s' '" + text + "' | openssl md5 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::string();
    char line[256] = {0};
    const bool got = std::fgets(line, sizeof(line), pipe) != nullptr;
    ::pclose(pipe);
    if (!got) return std::string();
    std::string out(line);
    const size_t eq = out.rfind("= ");
    if (eq == std::string::npos) return std::string();
    out = out.substr(eq + 2);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST(ContentSignature, MatchesIndependentMd5) {
    const std::string key = "abcdefghijklmnopqrstuvwxyzabcdef";
    // Written down from:
    //   printf '%s' 'abcdefghijklmnopqrstuvwxyzabcdef202612221900/english/checkList.html' | openssl md5
    //   printf '%s' 'abcdefghijklmnopqrstuvwxyzabcdef202612221900/gequ/shiting/123r.mp3' | openssl md5
    EXPECT_EQ(contentSignature(key, "202612221900", "english/checkList.html"),
              "7a71a92defe3288405ee4ab92ed2180d");
    EXPECT_EQ(contentSignature(key, "202612221900", "gequ/shiting/123r.mp3"),
              "33b63ba464d8bad1c060f2e1ceca6497");
    // RFC 1321 test suite.
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");

    for (const std::string& text :
         {key + "202701010000/Rhymblast2_ServerConfig.json", std::string("x"), std::string(300, 'q')}) {
        const std::string expected = opensslMd5(text);
        ASSERT_EQ(expected.size(), 32u) << "openssl md5 did not answer for " << text;
        EXPECT_EQ(md5Hex(text), expected) << text;
    }
}

TEST(ContentSignature, SigningTimeIsEightHoursAheadOfUtc) {
    struct Row {
        std::int64_t epoch;
        const char* t;
    };
    const Row rows[] = {
        {1797937200, "202612221900"},  // 2026-12-22 11:00:00 UTC
        {1797937259, "202612221900"},  // seconds are dropped
        {1709222399, "202402292359"},  // 2024-02-29 15:59:59 UTC is the last minute of the leap day
        {1709222400, "202403010000"},  // one second later the shifted clock is in March
        {946656000, "200001010000"},   // 1999-12-31 16:00:00 UTC is midnight of the new year
        {-28800, ""},                  // not positive once shifted: no URL
    };
    for (const Row& row : rows) EXPECT_EQ(signingTime(row.epoch), row.t) << row.epoch;

    EXPECT_EQ(signedContentPath("k", 1797937200, "gequ/5.mp3"),
              "202612221900/" + md5Hex("k202612221900/gequ/5.mp3") + "/gequ/5.mp3");
    EXPECT_EQ(signedContentPath("k", -28800, "gequ/5.mp3"), "");
}

TEST(ContentSignature, ParsesOnlyRealCalendarMinutes) {
    struct Row {
        const char* t;
        bool ok;
    };
    const Row rows[] = {
        {"202612221900", true},  {"200001010000", true},   {"202402292359", true},  {"202302290000", false},
        {"202613010000", false}, {"202612320000", false},  {"202612222400", false}, {"202612221960", false},
        {"20261222190", false},  {"2026122219000", false}, {"2026-1222190", false}, {"", false},
        {"196912312359", false}, {"202600010000", false},
    };
    for (const Row& row : rows) EXPECT_EQ(parseSigningTime(row.t, nullptr), row.ok) << row.t;

    // Reading back what signingTime wrote gives the shifted minute.
    for (std::int64_t epoch : {1797937200LL, 1709222399LL, 946656000LL, 4102444799LL}) {
        std::int64_t minutes = 0;
        ASSERT_TRUE(parseSigningTime(signingTime(epoch), &minutes)) << epoch;
        EXPECT_EQ(minutes, (epoch + rbtools::kSigningOffsetSeconds) / 60) << epoch;
    }
}

}  // namespace
