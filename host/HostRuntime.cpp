#include "host/HostRuntime.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "app/AppFactory.h"
#include "app/AppSettings.h"
#include "data/GameData.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Device.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/NativeCallbacks.h"
#include "engine/java/SimulatedJava.h"
#include "engine/net/MainThreadQueue.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/GLView.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "host/JsonWriter.h"
#include "host/SceneQuery.h"
#include "host/Screenshot.h"
#include "results/GameOver.h"

namespace host {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

HostRuntime::HostRuntime() = default;

HostRuntime::~HostRuntime() {
    engine::setLogSink(nullptr);
    engine::NotificationCenter::getInstance()->setPostListener(nullptr);
}

bool HostRuntime::start(const HostOptions& options, std::string* error) {
    options_ = options;

    // Log lines are kept for the driver's `log` command; with a script they
    // are not echoed to standard error, so a console shows only the answers.
    engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    engine::setLogEcho(options.script.empty());
    engine::NotificationCenter::getInstance()->setPostListener(
        [this](const std::string& name) { notifications_.push_back(name); });

    auto* files = engine::FileUtils::getInstance();
    const std::string resources =
        options.resourcesDir.empty() ? std::string(RB_DEFAULT_RESOURCES) : options.resourcesDir;
    if (!files->isDirectoryExist(resources)) {
        *error = "resources directory not found: " + resources;
        return false;
    }
    files->setSearchPaths({resources});
    if (!files->createDirectory(options.dataDir)) {
        *error = "cannot create the data directory " + options.dataDir;
        return false;
    }
    files->setWritablePath(options.dataDir);

    engine::Device::setLanguageCode(options.lang);
    engine::Random::getInstance()->seed(options.seed ? *options.seed
                                                     : static_cast<uint64_t>(engine::Clock::now() * 1e6));
    // Headless time is frames × dt from the start moment; --clock fixes that
    // moment, otherwise it is now.
    engine::Clock::setFixedStart(options.clockEpoch ? *options.clockEpoch : engine::Clock::now());

    auto java = std::make_unique<engine::SimulatedJava>();
    java->setTotalMemoryMb(options.memoryMb);
    engine::SimulatedJava::AdsMode mode;
    engine::SimulatedJava::parseAdsMode(options.ads, &mode);
    java->setAdsMode(mode);
    java_ = java.get();
    engine::JavaBridge::setBackend(std::move(java));

    auto* director = engine::Director::getInstance();
    auto* view = engine::GLView::createWithFrameSize(
        "Rhymblast 2",
        engine::Size(static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight)));
    director->setOpenGLView(view);

    auto* settings = AppSettings::getInstance();
    if (!options.contentUrl.empty()) settings->setContentBaseUrl(options.contentUrl);
    if (!options.cdnKey.empty()) settings->setCdnSigningKey(options.cdnKey);
    if (!options.timeUrl.empty()) settings->setTimeServiceUrl(options.timeUrl);

    app_.reset(rhymblast2_create_application());
    app_->initGLContextAttrs();
    if (!app_->applicationDidFinishLaunching()) {
        *error = "the application did not launch";
        return false;
    }
    if (options.autoplay) bot_.setMode(AutoplayBot::Mode::On);
    lastFrameWall_ = wallSeconds();
    return true;
}

void HostRuntime::stepOnce(bool paced) {
    auto* queue = engine::MainThreadQueue::getInstance();
    if (paced || queue->transfersInFlight() > 0) {
        // Paced to wall time, and always while the network works, so game
        // time never outruns it.
        const double due = lastFrameWall_ + kFrameSeconds;
        const double now = wallSeconds();
        if (now < due) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    }
    lastFrameWall_ = wallSeconds();

    auto* director = engine::Director::getInstance();
    if (director->isAnimationStopped()) {
        // In the background time passes without main loops.
        engine::Clock::advance(kFrameSeconds);
    } else {
        bot_.beforeFrame(*this);
        director->mainLoop(static_cast<float>(kFrameSeconds));
        recordResults();
    }
    java_->advance(kFrameSeconds);
    ++ticks_;
}

void HostRuntime::advanceFrames(long n) {
    for (long i = 0; i < n && !isEnded(); ++i) stepOnce(false);
}

void HostRuntime::advanceFramesRealTime(long n) {
    for (long i = 0; i < n && !isEnded(); ++i) stepOnce(true);
}

long HostRuntime::frame() const {
    return static_cast<long>(engine::Director::getInstance()->getTotalFrames());
}

bool HostRuntime::isEnded() const {
    return engine::Director::getInstance()->isEnded();
}

engine::Node* HostRuntime::runningScene() const {
    return engine::Director::getInstance()->getRunningScene();
}

void HostRuntime::touchDown(const engine::Vec2& p) {
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (touching_) dispatcher->dispatchTouch(engine::TouchKind::CANCELLED, lastTouch_);
    touching_ = true;
    lastTouch_ = p;
    dispatcher->dispatchTouch(engine::TouchKind::BEGAN, p);
}

