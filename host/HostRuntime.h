// Everything the host sets up around the engine and the module, and the
// operations the driver, the frame loop and the bot perform on it: frames,
// touches, keys, the background hooks, and the records (log lines,
// notifications, audio, Java calls) read by the driver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "host/AutoplayBot.h"
#include "host/CommandWords.h"
#include "host/HostOptions.h"

namespace engine {
class Application;
class Node;
class SimulatedJava;
}  // namespace engine

namespace host {

class JsonWriter;

class HostRuntime {
public:
    enum class Key { Back, Menu };

    HostRuntime();
    ~HostRuntime();

    // Configures the engine from the options (files, store, clock, random,
    // language, simulated Java side, view) and launches the application.
    bool start(const HostOptions& options, std::string* error);

    // Advances n frames of 1/60 s. While the application is in the background
    // time passes without main loops. While a network transfer is in flight
    // a frame waits until 1/60 s of wall time has passed since the previous.
    void advanceFrames(long n);
    // The same, each frame paced to 1/60 s of wall time (headless without a
    // script).
    void advanceFramesRealTime(long n);
    long frame() const;
    // Seconds since launch (frames × 1/60 s, background frames included).
    double time() const { return static_cast<double>(ticks_) / 60.0; }
    bool isEnded() const;

    engine::Node* runningScene() const;

    void touchDown(const engine::Vec2& p);
    void touchMove(const engine::Vec2& p);
    void touchUp(const engine::Vec2& p);
    void touchCancel();
    void pressKey(Key key);
    void enterBackground();
    void enterForeground();

    std::vector<std::string> takeLogLines();
    std::vector<std::string> takeNotifications();

    void writeState(JsonWriter& json) const;
    void writeAudioEvents(JsonWriter& json);
    void writeJavaCalls(JsonWriter& json);
    bool setJavaAnswer(const std::string& cls, const std::string& method, const CommandWord& value,
                       std::string* error);
    bool invokeNative(const std::string& name, const std::vector<CommandWord>& args, std::string* error);
    bool setAdsMode(const std::string& mode);
    bool setAutoplay(const std::string& mode, std::string* error);
    bool screenshot(const std::string& file, std::string* error);

    // The result record each play handed to its game-over screen, in play
    // order, as the JSON line printed at exit by --autoplay --frames.
    std::string resultsJson() const;

private:
    struct PlayResult {
        int song;
        int processed, notes, stars, score, perfectPlus, perfect, great;
    };

    void stepOnce(bool paced);
    void recordResults();

    HostOptions options_;
    AutoplayBot bot_;
    std::unique_ptr<engine::Application> app_;
    engine::SimulatedJava* java_ = nullptr;  // owned by the Java bridge
    long ticks_ = 0;
    bool inBackground_ = false;
    bool touching_ = false;
    engine::Vec2 lastTouch_;
    std::vector<std::string> logLines_;
    std::vector<std::string> notifications_;
    double lastFrameWall_ = 0;
    std::vector<PlayResult> results_;
    engine::RefPtr<engine::Node> lastGameOver_;  // kept so a new screen never reuses its address
};

}  // namespace host
