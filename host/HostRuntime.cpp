/*
 * Sets up the engine's shared objects around one application and drives it frame by frame. start
 * must succeed before anything else is called, since frames, keys, touches and queries all rely on
 * the director, the Java backend and the application it puts in place. Every way of advancing ends
 * in stepOnce, which waits if needed, runs the bot and the main loop, gathers finished songs and
 * moves the Java side and the time count on. Touch and background calls keep a little state, so
 * that the application sees only well-ordered events.
 */
#include "host/HostRuntime.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "app/AppFactory.h"
#include "app/AppSettings.h"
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
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "host/SceneQuery.h"
#include "host/Screenshot.h"
#include "platform/FunctionLibrary.h"

namespace host {
namespace {

// Wall time for pacing. The steady clock does not jump when the system time is changed, and only
// differences between two readings mean anything.
double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

HostRuntime::HostRuntime() = default;

// app_ is set only once start has come as far as creating the application, so a start that failed
// earlier does not touch the store here.
HostRuntime::~HostRuntime() {
    // The store's log folded into its file: after a clean exit the database
    // file alone holds every value.
    if (app_) engine::SettingsStore::getInstance()->flush();
    // Both callbacks installed by start capture this object, while the log and the notification
    // center live on after it. Left in place, the next log line or notification would reach a
    // destroyed runtime.
    engine::setLogSink(nullptr);
    engine::NotificationCenter::getInstance()->setPostListener(nullptr);
}

bool HostRuntime::start(const HostOptions& options, std::string* error) {
    // Kept because state reports the frame size from here.
    options_ = options;

    // Log lines are kept for the driver's `log` command; with a script they
    // are not echoed to standard error, so a console shows only the answers.
    engine::setLogSink([this](const std::string& line) { logLines_.add(line); });
    engine::setLogEcho(options.script.empty());
    engine::NotificationCenter::getInstance()->setPostListener(
        [this](const std::string& name) { notifications_.add(name); });

    auto* files = engine::FileUtils::getInstance();
    // An empty option selects the folder fixed when the program was built.
    const std::string resources =
        options.resourcesDir.empty() ? std::string(RB_DEFAULT_RESOURCES) : options.resourcesDir;
    if (!files->isDirectoryExist(resources)) {
        *error = "resources directory not found: " + resources;
        return false;
    }
    // The search path, the writable path, the language, the random seed and the clock are all set
    // before the application is created below, so its launch code already finds them in place.
    files->setSearchPaths({resources});
    if (!files->createDirectory(options.dataDir)) {
        *error = "cannot create the data directory " + options.dataDir;
        return false;
    }
    // Before anything opens the store: a second instance on this folder
    // would find the store locked and lose what it saves.
    if (!dataLock_.acquire(options.dataDir, error)) return false;
    files->setWritablePath(options.dataDir);

    engine::Device::setLanguageCode(options.lang);
    // Without --seed the current time in seconds is scaled to microseconds, so that two starts
    // within the same second still get different seeds.
    engine::Random::getInstance()->seed(options.seed ? *options.seed
                                                     : static_cast<uint64_t>(engine::Clock::now() * 1e6));
    // Headless time is frames × dt from the start moment; --clock fixes that
    // moment, otherwise it is now.
    engine::Clock::setFixedStart(options.clockEpoch ? *options.clockEpoch : engine::Clock::now());

    auto java = std::make_unique<engine::SimulatedJava>();
    java->setTotalMemoryMb(options.memoryMb);
    // The outcome of the conversion is not checked, so options.ads has to be one of the three
    // words that parseHostOptions lets through.
    engine::SimulatedJava::AdsMode mode;
    engine::SimulatedJava::parseAdsMode(options.ads, &mode);
    java->setAdsMode(mode);
    // The app's version name, as the phone's Java side reads it from its package.
    java->setAnswer(FunctionLibrary::kJavaClassName, "getCurVersionName",
                    engine::JavaValue::ofString(RB_VERSION_NAME));
    // The bridge takes ownership in the next statement, so the plain pointer must be read before
    // the move. java_ does not own the backend and is valid only while the bridge keeps this one.
    java_ = java.get();
    engine::JavaBridge::setBackend(std::move(java));

    auto* director = engine::Director::getInstance();
    auto* view = engine::View::createWithFrameSize(
        "Rhymblast 2",
        engine::Size(static_cast<float>(options.frameWidth), static_cast<float>(options.frameHeight)));
    director->setView(view);

    auto* settings = AppSettings::getInstance();
    // Empty options leave the values that AppSettings already has. This comes before the
    // application launches, so requests made during launch use the given addresses and key.
    if (!options.contentUrl.empty()) settings->setContentBaseUrl(options.contentUrl);
    if (!options.cdnKey.empty()) settings->setCdnSigningKey(options.cdnKey);
    if (!options.timeUrl.empty()) settings->setTimeServiceUrl(options.timeUrl);

    // From here on app_ owns the application, and the destructor flushes the store even if the
    // launch below fails.
    app_.reset(rhymblast2_create_application());
    app_->initSurfaceFormat();
    if (!app_->applicationDidFinishLaunching()) {
        *error = "the application did not launch";
        return false;
    }
    if (options.autoplay) bot_.setMode(AutoplayBot::Mode::On);
    // Read after the launch, so that a frame rate chosen by the application while launching is the
    // one counted from. time divides by runInterval_, which makes this necessary before the first
    // query.
    runInterval_ = frameInterval();
    lastFrameWall_ = wallSeconds();
    return true;
}

// Asked again for each frame, so a rate changed by the application takes effect with the next
// step.
double HostRuntime::frameInterval() const {
    return engine::Director::getInstance()->getAnimationInterval();
}

// Runs one frame. With neither flag set and no transfer running it does not wait at all, and each
// call moves game time by exactly one interval. With paced it waits until one interval after the
// previous frame. With elapsed a late frame also carries the whole wall time that has passed.
void HostRuntime::stepOnce(bool paced, bool elapsed) {
    double interval = frameInterval();
    auto* queue = engine::MainThreadQueue::getInstance();
    if (paced || elapsed || queue->transfersInFlight() > 0) {
        // Paced to wall time, and always while the network works, so game
        // time never outruns it.
        const double due = lastFrameWall_ + interval;
        const double now = wallSeconds();
        if (now < due) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    }
    // Read again after the sleep, which may last longer than asked. With elapsed, a last frame at
    // 10.00 and now at 10.05 give an interval of 0.05 instead of 1/60; the maximum keeps it from
    // falling below the normal interval.
    const double now = wallSeconds();
    if (elapsed) interval = std::max(interval, now - lastFrameWall_);
    // Updated for unpaced frames too, so a paced frame that follows waits from the latest frame
    // and not from an old one.
    lastFrameWall_ = now;

    auto* director = engine::Director::getInstance();
    // In the background neither the bot nor the search for results runs, but the Java side and the
    // tick count below still move on, so time keeps growing there.
    if (director->isAnimationStopped()) {
        // In the background time passes without main loops.
        engine::Clock::advance(interval);
    } else {
        bot_.beforeFrame(*this);
        // A dt equal to the interval as a float counts as the exact interval.
        director->mainLoop(static_cast<float>(interval));
        // Looked for right after the main loop, so a game-over screen that appears in this frame
        // is recorded before the bot can act on it in the next.
        recordResults();
    }
    // Gets the same interval as the game, stretched or not, which keeps both sides on one time
    // line.
    java_->advance(interval);
    // A new interval starts a new run. runStart_ must be taken first, because time still needs the
    // old ticks and the old interval. After 120 frames of 1/60 s, a frame of 0.05 s sets runStart_
    // to 2.0 and the ticks to 0; the increment below then makes the time 2.05.
    if (interval != runInterval_) {
        runStart_ = time();
        runTicks_ = 0;
        runInterval_ = interval;
    }
    ++runTicks_;
}

// The end is checked before each frame, so fewer than n frames run when the application ends on
// the way, and none run for n of zero or less.
void HostRuntime::advanceFrames(long n) {
    for (long i = 0; i < n && !isEnded(); ++i) stepOnce(false);
}

void HostRuntime::advanceFramesRealTime(long n) {
    for (long i = 0; i < n && !isEnded(); ++i) stepOnce(true);
}

// For a caller that must keep up with real time: a slow frame makes the next step longer, where
// advanceFramesRealTime would let game time fall behind.
void HostRuntime::advanceFrameElapsed() {
    if (!isEnded()) stepOnce(true, true);
}

// Counting ticks within a run of equal frames avoids the rounding error that adding the interval
// thousands of times would build up.
double HostRuntime::time() const {
    // Ticks divided by the frame rate: for 1/60 s that is exactly ticks / 60.
    return runStart_ + static_cast<double>(runTicks_) / (1.0 / runInterval_);
}

// This is the director's own count, kept apart from runTicks_, which starts again whenever the
// interval changes.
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
    // One touch exists at a time. A second press without a release first cancels the old touch at
    // its last known point, so listeners do not see two beginnings in a row.
    if (touching_) dispatcher->dispatchTouch(engine::TouchKind::CANCELLED, lastTouch_);
    touching_ = true;
    lastTouch_ = p;
    dispatcher->dispatchTouch(engine::TouchKind::BEGAN, p);
}

void HostRuntime::touchMove(const engine::Vec2& p) {
    // A move without a press is dropped; the same holds for a release or a cancel, so the
    // application gets no end of a touch that never began.
    if (!touching_) return;
    lastTouch_ = p;
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(engine::TouchKind::MOVED, p);
}

void HostRuntime::touchUp(const engine::Vec2& p) {
    if (!touching_) return;
    // Cleared before the dispatch, so if a listener calls touchCancel from its handler, this touch
    // is not ended twice.
    touching_ = false;
    lastTouch_ = p;
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(engine::TouchKind::ENDED, p);
}

void HostRuntime::touchCancel() {
    if (!touching_) return;
    touching_ = false;
    // A cancel brings no position of its own, which is why each press and move stores lastTouch_.
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(engine::TouchKind::CANCELLED,
                                                                         lastTouch_);
}

// Press and release go out in one call, with no frame between them, so code that polls a held key
// once a frame would not notice it. Any key other than Back is sent as the menu key.
void HostRuntime::pressKey(Key key) {
    const engine::KeyCode code = key == Key::Back ? engine::KeyCode::BACK : engine::KeyCode::MENU;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(code, true);
    dispatcher->dispatchKey(code, false);
}

void HostRuntime::enterBackground() {
    // A repeated call does nothing, so the application gets strictly alternating background and
    // foreground calls. The flag changes before the application is told, so a nested call also
    // returns here.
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
    return logLines_.take();
}

std::vector<std::string> HostRuntime::takeNotifications() {
    return notifications_.take();
}

std::vector<engine::AudioEvent> HostRuntime::takeAudioEvents() {
    return engine::AudioEngine::getInstance()->takeEvents();
}

std::vector<engine::JavaCall> HostRuntime::takeJavaCalls() {
    return java_->takeCalls();
}

HostRuntime::State HostRuntime::state() const {
    auto* director = engine::Director::getInstance();
    auto* audio = engine::AudioEngine::getInstance();
    State s;
    engine::Scene* scene = director->getRunningScene();
    // Before the first scene runs, the scene name keeps its default value and the remaining fields
    // are still filled.
    if (scene) s.scene = scene->getTypeName();
    // The design size is the director's own coordinate space, while the frame size below is in the
    // pixels asked for on the command line.
    s.design = director->getWinSize();
    s.frameWidth = options_.frameWidth;
    s.frameHeight = options_.frameHeight;
    s.frame = frame();
    s.time = time();
    s.clock = engine::Clock::formatIso(engine::Clock::localTime());
    s.music = audio->getMusicState();
    s.musicVolume = audio->getBackgroundMusicVolume();
    s.effectsVolume = audio->getEffectsVolume();
    return s;
}

void HostRuntime::setJavaAnswer(const std::string& cls, const std::string& method,
                                const engine::JavaValue& value) {
    java_->setAnswer(cls, method, value);
}

bool HostRuntime::nativeArgumentKinds(const std::string& name,
                                      std::vector<engine::JavaValue::Kind>* kinds) const {
    return engine::NativeCallbacks::getInstance()->argumentKinds(name, kinds);
}

bool HostRuntime::invokeNative(const std::string& name, const engine::JavaArgs& args) {
    return engine::NativeCallbacks::getInstance()->invoke(name, args);
}

void HostRuntime::setAdsMode(engine::SimulatedJava::AdsMode mode) {
    java_->setAdsMode(mode);
}

void HostRuntime::setAutoplay(AutoplayBot::Mode mode) {
    bot_.setMode(mode);
}

// Runs after every main loop and adds one PlayResult for each game-over screen. The screen stays
// up for many frames, so lastGameOver_ remembers the node already counted; a different node means
// another song has finished.
void HostRuntime::recordResults() {
    engine::Node* scene = runningScene();
    if (!scene) return;
    engine::Node* over = SceneQuery::findTopmost(scene, "mGameOver", false);
    if (!over || over == lastGameOver_.get()) return;
    // The game-over screen reports the record it was handed.
    const engine::Node::Record record = over->inspectRecord();
    // An empty record returns before the node is remembered, so the same screen is tried again in
    // the next frame.
    if (record.empty()) return;
    lastGameOver_.reset(over);
    // A name missing from the record counts as 0, so a partly filled record still gives a result.
    const auto field = [&record](const char* name) {
        for (const auto& [key, value] : record) {
            if (key == name) return value;
        }
        return 0;
    };
    PlayResult r;
    r.song = field("song");
    r.processed = field("processed");
    r.notes = field("noteCount");
    r.stars = field("stars");
    r.score = field("score");
    r.perfectPlus = field("perfectPlus");
    r.perfect = field("perfect");
    r.great = field("good");
    results_.push_back(r);
}

bool HostRuntime::screenshot(const std::string& file, std::string* error) {
    auto* director = engine::Director::getInstance();
    return Screenshot::write(director->getRunningScene(), director->getView(), file, error);
}

}  // namespace host
