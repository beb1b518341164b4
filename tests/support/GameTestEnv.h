// The environment the game's test programs share: scratch directories, a
// fixed UTC clock, a 720 x 1280 view, the settings store in a scratch
// directory, the simulated Java side, log capture, frame stepping, touches
// through the real event dispatcher and the recorders' read-outs. GameTest
// puts the whole of it together for the scene tests; lighter fixtures take
// the pieces they need.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/data/GameData.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/net/AdData.h"
#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/FullAdsHandler.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "Classes/platform/VideoAdsHandler.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/SimulatedJava.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "tests/support/SingletonReset.h"

namespace gametest {

constexpr float kFrame = 1.0f / 60.0f;
// 2024-01-07T12:00:00Z, a Sunday.
constexpr double kSundayNoon = 1704628800.0;
constexpr const char* kAdmob = "cn/kelpmoor/toolkit/AdmobLibrary";
constexpr const char* kAnalytics = "cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary";

// The packaged resources.
inline std::string resourcesDir() {
    return std::string(RB_SOURCE_DIR) + "/Resources/";
}

// The whole file ("" when it cannot be read).
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes, creating the parent directories; false when that fails.
inline bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

// A fresh directory "rb_<tag>_XXXXXX" below the system temp directory,
// removed with everything in it when the object goes.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag = "test") {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / ("rb_" + tag + "_XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool made() const { return !dir_.empty(); }
    // Without a trailing '/'.
    const std::string& dir() const { return dir_; }
    // With a trailing '/'.
    std::string path() const { return dir_ + "/"; }
    std::string file(const std::string& relative) const { return path() + relative; }

    // Writes the bytes below the directory, creating parent directories (a
    // failed write fails the test); returns the full path.
    std::string write(const std::string& relative, const std::string& bytes) const {
        const std::string full = file(relative);
        EXPECT_TRUE(writeFile(full, bytes)) << "cannot write " << full;
        return full;
    }

private:
    std::string dir_;
};

// Collects the engine log while it lives, without echoing it to standard
// error. One at a time; lines may arrive from worker threads.
class LogCapture {
public:
    LogCapture() {
        engine::setLogEcho(false);
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() {
        engine::setLogSink(nullptr);
        engine::setLogEcho(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // How many lines contain `part`.
    int count(const std::string& part) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const std::string& line : lines_) n += line.find(part) != std::string::npos;
        return n;
    }
    // Whether a line starts with `prefix`.
    bool logged(const std::string& prefix) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& line : lines_) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    // The lines so far, forgotten here.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> taken;
        taken.swap(lines_);
        return taken;
    }
    void clear() { take(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Local time is UTC.
inline void useUtc() {
    setenv("TZ", "UTC", 1);
    tzset();
}

// Local time is UTC and the engine clock starts, fixed, at `start` (epoch
// seconds).
inline void useUtcClock(double start) {
    useUtc();
    engine::Clock::setFixedStart(start);
}

// A window of that size on the director, with the same design size shown
// whole.
inline engine::View* makeView(float width = 720.0f, float height = 1280.0f) {
    engine::View* view = engine::View::createWithFrameSize("test", engine::Size(width, height));
    view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::SHOW_ALL);
    engine::Director::getInstance()->setView(view);
    return view;
}

// An empty scene run on the director and entered (one frame).
inline engine::Scene* runEmptyScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    engine::Director::getInstance()->mainLoop(kFrame);
    return scene;
}

// Frames of 1/60 s; the Java side's time, when given, passes with them as
// the host does it.
inline void stepFrames(int frames, engine::SimulatedJava* java = nullptr) {
    for (int i = 0; i < frames; ++i) {
        engine::Director::getInstance()->mainLoop(kFrame);
        if (java != nullptr) java->advance(kFrame);
    }
}

// The scratch directory becomes the writable one (looked up before the
// search paths), the folders the search paths, and the settings store opens
// in it. Call with ASSERT_NO_FATAL_FAILURE.
inline void useScratch(const ScratchDir& dir, const std::vector<std::string>& searchPaths) {
    ASSERT_TRUE(dir.made()) << "no scratch directory";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(dir.path());
    files->setSearchPaths(searchPaths);
    ASSERT_TRUE(engine::SettingsStore::getInstance()->open(dir.file("settings.db")));
}

// Closes the store and forgets the search paths and the writable directory.
inline void leaveScratch() {
    engine::SettingsStore::getInstance()->close();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({});
    files->setWritablePath("");
}

// A fresh simulated Java side behind the bridge; it records the calls.
inline engine::SimulatedJava* useSimulatedJava() {
    auto java = std::make_unique<engine::SimulatedJava>();
    engine::SimulatedJava* recorder = java.get();
    engine::JavaBridge::setBackend(std::move(java));
    return recorder;
}

// English texts from the packaged language table.
inline void useEnglishTexts() {
    MultiLanguageManager::getInstance()->setCurLanguageType(MultiLanguageManager::languageTypeFromCode("en"));
    MultiLanguageManagerLabel::getInstance()->init("data/language.json");
}

