/*
 * Runs the song downloader against the content server and checks what reaches the screen, the disk
 * and the preview records in GameData. A request is signed with the current time and fetched. If
 * it fails, the helper asks the time service, signs again with that time and tries once more
 * before it reports an error. Several files may be in flight, but status and progress go out only
 * for the one requested last. A preview's state is tracked by song id, found from the file name,
 * and only the preview chosen to be shown is played.
 */
#include "Classes/net/HttpDownLoadingHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Classes/net/ContentUrl.h"
#include "SongDownloadEnv.h"
#include "tools/content_server/FaultPlan.h"

namespace {

using nettest::SongDownloadTest;
using Status = std::pair<int32_t, int32_t>;
using Statuses = std::vector<Status>;

// Success has the same code in both halves; a failure has an error code and a detail, such as {-3,
// 22}.
constexpr Status kArrived{HttpDownLoadingHelper::kDownloaded, HttpDownLoadingHelper::kDownloaded};

class SongDownloaderTest : public SongDownloadTest {
protected:
    // Music 123 and its preview on the server.
    void serveSong123() {
        serve("gequ/123.mp3", std::string(300 * 1024, 'm'));
        serve("gequ/shiting/123r.mp3", "preview of 123");
    }
    // Leaves out the queries to the time service, which the same server answers and records.
    std::vector<std::string> fileRequests() const {
        std::vector<std::string> paths;
        for (const std::string& p : requestedPaths()) {
            if (p.rfind("gequ/", 0) == 0) paths.push_back(p);
        }
        return paths;
    }
};

TEST(SongDownloaderRules, FolderPathsAndPercentages) {
    // The r before the extension marks a preview and selects the subfolder.
    EXPECT_EQ(HttpDownLoadingHelper::remotePathOf("123r.mp3"), "gequ/shiting/123r.mp3");
    EXPECT_EQ(HttpDownLoadingHelper::remotePathOf("123.mp3"), "gequ/123.mp3");

    // The current file is the path's last component, exactly.
    EXPECT_TRUE(HttpDownLoadingHelper::isPathOfFile("/data/mp3/3.mp3", "3.mp3"));
    EXPECT_FALSE(HttpDownLoadingHelper::isPathOfFile("/data/mp3/123.mp3", "3.mp3"));
    EXPECT_FALSE(HttpDownLoadingHelper::isPathOfFile("/data/mp3/3.mp3.part", "3.mp3"));
    EXPECT_FALSE(HttpDownLoadingHelper::isPathOfFile("/data/mp3/3.mp3", ""));
    EXPECT_TRUE(HttpDownLoadingHelper::isPathOfFile("3r.mp3", "3r.mp3"));

    // An expected size of 0 means the size is unknown and gives 0 percent instead of a division by
    // zero. More bytes than expected are capped: 1500 of 1000 gives 100.
    const struct {
        int64_t received, expected;
        float percent;
    } cases[] = {{0, 0, 0.0f},       {500, 0, 0.0f},       {0, 1000, 0.0f},
                 {250, 1000, 25.0f}, {1000, 1000, 100.0f}, {1500, 1000, 100.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(HttpDownLoadingHelper::percentOf(c.received, c.expected), c.percent)
            << c.received << " of " << c.expected;
    }
}

TEST_F(SongDownloaderTest, MusicAndPreviewComeFromTheirFoldersSignedWithThePageKey) {
    serveSong123();
    recordCallbacks();
    helper()->DownloadMusicToSandBox("123r.mp3", "", false);
    ASSERT_TRUE(stepUntilStatus());
    EXPECT_EQ(statuses2_, Statuses{kArrived});
    // Cleared so that the next check sees the second file's status alone.
    statuses2_.clear();
    helper()->DownloadMusicToSandBox("123.mp3", "", false);
    ASSERT_TRUE(stepUntilStatus());
    EXPECT_EQ(statuses2_, Statuses{kArrived});

    EXPECT_EQ(fileRequests(), (std::vector<std::string>{"gequ/shiting/123r.mp3", "gequ/123.mp3"}));
    EXPECT_EQ(nettest::readFile(local("mp3/123r.mp3")), "preview of 123");
    EXPECT_EQ(nettest::readFile(local("mp3/123.mp3")).size(), 300u * 1024u);
    // Signed with the page key (the CDN key alone would not do below gequ/).
    EXPECT_EQ(helper()->getUrl(), server_->signedUrl(nettest::kPageKey, "gequ/123.mp3"));

    // Per file: progress below 100 rising from the transfer, then 100 once,
    // with the end.
    ASSERT_FALSE(percents_.empty());
    EXPECT_FLOAT_EQ(percents_.back(), 100.0f);
    // One 100 for each of the two files.
    EXPECT_EQ(std::count(percents_.begin(), percents_.end(), 100.0f), 2);
    float previous = 0.0f;
    for (float p : percents_) {
        // Progress may fall only straight after a 100, where the second file begins.
        if (previous < 100.0f) {
            EXPECT_LE(previous, p);
        }
        previous = p;
    }
}

// A file whose name ends another's ("3.mp3" in "123.mp3") is not taken for
// it: only the current file's own end reaches the screen.
TEST_F(SongDownloaderTest, AnEarlierFileIsNotTakenForTheCurrentOne) {
    serve("gequ/123.mp3", "music 123");
    serve("gequ/3.mp3", "music 3");
    nettest::writeFile(local("mp3/3.mp3"), "an older copy");
    rbtools::FaultPlan slow;
    // 123.mp3 answers after 0.3 s, by which time 3.mp3 has become the current file. 3.mp3 is held
    // for 20 s, so nothing recorded during the test can be its own.
    slow.stallSeconds = 0.3;
    slow.stallBeforeHeaders = true;
    server_->setFault("gequ/123.mp3", slow);
    rbtools::FaultPlan held;
    held.stallSeconds = 20.0;
    held.stallBeforeHeaders = true;
    server_->setFault("gequ/3.mp3", held);

    recordCallbacks();
    helper()->DownloadMusicToSandBox("123.mp3", "", false);
    helper()->DownloadMusicToSandBox("3.mp3", "", false);
    ASSERT_TRUE(stepUntil([this] { return previewEnds_ == 1; }));  // 123 arrived
    stepFrames(10);
    EXPECT_EQ(nettest::readFile(local("mp3/123.mp3")), "music 123");
    // The earlier file is saved and its end is posted, but its status and progress are kept from
    // the screen.
    EXPECT_TRUE(statuses2_.empty());
    EXPECT_TRUE(percents_.empty());
}

TEST_F(SongDownloaderTest, AWrongDeviceClockIsMendedByTheWebTime) {
    serveSong123();
    // The device clock runs three hours fast: its signature is stale.
    engine::Clock::setFixedStart(nettest::kStart + 3 * 3600);
    recordCallbacks();
    helper()->DownloadMusicToSandBox("123.mp3", "", false);
    ASSERT_TRUE(stepUntilStatus());
    EXPECT_EQ(statuses2_, Statuses{kArrived});
    // The stale signature is refused, the time is fetched, and the second attempt is signed with
    // it.
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"gequ/123.mp3", "/time", "gequ/123.mp3"}));
    EXPECT_EQ(server_->requests()[0].status, 403);
    // The time kept for signing comes from the web answer, not from the device clock, which is
    // still 10800 s ahead.
    EXPECT_EQ(helper()->getSigningTime(),
              static_cast<int64_t>(nettest::kStart) + kContentSigningOffsetSeconds);
    EXPECT_TRUE(helper()->getTimeRetryUsed());
}

