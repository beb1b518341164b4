// The autoplay bot: it plays the game through the same touches a player
// would make, reading only the scene (node names, types and positions). On
// the ready page it taps to start; in play it holds a finger down and
// slides the crosshair under the lowest visible block that is still above
// the judgement line; it declines a revive. Switched on (not just for one
// song) it also goes on from the game-over screen: it takes a gift or a new
// gun with the dialog's main button, then presses the next-song button when
// the screen shows one, else the continue button.
#pragma once

#include <string>

#include "engine/base/Vec2.h"

namespace engine {
class Node;
}

namespace host {

class HostRuntime;

class AutoplayBot {
public:
    enum class Mode { Off, On, Song };

    static bool parseMode(const std::string& text, Mode* out);

    void setMode(Mode mode);
    Mode getMode() const { return mode_; }

    // Called before every main loop.
    void beforeFrame(HostRuntime& runtime);

private:
    void play(HostRuntime& runtime, engine::Node* layer, engine::Node* crosshair);
    // True when it acted on the results (a dialog or the game-over screen).
    bool goOn(HostRuntime& runtime, engine::Node* scene);
    void tap(HostRuntime& runtime, engine::Node* node);
    void releaseFinger(HostRuntime& runtime);

    Mode mode_ = Mode::Off;
    bool sawPlay_ = false;  // a play layer was seen in this song
    bool fingerDown_ = false;
    engine::Vec2 finger_;
    float aimFactor_ = 1.0f;  // crosshair movement per point of finger movement
    float lastCrosshairX_ = 0;
    float lastSentDx_ = 0;
    int tapCooldown_ = 0;               // frames to wait after a tap
    engine::Node* gameOver_ = nullptr;  // the game-over screen being waited on (not owned)
    int gameOverFrames_ = 0;            // frames it has been on screen
};

}  // namespace host
