// The autoplay bot: it plays the game through the same touches a player
// would make, reading only the scene (node names, types and positions). On
// the ready page it taps to start; in play it holds a finger down and
// slides the crosshair under the lowest visible block that is still above
// the judgement line; it declines a revive. Switched on (not just for one
// song) it also goes on from the game-over screen: it takes a gift or a new
// gun with the dialog's main button, then presses the next-song button when
// the screen shows one, else the continue button. On the song tab it picks a
// song from the list as a player would: the least played song whose start
// button it sees, or a locked one it unlocks with a video, scrolling the list
// to find more; the download screen is waited for, and closed (the song put
// aside) when it offers its close button. A results screen whose next song
// cannot be opened is left for the song tab.
#pragma once

#include <map>
#include <set>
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
    // True when a download screen, an offer or a video blocker is up (it
    // waits, or closes what offers closing).
    bool handleOverlays(HostRuntime& runtime, engine::Node* scene);
    // True when it acted on the song tab.
    bool pickSong(HostRuntime& runtime, engine::Node* scene);
    // One step of a slow upward drag of the song list; true while dragging.
    bool continueDrag(HostRuntime& runtime);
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
    int gameOverPresses_ = 0;           // next/continue presses on that screen

    // Song picking.
    std::map<int, int> picks_;       // song id -> times chosen
    std::map<int, int> videoTries_;  // song id -> video unlocks tried
    std::set<int> putAside_;         // songs whose download or unlock failed
    bool leaveResults_ = false;      // a download from the results failed: go home
    int songTabFrames_ = 0;          // frames the song tab has been waited on
    int scrolls_ = 0;                // list drags since the last pick
    int dragStep_ = -1;              // step of the drag in progress, -1 none
    engine::Vec2 dragAt_;            // where it began
    float dragBy_ = 0;               // how far it goes up (negative: down)
    bool scrollUp_ = true;           // the direction of the next drags
};

}  // namespace host