TEST_F(SongDownloaderTest, ASecondFailureReachesTheScreenAndTheNextRequestMayRetryAgain) {
    serveSong123();
    rbtools::FaultPlan failing;
    // Three failures cover both attempts of the first request and the first attempt of the second,
    // whose retry then succeeds. That makes the four file requests counted at the end.
    failing.failTimes = 3;
    failing.failStatus = 503;
    server_->setFault("gequ/123.mp3", failing);
    recordCallbacks();

    helper()->DownloadMusicToSandBox("123.mp3", "", false);
    ASSERT_TRUE(stepUntilStatus());
    stepFrames(10);
    // The downloader's transfer error (-3) with libcurl's HTTP-status code.
    EXPECT_EQ(statuses2_, (Statuses{{-3, 22}}));
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"gequ/123.mp3", "/time", "gequ/123.mp3"}));
    EXPECT_FALSE(nettest::fs::exists(local("mp3/123.mp3")));

    // A new request has its own two attempts: one failure left, then it comes.
    statuses2_.clear();
    helper()->DownloadMusicToSandBox("123.mp3", "", false);
    // The new request has cleared the flag that the first one set; otherwise it would fail without
    // a retry.
    EXPECT_FALSE(helper()->getTimeRetryUsed());
    ASSERT_TRUE(stepUntilStatus());
    EXPECT_EQ(statuses2_, Statuses{kArrived});
    EXPECT_EQ(fileRequests().size(), 4u);
}