// Helpers of the test bodies, inherited by the fixtures.
struct Tools {
    static void touch(engine::TouchKind kind, const engine::Vec2& at) {
        engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(kind, at);
    }
    static void tap(const engine::Vec2& at) {
        touch(engine::TouchKind::BEGAN, at);
        touch(engine::TouchKind::ENDED, at);
    }
    // Presses at `from`, moves right by each of `moves` in turn, and lets go
    // where the last move ended.
    static void drag(const engine::Vec2& from, const std::vector<float>& moves) {
        engine::Vec2 at = from;
        touch(engine::TouchKind::BEGAN, at);
        for (float dx : moves) {
            at.x += dx;
            touch(engine::TouchKind::MOVED, at);
        }
        touch(engine::TouchKind::ENDED, at);
    }
    // The window point at the centre of a node.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    }
    // The first node of that name below `from` (depth first), or null.
    static engine::Node* findNode(engine::Node* from, const std::string& name) {
        if (from == nullptr) return nullptr;
        for (engine::Node* child : from->getChildren()) {
            if (child->getName() == name) return child;
            if (engine::Node* found = findNode(child, name)) return found;
        }
        return nullptr;
    }
    // Counts in *count the touches that reach `node` (it claims each one).
    static engine::EventListenerTouchOneByOne* countTouches(engine::Node* node, int* count,
                                                            bool swallow = false) {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [count](engine::Touch*, engine::Event*) {
            ++*count;
            return true;
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, node);
        return listener;
    }

    // The files of the "playEffect" operations among `events`.
    static std::vector<std::string> effectsPlayed(const std::vector<engine::AudioEvent>& events) {
        std::vector<std::string> out;
        for (const engine::AudioEvent& e : events) {
            if (e.op == "playEffect") out.push_back(e.file);
        }
        return out;
    }
    // The sound effects played since the last look.
    static std::vector<std::string> takeEffects() {
        return effectsPlayed(engine::AudioEngine::getInstance()->takeEvents());
    }
    // A call's arguments as sent, joined by '|'.
    static std::string joinArgs(const engine::JavaCall& call) {
        std::string text;
        for (size_t i = 0; i < call.args.size(); ++i) text += (i == 0 ? "" : "|") + call.args[i].s;
        return text;
    }
};

// One row of a song chart: time in ms, x in 512ths of the width, type code,
// sound key, other value, speed (the bpm column is written as 120).
struct ChartRow {
    int timeMs;
    float x512 = 256.0f;
    float type = 1.0f;
    std::string sound = "c1";
    float other = 0.0f;
    float speed = 1.0f;
};

// The whole environment of a scene test of the game: the clock fixed at
// kSundayNoon (UTC), a seeded random sequence, a 720 x 1280 view, the
// packaged resources (or the fixture's search paths) behind a scratch
// writable directory with its own store, a fresh simulated Java side whose
// calls the tests read, English texts, and the game's singletons (GameData,
// AdData, DeviceManager, the advert handlers, audio, notifications) as at a
// new start of the process. Each test starts on this; TearDown undoes it.
class GameTest : public ::testing::Test, protected Tools {
protected:
    // `tag` names the scratch directory; `seed` starts the random sequence.
    GameTest(const std::string& tag, uint64_t seed) : scratch_(tag), seed_(seed) {}

    void SetUp() override {
        useUtcClock(kSundayNoon);
        engine::Random::getInstance()->seed(seed_);
        resetGameSingletons();
        makeView();
        ASSERT_NO_FATAL_FAILURE(useScratch(scratch_, searchPaths()));
        storeDefaults();
        prepareStore();
        java_ = useSimulatedJava();
        DeviceManager::getInstance()->reset();
        useEnglishTexts();
        GameData::destroyInstance();
        AdData::destroyInstance();
        resetAdverts();
    }

    void TearDown() override {
        resetGameSingletons();
        leaveScratch();
        engine::Clock::useRealTime();
    }

    // The resource folders, in search order.
    virtual std::vector<std::string> searchPaths() const { return {resourcesDir()}; }
    // The fixture's stored state, written before GameData reads the store.
    virtual void storeDefaults() {}
    // What a test adds to the stored state (after storeDefaults).
    virtual void prepareStore() {}

    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }
    static GameData* data() { return GameData::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }

    // Writes the chart of a song into the writable "song/" folder (it wins
    // over the packaged one) and drops the cached one, so the next play layer
    // reads it.
    void writeChart(int songId, const std::vector<ChartRow>& rows) {
        data()->setBlockAttributeMap(std::to_string(songId), {});
        std::ostringstream out;
        out << "id,time,posX,type,sound,other,bpm,speed\n";
        int id = 1;
        for (const ChartRow& r : rows) {
            out << id++ << "," << r.timeMs << "," << r.x512 << "," << r.type << "," << r.sound << ","
                << r.other << ",120," << r.speed << "\n";
        }
        scratch_.write("song/" + std::to_string(songId) + ".csv", out.str());
    }

    // Forgets the Java calls and audio operations recorded so far.
    void forgetRecords() {
        java_->takeCalls();
        engine::AudioEngine::getInstance()->takeEvents();
    }

    // Frames of 1/60 s, the Java side's time passing with them.
    void step(int frames = 1) { stepFrames(frames, java_); }
    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }
    // Steps until `done` holds, at most `seconds` of game time; returns done().
    bool stepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    ScratchDir scratch_;
    engine::SimulatedJava* java_ = nullptr;
    engine::Scene* scene_ = nullptr;

private:
    uint64_t seed_;
};

}  // namespace gametest