void HostRuntime::touchMove(const engine::Vec2& p) {
    if (!touching_) return;
    lastTouch_ = p;
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(engine::TouchKind::MOVED, p);
}

void HostRuntime::touchUp(const engine::Vec2& p) {
    if (!touching_) return;
    touching_ = false;
    lastTouch_ = p;
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(engine::TouchKind::ENDED, p);
}

void HostRuntime::touchCancel() {
    if (!touching_) return;
    touching_ = false;
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(engine::TouchKind::CANCELLED,
                                                                         lastTouch_);
}

void HostRuntime::pressKey(Key key) {
    const engine::KeyCode code = key == Key::Back ? engine::KeyCode::BACK : engine::KeyCode::MENU;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(code, true);
    dispatcher->dispatchKey(code, false);
}

void HostRuntime::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    app_->applicationDidEnterBackground();
}

void HostRuntime::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    app_->applicationWillEnterForeground();
}

std::vector<std::string> HostRuntime::takeLogLines() {
    std::vector<std::string> lines;
    lines.swap(logLines_);
    return lines;
}

std::vector<std::string> HostRuntime::takeNotifications() {
    std::vector<std::string> names;
    names.swap(notifications_);
    return names;
}

void HostRuntime::writeState(JsonWriter& j) const {
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    j.key("scene").value(scene ? scene->getTypeName() : std::string());
    const engine::Size design = director->getWinSize();
    j.key("design").beginArray().value(design.width).value(design.height).endArray();
    j.key("frameSize").beginArray().value(options_.frameWidth).value(options_.frameHeight).endArray();
    j.key("frame").value(frame());
    j.key("time").value(time());
    j.key("clock").value(engine::Clock::formatIso(engine::Clock::localTime()));
    const engine::MusicState music = engine::AudioEngine::getInstance()->getMusicState();
    auto* audio = engine::AudioEngine::getInstance();
    j.key("music").beginObject();
    j.key("file").value(music.file);
    j.key("playing").value(music.playing);
    j.key("paused").value(music.paused);
    j.key("position").value(music.position);
    j.key("volume").value(audio->getBackgroundMusicVolume());
    j.key("loop").value(music.loop);
    j.endObject();
    j.key("effectsVolume").value(audio->getEffectsVolume());
}

void HostRuntime::writeAudioEvents(JsonWriter& j) {
    j.key("events").beginArray();
    for (const auto& e : engine::AudioEngine::getInstance()->takeEvents()) {
        j.beginObject();
        j.key("op").value(e.op);
        if (e.op == "playEffect" || e.op == "playMusic") {
            j.key("file").value(e.file);
            j.key("loop").value(e.loop);
        } else if (e.op == "preloadEffect" || e.op == "preloadMusic") {
            j.key("file").value(e.file);
        } else if (e.op == "seekMusic") {
            j.key("seconds").value(e.value);
        } else if (e.op == "musicVolume" || e.op == "effectsVolume") {
            j.key("value").value(static_cast<float>(e.value));
        }
        j.endObject();
    }
    j.endArray();
}

namespace {

void writeJavaValue(JsonWriter& j, const engine::JavaValue& v) {
    using K = engine::JavaValue::Kind;
    switch (v.kind) {
        case K::Void:
            j.null();
            break;
        case K::Bool:
            j.value(v.b);
            break;
        case K::Int:
            j.value(v.i);
            break;
        case K::Long:
            j.value(v.l);
            break;
        case K::Float:
            j.value(v.f);
            break;
        case K::String:
            j.value(v.s);
            break;
    }
}

// Reads a driver word as a Java value of the given kind.
bool wordToJava(const CommandWord& w, engine::JavaValue::Kind kind, engine::JavaValue* out) {
    using K = engine::JavaValue::Kind;
    if (kind == K::String) {
        if (!w.quoted) return false;
        *out = engine::JavaValue::ofString(w.text);
        return true;
    }
    if (w.quoted) return false;
    if (kind == K::Bool) {
        if (w.text != "true" && w.text != "false") return false;
        *out = engine::JavaValue::ofBool(w.text == "true");
        return true;
    }
    char* end = nullptr;
    if (kind == K::Float) {
        const float f = std::strtof(w.text.c_str(), &end);
        if (w.text.empty() || end != w.text.c_str() + w.text.size()) return false;
        *out = engine::JavaValue::ofFloat(f);
        return true;
    }
    errno = 0;
    const long long n = std::strtoll(w.text.c_str(), &end, 10);
    if (w.text.empty() || errno != 0 || end != w.text.c_str() + w.text.size()) return false;
    if (kind == K::Int) {
        if (n < INT32_MIN || n > INT32_MAX) return false;
        *out = engine::JavaValue::ofInt(static_cast<int>(n));
    } else {
        *out = engine::JavaValue::ofLong(n);
    }
    return true;
}

const char* kindName(engine::JavaValue::Kind kind) {
    using K = engine::JavaValue::Kind;
    switch (kind) {
        case K::Bool:
            return "a boolean (true or false)";
        case K::Int:
            return "an int";
        case K::Long:
            return "a long";
        case K::Float:
            return "a float";
        case K::String:
            return "a JSON string";
        default:
            return "nothing";
    }
}

}  // namespace

