// Runs the module on the desktop: sets up the engine around it from the
// options, launches the application, and performs what the driver, the frame
// loop and the bot ask of it: frames, touches, keys, the background hooks,
// and the records (log lines, notifications, audio, Java calls, play
// results). It hands out plain values; the driver turns them into answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/java/SimulatedJava.h"
#include "engine/scene/Node.h"
#include "host/AutoplayBot.h"
#include "host/DataFolderLock.h"
#include "host/HostOptions.h"
#include "host/RecordList.h"

namespace engine {
class Application;
}  // namespace engine

namespace host {

class HostRuntime {
public:
    enum class Key { Back, Menu };

    // The director, audio and clock state.
    struct State {
        std::string scene;  // the running scene's type, "" without one
        engine::Size design;
        int frameWidth = 0;
        int frameHeight = 0;
        long frame = 0;
        double time = 0;
        std::string clock;  // local time, "YYYY-MM-DDTHH:MM:SS"
        engine::MusicState music;
        float musicVolume = 0;
        float effectsVolume = 0;
    };

    // The result record one play handed to its game-over screen.
    struct PlayResult {
        int song = 0;
        int processed = 0;
        int notes = 0;
        int stars = 0;
        int score = 0;
        int perfectPlus = 0;
        int perfect = 0;
        int great = 0;
    };

    HostRuntime();
    ~HostRuntime();
    HostRuntime(const HostRuntime&) = delete;
    HostRuntime& operator=(const HostRuntime&) = delete;

    // Configures the engine from the options (files, store, clock, random,
    // language, simulated Java side, view) and launches the application.
    // False with *error when another running instance uses the data folder.
    // The destructor folds the store's log into its file.
    bool start(const HostOptions& options, std::string* error);

    // The length of one frame: the Director's animation interval.
    double frameInterval() const;
    // Advances n frames of one interval each. While the application is in
    // the background time passes without main loops. While a network
    // transfer is in flight a frame waits until an interval of wall time has
    // passed since the previous one.
    void advanceFrames(long n);
    // The same, each frame paced to wall time (the window, and headless
    // without a script).
    void advanceFramesRealTime(long n);
    // One frame of the wall time elapsed since the previous frame, at least
    // one interval (the window): game time, and with it the song clock,
    // keeps pace with the music however long a frame takes.
    void advanceFrameElapsed();
    // Completed main loops.
    long frame() const;
    // Seconds since launch: frames × interval, background frames included.
    double time() const;
    bool isEnded() const;

    engine::Node* runningScene() const;

    void touchDown(const engine::Vec2& p);
    void touchMove(const engine::Vec2& p);
    void touchUp(const engine::Vec2& p);
    void touchCancel();
    void pressKey(Key key);
    void enterBackground();
    void enterForeground();

    // Each take returns what came since the previous one, oldest first.
    std::vector<std::string> takeLogLines();
    std::vector<std::string> takeNotifications();
    std::vector<engine::AudioEvent> takeAudioEvents();
    std::vector<engine::JavaCall> takeJavaCalls();

    State state() const;

    // What the simulated Java side answers for that static method from now on.
    void setJavaAnswer(const std::string& cls, const std::string& method, const engine::JavaValue& value);
    // The argument kinds of an exported native callback; false when there is
    // no callback of that name.
    bool nativeArgumentKinds(const std::string& name, std::vector<engine::JavaValue::Kind>* kinds) const;
    bool invokeNative(const std::string& name, const engine::JavaArgs& args);
    void setAdsMode(engine::SimulatedJava::AdsMode mode);
    void setAutoplay(AutoplayBot::Mode mode);
    // A PNG of the current frame; see Screenshot::write for what it refuses.
    bool screenshot(const std::string& file, std::string* error);

    // The record of each play, in play order.
    const std::vector<PlayResult>& results() const { return results_; }

private:
    // One frame; paced: not before an interval of wall time has passed since
    // the previous one; elapsed: its length is that wall time, not the
    // interval.
    void stepOnce(bool paced, bool elapsed = false);
    void recordResults();

    HostOptions options_;
    DataFolderLock dataLock_;  // held while the runtime lives
    AutoplayBot bot_;
    std::unique_ptr<engine::Application> app_;
    engine::SimulatedJava* java_ = nullptr;  // owned by the Java bridge
    // Time is kept as the start of the current run of equal intervals plus
    // that run's ticks at the interval, so it stays exact (10 frames of
    // 1/60 s are 10/60 s, not a rounded sum).
    double runStart_ = 0;
    long runTicks_ = 0;
    double runInterval_ = 0;
    bool inBackground_ = false;
    bool touching_ = false;
    engine::Vec2 lastTouch_;
    RecordList<std::string> logLines_;
    RecordList<std::string> notifications_;
    double lastFrameWall_ = 0;
    std::vector<PlayResult> results_;
    engine::RefPtr<engine::Node> lastGameOver_;  // kept so a new screen never reuses its address
};

}  // namespace host