TEST_F(SongDownloaderTest, AFailedTimeQueryReachesTheScreenWithItsCodes) {
    serveSong123();
    rbtools::FaultPlan refusedFile;
    refusedFile.failTimes = 1;
    server_->setFault("gequ/123.mp3", refusedFile);
    rbtools::FaultPlan refusedTime;
    refusedTime.failTimes = 1;
    server_->setFault("/time", refusedTime);
    recordCallbacks();
    helper()->DownloadMusicToSandBox("123.mp3", "", false);
    ASSERT_TRUE(stepUntilStatus());
    // 40 stands for a failed time query, whatever went wrong with the file itself. The second code
    // tells the causes apart: 4 when the service refuses, 0 when nothing answers at its address.
    EXPECT_EQ(statuses2_, (Statuses{{40, 4}}));

    // No time service at all.
    statuses2_.clear();
    // The single failure was used up above, so it is set again to force another time query.
    server_->setFault("gequ/123.mp3", refusedFile);
    AppSettings::getInstance()->setTimeServiceUrl("http://127.0.0.1:1/time");
    helper()->DownloadMusicToSandBox("123.mp3", "", false);
    ASSERT_TRUE(stepUntilStatus());
    EXPECT_EQ(statuses2_, (Statuses{{40, 0}}));
}

TEST_F(SongDownloaderTest, AnAnswerWithoutAUsableTimeIsRefusedAndChangesNothing) {
    serveSong123();
    recordCallbacks();
    helper()->DownloadMusicToSandBox("123.mp3", "", false);
    ASSERT_TRUE(stepUntilStatus());
    const int64_t signing = helper()->getSigningTime();
    const size_t requests = requestedPaths().size();
    // The time must be a string of digits in milliseconds at data.t. A short value, a letter among
    // the digits, a bare number and a t outside data are all refused.
    for (const char* body : {"", "not json", R"({"data":{"t":"17979"}})", R"({"data":{"t":"17979x7200000"}})",
                             R"({"data":{"t":1797937200000}})", R"({"t":"1797937200000"})", "[1]"}) {
        EXPECT_FALSE(helper()->readJson(body)) << body;
    }
    EXPECT_EQ(helper()->getSigningTime(), signing);
    stepFrames(5);
    // A refused answer doesn't set off another download either.
    EXPECT_EQ(requestedPaths().size(), requests);

    EXPECT_TRUE(helper()->readJson(R"({"data":{"t":"1797940800123"}})"));
    // Milliseconds are dropped, not rounded: 1797940800123 becomes 1797940800 before the offset is
    // added.
    EXPECT_EQ(helper()->getSigningTime(), 1797940800 + kContentSigningOffsetSeconds);
}

