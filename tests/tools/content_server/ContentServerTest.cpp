/*
 * Runs a ContentServer on a loopback port and checks it from the client's side, through libcurl or
 * with raw requests. The fixture writes a temporary content tree, starts the server on it and
 * freezes the server's clock, so a path signed for that moment stays valid however long a test
 * takes. Tests then change the running server (clock, time window, faults) and compare the answer
 * with the server's own request log, whose newest entry gives the reason for a refusal or the
 * fault applied. Many cases are rows of a table, with the row's text in the failure message.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "ContentServerTestSupport.h"
#include "tools/content_server/ContentServer.h"
#include "tools/content_server/ContentSignature.h"

namespace {

using rbtools::ContentServer;
using rbtools::ContentServerConfig;
using rbtools::FaultPlan;
using rbtools::RequestRecord;
using rbtools::signedContentPath;
using rbtools::signingTime;

const std::string kKey = "abcdefghijklmnopqrstuvwxyzabcdef";
const std::string kPageKey = "cnkelpmoorrhymblast2";
// The stamp T has minute resolution and runs eight hours ahead of UTC, so 11:00 UTC is written
// 1900. The moment lies exactly on a minute, which the window tests count on.
const std::int64_t kEpoch = 1797937200;  // 2026-12-22 11:00:00 UTC, T = 202612221900

// Initialised before main() and so before a test starts a thread, because libcurl's global set-up
// is not thread-safe in every build. A namespace-scope initialiser cannot fail a test, so SetUp()
// checks the result.
const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

// A linear congruential generator with a fixed seed, so each run gets the same bytes. The unsigned
// arithmetic wraps modulo 2^32, which is well defined. Each byte is taken from bits 16 to 23,
// because the lowest bits of such a generator repeat after very few steps.
std::string binaryBody(size_t size) {
    std::string s(size, '\0');
    unsigned v = 12345;
    for (size_t i = 0; i < size; ++i) {
        v = v * 1103515245u + 12345u;
        s[i] = static_cast<char>(v >> 16);
    }
    return s;
}

// A content tree with the game's kinds of files, a secret beside the root,
// and a server on it with the CDN key, the page key for gequ/, the prefix
// "/rb2/" and a frozen clock.
class ContentServerTest : public ::testing::Test {
protected:
    // A fatal failure here, also one inside start(), keeps the test body from running without
    // libcurl, a tree or a server. start() comes last because the server refuses a root that is
    // not yet a directory.
    void SetUp() override {
        ASSERT_TRUE(kCurlReady);
        ASSERT_FALSE(tree.dir().empty());
        tree.write("root/english/checkList.html", checkList);
        tree.write("root/Rhymblast2_ServerConfig.json",
                   "{\"ServerConfiguration\":{\"mServerAdTime\":\"20\"}}");
        tree.write("root/gequ/12.mp3", song);
        tree.write("root/gequ/shiting/12r.mp3", "preview");
        tree.write("secret.txt", "TOP-SECRET");
        // Link targets are relative to the directory holding the link, so leak.txt reaches the
        // secret beside the root, and up reaches the root's parent. Both names look harmless as
        // text; only resolving them shows that they leave the root.
        tree.symlink("../secret.txt", "root/leak.txt");
        tree.symlink("..", "root/up");
        start(ContentServerConfig{});
    }

    // Replaces any running server with a fresh one, whose port, log and faults are its own, so
    // read port() again afterwards. Root and prefix are overwritten here; a caller sets just the
    // other options. Port 0 asks for a free port. The return type must stay void, as ASSERT_TRUE
    // returns without a value.
    void start(ContentServerConfig config) {
        config.root = tree.path("root");
        config.prefix = "rb2";
        server = std::make_unique<ContentServer>(config);
        server->addKey(kKey);
        server->addKey(kPageKey, "gequ/");
        server->setClock(kEpoch, true);
        std::string error;
        ASSERT_TRUE(server->start(0, &error)) << error;
    }

    // An absolute URL for curlGet. Passing another epoch signs the path for that moment, which is
    // how the tests make stamps that are too old or too new for the server's clock.
    std::string url(const std::string& key, const std::string& path, std::int64_t epoch = kEpoch) const {
        return server->baseUrl() + signedContentPath(key, epoch, path);
    }
    // The same signed path as url() gives, but without scheme, host and port: the form that rawGet
    // sends and that the request log keeps as target.
    std::string target(const std::string& key, const std::string& path, std::int64_t epoch = kEpoch) const {
        return "/rb2/" + signedContentPath(key, epoch, path);
    }

    // Members are destroyed in reverse order, so the server, declared last, goes before the tree
    // it serves from. The two bodies are ready before SetUp() writes them to disk.
    rbtest::TempTree tree;
    const std::string checkList =
        "{\"versionCode\":5,\"checkList\":[{\"name\":\"song_list.csv\",\"code\":5}]}";
    const std::string song = binaryBody(300 * 1024 + 17);
    std::unique_ptr<ContentServer> server;
};

TEST_F(ContentServerTest, ServesSignedFilesByteForByte) {
    EXPECT_EQ(server->baseUrl(), "http://127.0.0.1:" + std::to_string(server->port()) + "/rb2/");
    struct Row {
        std::string key, path, body;
    };
    const Row rows[] = {
        {kKey, "english/checkList.html", checkList},
        {kKey, "Rhymblast2_ServerConfig.json", "{\"ServerConfiguration\":{\"mServerAdTime\":\"20\"}}"},
        {kPageKey, "gequ/12.mp3", song},
        {kPageKey, "gequ/shiting/12r.mp3", "preview"},
        {kKey, "gequ/12.mp3", song},  // the CDN key is good for every path
    };
    for (const Row& row : rows) {
        const rbtest::CurlAnswer a = rbtest::curlGet(url(row.key, row.path));
        EXPECT_EQ(a.code, CURLE_OK) << row.path;
        EXPECT_EQ(a.status, 200) << row.path;
        EXPECT_EQ(a.announcedLength, static_cast<curl_off_t>(row.body.size())) << row.path;
        // Compared inside EXPECT_TRUE so that a mismatch does not print some 300 KB of binary
        // data, as EXPECT_EQ would.
        EXPECT_TRUE(a.body == row.body) << row.path << ": body differs";
    }
    // The log holds one record per request in the order of the rows, so index 2 is gequ/12.mp3. A
    // record's path has the prefix, time and signature taken off, while its target is the request
    // as sent.
    const std::vector<RequestRecord> seen = server->requests();
    ASSERT_EQ(seen.size(), std::size(rows));
    EXPECT_EQ(seen[0].path, "english/checkList.html");
    EXPECT_EQ(seen[0].target, target(kKey, "english/checkList.html"));
    EXPECT_EQ(seen[2].status, 200);
    EXPECT_EQ(seen[2].fault, "");
}

TEST_F(ContentServerTest, RefusesWhatIsNotSignedWithAKeyForThePath) {
    const std::string t = signingTime(kEpoch);
    const std::string good = rbtools::contentSignature(kKey, t, "english/checkList.html");
    std::string flipped = good;
    // Swaps in a digit that is certain to differ and is still a valid one, so the signature stays
    // well formed and is refused for its value, not its shape.
    flipped[7] = flipped[7] == '0' ? '1' : '0';
    std::string upper = good;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Row {
        const char* what;
        std::string target;
        int status;
        const char* reason;
    };
    // The reasons separate three stages. A target without the prefix or the signed layout gets
    // 404; a time or signature of the wrong form is "malformed"; a well-formed one that does not
    // match key, time and path is "bad". Minute 70 in 202612221970 is no time of day, so that row
    // is malformed, while 202612221901 is a real time that the signature does not cover.
    const Row rows[] = {
        {"wrong key", target("zyxwvutsrqponmlkjihgfedcbazyxwvu", "english/checkList.html"), 403,
         "bad signature"},
        {"page key outside gequ/", target(kPageKey, "english/checkList.html"), 403, "bad signature"},
        {"one digit changed", "/rb2/" + t + "/" + flipped + "/english/checkList.html", 403, "bad signature"},
        {"upper-case digits", "/rb2/" + t + "/" + upper + "/english/checkList.html", 403,
         "malformed signature"},
        {"signature of another path", "/rb2/" + t + "/" + good + "/Rhymblast2_ServerConfig.json", 403,
         "bad signature"},
        {"short signature", "/rb2/" + t + "/" + good.substr(1) + "/english/checkList.html", 403,
         "malformed signature"},
        {"time re-stamped", "/rb2/202612221901/" + good + "/english/checkList.html", 403, "bad signature"},
        {"no calendar time", "/rb2/202612221970/" + good + "/english/checkList.html", 403,
         "malformed signature"},
        {"no signature at all", "/rb2/english/checkList.html", 404, "not a signed path"},
        {"outside the prefix", "/" + signedContentPath(kKey, kEpoch, "english/checkList.html"), 404,
         "outside prefix"},
    };
    for (const Row& row : rows) {
        // Emptied for each row, so that the size check below proves this one request was logged
        // exactly once.
        server->clearRequests();
        const rbtest::RawAnswer a = rbtest::rawGet(server->port(), row.target);
        EXPECT_EQ(a.status, row.status) << row.what;
        EXPECT_EQ(a.body.find("versionCode"), std::string::npos) << row.what;
        const std::vector<RequestRecord> seen = server->requests();
        ASSERT_EQ(seen.size(), 1u) << row.what;
        EXPECT_EQ(seen[0].status, row.status) << row.what;
        EXPECT_EQ(seen[0].reason, row.reason) << row.what;
    }
}

TEST_F(ContentServerTest, AcceptsTimeStampsWithinTheWindowOfItsClock) {
    struct Row {
        int window;
        std::int64_t offsetSeconds;  // of the signing moment from the server's clock
        int status;
    };
    // The distance is counted in whole stamped minutes. With window 0, an offset of 59 s still
    // stamps 1900 and passes, 60 s stamps 1901 and fails, and -1 s stamps 1859 and fails. With
    // window 5, 5 * 60 + 59 s stamps 1905, five minutes off, and passes. The window reaches
    // equally far into past and future.
    const Row rows[] = {
        {30, 0, 200},        {30, 30 * 60, 200}, {30, -30 * 60, 200},   {30, 31 * 60, 403},
        {30, -31 * 60, 403}, {30, -86400, 403},  {30, 8 * 3600, 403},   {0, 59, 200},
        {0, 60, 403},        {0, -1, 403},       {5, 5 * 60 + 59, 200},
    };
    for (const Row& row : rows) {
        server->setWindowMinutes(row.window);
        const rbtest::CurlAnswer a =
            rbtest::curlGet(url(kKey, "english/checkList.html", kEpoch + row.offsetSeconds));
        EXPECT_EQ(a.status, row.status) << "window " << row.window << ", offset " << row.offsetSeconds;
        if (row.status == 403) {
            EXPECT_EQ(server->requests().back().reason, "stale time");
        }
    }

    // The same request goes stale when the server's clock moves on.
    server->setWindowMinutes(30);
    // Signed once and used twice: the URL stays the same while the clock moves 31 minutes, one
    // more than the window allows.
    const std::string signedNow = url(kKey, "english/checkList.html");
    EXPECT_EQ(rbtest::curlGet(signedNow).status, 200);
    server->setClock(kEpoch + 31 * 60, true);
    EXPECT_EQ(rbtest::curlGet(signedNow).status, 403);
}

TEST_F(ContentServerTest, ClockIsFrozenOrAdvancesFromTheSetMoment) {
    server->setClock(kEpoch, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(server->nowMillis(), kEpoch * 1000);

    server->setClock(kEpoch, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::int64_t later = server->nowMillis();
    // sleep_for waits at least the time asked, so 30 ms is a firm lower bound. The upper bound
    // leaves a minute for a slow machine yet still catches a clock that jumped to the system time.
    EXPECT_GE(later, kEpoch * 1000 + 30);
    EXPECT_LT(later, kEpoch * 1000 + 60 * 1000);

    server->useSystemClock();
    const std::int64_t system =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_NEAR(static_cast<double>(server->nowSeconds()), static_cast<double>(system), 5.0);
    // signedUrl signs at the server's own clock.
    EXPECT_EQ(rbtest::curlGet(server->signedUrl(kKey, "english/checkList.html")).status, 200);
}

TEST_F(ContentServerTest, NeverServesOutsideTheRoot) {
    const std::string t = signingTime(kEpoch);
    // Signs one spelling of the path and sends another. The signature must match the path after
    // percent-decoding; otherwise the request would end in a 403 and never reach the path check
    // under test.
    auto signedTarget = [&](const std::string& signedPath, const std::string& sentPath) {
        return "/rb2/" + t + "/" + rbtools::contentSignature(kKey, t, signedPath) + "/" + sentPath;
    };
    struct Row {
        std::string signedPath;  // as the server decodes it
        std::string sentPath;    // as it goes on the wire
    };
    // The rows climb with dots, plain and percent-encoded, use absolute paths and backslashes,
    // follow both symlinks, and name a directory and a missing file. The NUL row needs its
    // explicit length: 22 characters of the real name, the NUL and 4 more make 27, whereas a plain
    // literal would end at the NUL and name the real file.
    const Row rows[] = {
        {"../secret.txt", "../secret.txt"},
        {"english/../../secret.txt", "english/../../secret.txt"},
        {"../secret.txt", "%2e%2e/secret.txt"},
        {"../secret.txt", "%2E%2E%2Fsecret.txt"},
        {"/etc/passwd", "/etc/passwd"},
        {tree.path("secret.txt"), tree.path("secret.txt")},
        {"english\\..\\..\\secret.txt", "english%5c..%5c..%5csecret.txt"},
        {std::string("english/checkList.html\0.txt", 27), "english/checkList.html%00.txt"},
        {"leak.txt", "leak.txt"},
        {"up/secret.txt", "up/secret.txt"},
        {"english", "english"},
        {"missing.mp3", "missing.mp3"},
    };
    for (const Row& row : rows) {
        // Sent raw because libcurl by default removes dot segments from a URL before sending it,
        // so the server would not see the climb.
        const rbtest::RawAnswer a =
            rbtest::rawGet(server->port(), signedTarget(row.signedPath, row.sentPath));
        EXPECT_EQ(a.status, 404) << row.sentPath;
        EXPECT_EQ(a.body.find("TOP-SECRET"), std::string::npos) << row.sentPath;
        EXPECT_EQ(a.body.find("root:"), std::string::npos) << row.sentPath;
        // Signed correctly, so it is the path guard that refused it.
        const std::string reason = server->requests().back().reason;
        EXPECT_TRUE(reason == "unsafe path" || reason == "not found") << row.sentPath << ": " << reason;
    }
    // The guard is not in the way of an ordinary file.
    EXPECT_EQ(
        rbtest::rawGet(server->port(), signedTarget("english/checkList.html", "english/checkList.html")).body,
        checkList);
}

TEST_F(ContentServerTest, FailsTheNextRequestsThenServes) {
    struct Row {
        std::string plan;  // set through the same parser as the command line
        std::string path;
        std::string key;
        int failures;
        int status;
    };
    // A plan without a status answers 500. The failures column repeats the plan's count, so the
    // request after that many must succeed.
    const Row rows[] = {
        {"gequ/12.mp3:fail=1", "gequ/12.mp3", kPageKey, 1, 500},
        {"gequ/12.mp3:fail=3,status=503", "gequ/12.mp3", kPageKey, 3, 503},
        {"*:fail=2,status=404", "english/checkList.html", kKey, 2, 404},
    };
    for (const Row& row : rows) {
        std::string path, error;
        FaultPlan plan;
        ASSERT_TRUE(rbtools::parseFaultPlan(row.plan, &path, &plan, &error)) << error;
        server->clearFaults();
        server->setFault(path, plan);
        for (int i = 0; i < row.failures; ++i) {
            const rbtest::CurlAnswer a = rbtest::curlGet(url(row.key, row.path));
            EXPECT_EQ(a.status, row.status) << row.plan << " request " << i;
            EXPECT_EQ(server->requests().back().fault, "fail");
        }
        const rbtest::CurlAnswer a = rbtest::curlGet(url(row.key, row.path));
        EXPECT_EQ(a.status, 200) << row.plan;
        EXPECT_EQ(a.body.size(), row.path == "gequ/12.mp3" ? song.size() : checkList.size()) << row.plan;
    }

    // A path's own fault wins over "*", and refused requests take no failure.
    server->clearFaults();
    server->setFault("*", FaultPlan{5, 500});
    server->setFault("english/checkList.html", FaultPlan{1, 502});
    // The stale request gets 403 and leaves the single 502 unspent for the next one. The third
    // request gets 200 although "*" still has five failures to give: a used-up plan of its own
    // keeps shielding the path from "*". The config file has no plan of its own and so takes the
    // 500.
    EXPECT_EQ(rbtest::curlGet(url(kKey, "english/checkList.html", kEpoch - 86400)).status, 403);
    EXPECT_EQ(rbtest::curlGet(url(kKey, "english/checkList.html")).status, 502);
    EXPECT_EQ(rbtest::curlGet(url(kKey, "english/checkList.html")).status, 200);
    EXPECT_EQ(rbtest::curlGet(url(kKey, "Rhymblast2_ServerConfig.json")).status, 500);
}

TEST_F(ContentServerTest, CutsTheBodyShortUnderTheFullLength) {
    FaultPlan cut;
    cut.cutBytes = 1000;
    cut.times = 2;
    server->setFault("gequ/12.mp3", cut);
    for (int i = 0; i < 2; ++i) {
        const rbtest::CurlAnswer a = rbtest::curlGet(url(kPageKey, "gequ/12.mp3"));
        // The headers promise 307217 bytes and the connection ends after 1000, which libcurl
        // reports as a partial file although the status is 200. A client that looks at the status
        // alone would take the cut body for whole.
        EXPECT_EQ(a.code, CURLE_PARTIAL_FILE) << i;
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.announcedLength, static_cast<curl_off_t>(song.size()));
        EXPECT_EQ(a.body.size(), 1000u);
        EXPECT_TRUE(a.body == song.substr(0, 1000));
        EXPECT_EQ(server->requests().back().fault, "cut");
    }
    const rbtest::CurlAnswer whole = rbtest::curlGet(url(kPageKey, "gequ/12.mp3"));
    EXPECT_EQ(whole.code, CURLE_OK);
    EXPECT_TRUE(whole.body == song);

    // Cut after the headers: nothing of the body arrives.
    cut.cutBytes = 0;
    cut.times = 1;
    server->setFault("english/checkList.html", cut);
    // Zero bytes is a real cut, not the absence of one: the headers still announce the full
    // length.
    const rbtest::CurlAnswer empty = rbtest::curlGet(url(kKey, "english/checkList.html"));
    EXPECT_EQ(empty.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(empty.body, "");
}

TEST_F(ContentServerTest, StallsAfterOrBeforeTheHeaders) {
    struct Row {
        bool beforeHeaders;
        long expectedStatus;  // what the client saw when it gave up
    };
    // When the stall comes after the headers, the client already has its 200; when it comes before
    // them, no status line arrived and the status stays 0. The client's limit of 1 s lies well
    // inside the 4 s stall, so it gives up first in both cases.
    for (const Row row : {Row{false, 200}, Row{true, 0}}) {
        FaultPlan stall;
        stall.stallSeconds = 4;
        stall.stallBeforeHeaders = row.beforeHeaders;
        stall.times = 1;
        server->setFault("gequ/12.mp3", stall);
        // A client that gives up after a second without data, like the downloader.
        const rbtest::CurlAnswer impatient = rbtest::curlGet(url(kPageKey, "gequ/12.mp3"), 1);
        EXPECT_EQ(impatient.code, CURLE_OPERATION_TIMEDOUT) << row.beforeHeaders;
        EXPECT_EQ(impatient.status, row.expectedStatus) << row.beforeHeaders;
        EXPECT_EQ(impatient.body, "");
        EXPECT_EQ(server->requests().back().fault, row.beforeHeaders ? "stallhead" : "stall");
    }

    // A patient client gets the whole file once the stall is over.
    FaultPlan shortStall;
    shortStall.stallSeconds = 1;
    server->setFault("gequ/12.mp3", shortStall);
    const auto begin = std::chrono::steady_clock::now();
    const rbtest::CurlAnswer patient = rbtest::curlGet(url(kPageKey, "gequ/12.mp3"));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(patient.code, CURLE_OK);
    EXPECT_TRUE(patient.body == song);
    // Slightly under the 1 s stall, to allow for timer rounding; without the stall a loopback
    // transfer would take far less.
    EXPECT_GE(waited, 0.9);
}

TEST_F(ContentServerTest, StoppingReleasesStalledAnswers) {
    FaultPlan stall;
    stall.stallSeconds = 600;
    stall.stallBeforeHeaders = true;
    server->setFault("english/checkList.html", stall);
    rbtest::CurlAnswer answer;
    std::thread client([&] { answer = rbtest::curlGet(url(kKey, "english/checkList.html")); });
    // Waits up to 5 s for the request to appear in the log. This works because a request is logged
    // before its stall ends, and it ensures that stop() meets an answer that is really stalled.
    for (int i = 0; i < 1000 && server->requests().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(server->requests().empty());
    const auto begin = std::chrono::steady_clock::now();
    server->stop();
    client.join();
    // Far below the 600 s stall, so passing means that stop() woke the handler and did not wait it
    // out. The answer is read after join(), when the client thread can no longer write it.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 30.0);
    EXPECT_NE(answer.status, 200);
}

// The game reads the root object's "data"."t" string and takes its first ten
// characters as decimal seconds.
std::int64_t gameReadsWebTime(const std::string& body) {
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    // The type is tested before each lookup, because RapidJSON's HasMember asserts when the value
    // is not an object. A body of another shape gives -1, which no expected time equals.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("data") || !doc["data"].IsObject())
        return -1;
    const rapidjson::Value& data = doc["data"];
    if (!data.HasMember("t") || !data["t"].IsString()) return -1;
    // The string holds milliseconds: the first ten characters of "1797937200000" are 1797937200,
    // the seconds.
    return std::atoll(std::string(data["t"].GetString()).substr(0, 10).c_str());
}

TEST_F(ContentServerTest, AnswersTheWebTimeFromItsClock) {
    EXPECT_EQ(server->timeUrl(), "http://127.0.0.1:" + std::to_string(server->port()) + "/time");
    rbtest::CurlAnswer a = rbtest::curlGet(server->timeUrl());
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(gameReadsWebTime(a.body), kEpoch) << a.body;
    // Only a frozen clock allows this exact match: the three zeros are the milliseconds.
    EXPECT_NE(a.body.find("\"t\":\"" + std::to_string(kEpoch) + "000\""), std::string::npos) << a.body;

    server->setClock(kEpoch + 3600, false);
    a = rbtest::curlGet(server->timeUrl());
    EXPECT_GE(gameReadsWebTime(a.body), kEpoch + 3600) << a.body;
    EXPECT_LT(gameReadsWebTime(a.body), kEpoch + 3660) << a.body;
    // The time answer is logged with its leading slash, unlike content paths, and setFault takes
    // it in the same form.
    EXPECT_EQ(server->requests().back().path, "/time");

    // The time answer takes faults under its own path.
    server->setFault("/time", FaultPlan{1, 500});
    EXPECT_EQ(rbtest::curlGet(server->timeUrl()).status, 500);
    EXPECT_EQ(rbtest::curlGet(server->timeUrl()).status, 200);
}

TEST_F(ContentServerTest, AdminPathsOnlyWhenEnabled) {
    // Off by default: the admin path is just an unknown content path.
    EXPECT_EQ(rbtest::rawGet(server->port(), "/_admin/fault", "POST", "gequ/12.mp3:fail=1").status, 404);
    EXPECT_EQ(rbtest::rawGet(server->port(), "/_admin/requests").status, 404);

    ContentServerConfig config;
    config.admin = true;
    // The new server replaces the one that refused the admin paths, so the port and the log start
    // afresh.
    start(config);
    const int port = server->port();
    EXPECT_EQ(rbtest::rawGet(port, "/_admin/fault", "POST", "gequ/12.mp3:fail=1,status=503\n").status, 200);
    EXPECT_EQ(rbtest::curlGet(url(kPageKey, "gequ/12.mp3")).status, 503);
    EXPECT_EQ(rbtest::curlGet(url(kPageKey, "gequ/12.mp3")).status, 200);

    // An unknown fault name is refused with 400, and the message repeats the name.
    const rbtest::RawAnswer bad = rbtest::rawGet(port, "/_admin/fault", "POST", "gequ/12.mp3:explode=1");
    EXPECT_EQ(bad.status, 400);
    EXPECT_NE(bad.body.find("explode"), std::string::npos);

    const rbtest::RawAnswer list = rbtest::rawGet(port, "/_admin/requests");
    EXPECT_EQ(list.status, 200);
    rapidjson::Document doc;
    doc.Parse(list.body.c_str());
    ASSERT_TRUE(doc.IsArray()) << list.body;
    // Just the two downloads are listed, although three admin requests reached this server before
    // the list was made: admin requests are not logged.
    ASSERT_EQ(doc.Size(), 2u);
    EXPECT_STREQ(doc[0]["path"].GetString(), "gequ/12.mp3");
    EXPECT_EQ(doc[0]["status"].GetInt(), 503);
    EXPECT_STREQ(doc[0]["fault"].GetString(), "fail");
    EXPECT_EQ(doc[1]["status"].GetInt(), 200);

    // Nine failures are set and then cleared, so the next download succeeds at once. It is also
    // the one entry in the log, which was emptied just before.
    EXPECT_EQ(rbtest::rawGet(port, "/_admin/fault", "POST", "*:fail=9").status, 200);
    EXPECT_EQ(rbtest::rawGet(port, "/_admin/clear-faults", "POST").status, 200);
    EXPECT_EQ(rbtest::rawGet(port, "/_admin/clear-requests", "POST").status, 200);
    EXPECT_EQ(rbtest::curlGet(url(kPageKey, "gequ/12.mp3")).status, 200);
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST(ContentServerStart, RefusesAnUnusableConfiguration) {
    rbtest::TempTree tree;
    tree.write("root/a.txt", "a");
    struct Row {
        std::string root, prefix, timePath, message;
    };
    // Each message is a fragment that the error must contain, naming the setting at fault. A time
    // path must start with a slash and stay out of /_admin/, even though the admin paths are not
    // enabled here.
    const Row rows[] = {
        {tree.path("nowhere"), "/", "/time", "not a directory"},
        {tree.path("root/a.txt"), "/", "/time", "not a directory"},
        {tree.path("root"), "/a b/", "/time", "prefix"},
        {tree.path("root"), "/x/../", "/time", "prefix"},
        {tree.path("root"), "/", "time", "time path"},
        {tree.path("root"), "/", "/_admin/time", "time path"},
    };
    for (const Row& row : rows) {
        ContentServerConfig config;
        config.root = row.root;
        config.prefix = row.prefix;
        config.timePath = row.timePath;
        ContentServer server(config);
        std::string error;
        EXPECT_FALSE(server.start(0, &error)) << row.message;
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
    }

    // A port in use is reported, not taken over.
    ContentServerConfig config;
    config.root = tree.path("root");
    ContentServer first(config);
    ASSERT_TRUE(first.start(0));
    // The first server stays alive and listening on its port while the second asks for that same
    // number.
    ContentServer second(config);
    std::string error;
    EXPECT_FALSE(second.start(first.port(), &error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
