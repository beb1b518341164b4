// The content-delivery environment for song downloads: the content server
// also takes the page key below "gequ/" (the simulated Java side reports the
// app's package), the time service is the server's, and GameData and the
// song downloader start afresh. Records the notifications the song list
// listens to.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Classes/data/GameData.h"
#include "Classes/net/DownLoadSongForProgress.h"
#include "Classes/net/HttpDownLoadingHelper.h"
#include "NetTestEnv.h"
#include "engine/audio/AudioEngine.h"
#include "engine/java/JavaValue.h"

namespace nettest {

constexpr const char* kPackage = "cn.kelpmoor.rhymblast2";
constexpr const char* kPageKey = "cnkelpmoorrhymblast2";

class SongDownloadTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        if (HasFatalFailure()) return;
        java_ = gametest::useSimulatedJava();
        java_->setAnswer("cn/kelpmoor/toolkit/FunctionLibrary", "getAppPageInfo",
                         engine::JavaValue::ofString(kPackage));
        server_->addKey(kPageKey, "gequ/");
        AppSettings::getInstance()->setTimeServiceUrl(server_->timeUrl());
        engine::AudioEngine::getInstance()->reset();
        GameData::destroyInstance();
        HttpDownLoadingHelper::destroyInstance();
        engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
        centre->addObserver(
            this, [this](engine::Ref*) { ++previewEnds_; }, "onShiTingAc");
        centre->addObserver(
            this,
            [this](engine::Ref* object) {
                if (auto* record = dynamic_cast<DownLoadSongForProgress*>(object)) {
                    progress_.emplace_back(record->getSongId(), record->getProgress());
                }
            },
            "onShiTingProgress");
    }

    void TearDown() override {
        HttpDownLoadingHelper::destroyInstance();
        GameData::destroyInstance();
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        engine::JavaBridge::setBackend(nullptr);
        engine::AudioEngine::getInstance()->reset();
        NetTest::TearDown();
    }

    HttpDownLoadingHelper* helper() { return HttpDownLoadingHelper::getInstance(); }
    static GameData* data() { return GameData::getInstance(); }

    // Registers callbacks that record what reaches the screen.
    void recordCallbacks() {
        helper()->setDownLoadProgressCallback([this](float p) { percents_.push_back(p); });
        helper()->setDownLoadSuccessCallback([this](int32_t a, int32_t b) { statuses2_.emplace_back(a, b); });
    }
    bool stepUntilStatus() {
        return stepUntil([this] { return !statuses2_.empty(); });
    }

    engine::SimulatedJava* java_ = nullptr;
    int previewEnds_ = 0;
    std::vector<std::pair<int, float>> progress_;
    std::vector<float> percents_;
    std::vector<std::pair<int32_t, int32_t>> statuses2_;
};

}  // namespace nettest