TEST_F(SongDownloaderTest, TwoPreviewsInFlightBothArriveButOnlyTheOneToShowPlays) {
    serve("gequ/shiting/11r.mp3", "preview 11");
    serve("gequ/shiting/12r.mp3", "preview 12");
    rbtools::FaultPlan slow;
    slow.stallSeconds = 0.3;
    slow.stallBeforeHeaders = true;
    // Makes preview 11 arrive first, while 12 is the one to show, so a player that simply took the
    // first arrival would be caught.
    server_->setFault("gequ/shiting/12r.mp3", slow);
    data()->setShiTingId(11, GameData::kPreviewDownloading);
    helper()->DownloadMusicToSandBox("11r.mp3", "", false);
    data()->setShiTingId(12, GameData::kPreviewDownloading);
    helper()->DownloadMusicToSandBox("12r.mp3", "", false);
    data()->setShowDownLoadSongId(12);

    ASSERT_TRUE(stepUntil([this] { return previewEnds_ == 2; }));
    EXPECT_EQ(data()->getShiTingId(11), GameData::kPreviewDownloaded);
    EXPECT_EQ(data()->getShiTingId(12), GameData::kPreviewDownloaded);
    EXPECT_EQ(data()->getCurShiTingId(), 12);
    // Once the chosen preview plays, the choice is cleared to -1, so a later arrival doesn't start
    // by it.
    EXPECT_EQ(data()->getShowDownLoadSongId(), -1);
    std::vector<std::string> played;
    for (const engine::AudioEvent& e : engine::AudioEngine::getInstance()->takeEvents()) {
        if (e.op == "playMusic") played.push_back(e.file);
    }
    EXPECT_EQ(played, std::vector<std::string>{local("mp3/12r.mp3").string()});
}

TEST_F(SongDownloaderTest, AFailedPreviewIsMarkedFailedAndReported) {
    // Nothing served: both attempts get 404.
    data()->setShiTingId(7, GameData::kPreviewDownloading);
    data()->setShowDownLoadSongId(7);
    helper()->DownloadMusicToSandBox("7r.mp3", "", false);
    ASSERT_TRUE(stepUntil([this] { return data()->getShiTingId(7) == GameData::kPreviewFailed; }));
    ASSERT_FALSE(progress_.empty());
    // A progress of -1 is the sign of failure; it is reported for the song in place of a
    // percentage.
    EXPECT_EQ(progress_.back(), (std::pair<int, float>{7, -1.0f}));
    EXPECT_EQ(previewEnds_, 0);
    EXPECT_EQ(data()->getCurShiTingId(), -1);
}

// The bookkeeping by path: "%dr.mp3" must be the whole last component.
TEST_F(SongDownloaderTest, PreviewBookkeepingMatchesWholeFileNames) {
    data()->setShiTingId(3, GameData::kPreviewDownloading);
    data()->setShiTingId(123, GameData::kPreviewDownloading);
    // "123r.mp3" also ends in "3r.mp3", so matching by suffix would move song 3 along with 123.
    data()->updateDownLoadSongForProgress("/w/mp3/123r.mp3", 40.0f);
    EXPECT_EQ(progress_, (std::vector<std::pair<int, float>>{{123, 40.0f}}));
    data()->updateDownLoadSongForMap("/w/mp3/123r.mp3");
    EXPECT_EQ(data()->getShiTingId(123), GameData::kPreviewDownloaded);
    EXPECT_EQ(data()->getShiTingId(3), GameData::kPreviewDownloading);
    // Music files never touch previews.
    data()->updateDownLoadSongForProgress("/w/mp3/3.mp3", -1.0f);
    EXPECT_EQ(data()->getShiTingId(3), GameData::kPreviewDownloading);
    // The same failure value now names the preview file, and only this marks song 3 as failed.
    data()->updateDownLoadSongForProgress("/w/mp3/3r.mp3", -1.0f);
    EXPECT_EQ(data()->getShiTingId(3), GameData::kPreviewFailed);
}

}  // namespace