void HostRuntime::writeJavaCalls(JsonWriter& j) {
    j.key("calls").beginArray();
    for (const auto& call : java_->takeCalls()) {
        j.beginObject();
        j.key("class").value(call.className);
        j.key("method").value(call.method);
        j.key("sig").value(call.signature);
        j.key("args").beginArray();
        for (const auto& a : call.args) writeJavaValue(j, a);
        j.endArray();
        j.endObject();
    }
    j.endArray();
}

bool HostRuntime::setJavaAnswer(const std::string& cls, const std::string& method, const CommandWord& value,
                                std::string* error) {
    engine::JavaValue v;
    if (value.quoted) {
        v = engine::JavaValue::ofString(value.text);
    } else if (value.text == "true" || value.text == "false") {
        v = engine::JavaValue::ofBool(value.text == "true");
    } else {
        char* end = nullptr;
        const double d = std::strtod(value.text.c_str(), &end);
        if (value.text.empty() || end != value.text.c_str() + value.text.size()) {
            *error = "VALUE is true, false, a number or a JSON string";
            return false;
        }
        const bool whole = value.text.find_first_of(".eE") == std::string::npos;
        v = whole ? engine::JavaValue::ofLong(std::strtoll(value.text.c_str(), nullptr, 10))
                  : engine::JavaValue::ofFloat(static_cast<float>(d));
    }
    java_->setAnswer(cls, method, v);
    return true;
}

bool HostRuntime::invokeNative(const std::string& name, const std::vector<CommandWord>& args,
                               std::string* error) {
    auto* registry = engine::NativeCallbacks::getInstance();
    std::vector<engine::JavaValue::Kind> kinds;
    if (!registry->argumentKinds(name, &kinds)) {
        *error = "no native callback named " + name;
        return false;
    }
    if (kinds.size() != args.size()) {
        *error = name + " takes " + std::to_string(kinds.size()) + " argument(s)";
        return false;
    }
    engine::JavaArgs values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (!wordToJava(args[i], kinds[i], &values[i])) {
            *error = "argument " + std::to_string(i + 1) + " must be " + kindName(kinds[i]);
            return false;
        }
    }
    return registry->invoke(name, values);
}

void HostRuntime::recordResults() {
    engine::Node* scene = runningScene();
    if (!scene) return;
    auto* over = dynamic_cast<GameOver*>(SceneQuery::findTopmost(scene, "mGameOver", false));
    if (!over || over == lastGameOver_.get()) return;
    lastGameOver_ = over;
    PlayResult r{};
    r.song = GameData::getInstance()->getCurSong();
    r.processed = over->getResultData(GameOver::kResultProcessed);
    r.notes = over->getResultData(GameOver::kResultNoteCount);
    r.stars = over->getResultData(GameOver::kResultStars);
    r.score = over->getResultData(GameOver::kResultScore);
    r.perfectPlus = over->getResultData(GameOver::kResultPerfectPlus);
    r.perfect = over->getResultData(GameOver::kResultPerfect);
    r.great = over->getResultData(GameOver::kResultGood);
    results_.push_back(r);
}

std::string HostRuntime::resultsJson() const {
    JsonWriter j;
    j.beginObject().key("songs").beginArray();
    for (const auto& r : results_) {
        j.beginObject();
        j.key("song").value(r.song);
        j.key("processed").value(r.processed);
        j.key("notes").value(r.notes);
        j.key("stars").value(r.stars);
        j.key("score").value(r.score);
        j.key("perfectPlus").value(r.perfectPlus);
        j.key("perfect").value(r.perfect);
        j.key("great").value(r.great);
        j.endObject();
    }
    j.endArray().endObject();
    return j.str();
}

bool HostRuntime::setAdsMode(const std::string& mode) {
    engine::SimulatedJava::AdsMode m;
    if (!engine::SimulatedJava::parseAdsMode(mode, &m)) return false;
    java_->setAdsMode(m);
    return true;
}

bool HostRuntime::setAutoplay(const std::string& mode, std::string* error) {
    AutoplayBot::Mode m;
    if (!AutoplayBot::parseMode(mode, &m)) {
        *error = "autoplay is on, off or song";
        return false;
    }
    bot_.setMode(m);
    return true;
}

bool HostRuntime::screenshot(const std::string& file, std::string* error) {
    auto* director = engine::Director::getInstance();
    return Screenshot::write(director->getRunningScene(), director->getOpenGLView(), file, error);
}

}  // namespace host
