// Plays the movements of one armature (see Armature).
//
// A movement of N frames plays at 60 frames per second times the speed
// scale, so it completes on the first frame at which N / (60 × speed)
// seconds have passed (less 1 µs). Playback runs in the armature's per-frame
// update: a movement started during frame k first advances in frame k + 1,
// by a full frame. Key frames interpolate linearly.
//
// Movement events go to one callback: START on the first advance after
// play(), COMPLETE once when a non-looping movement reaches its end (it then
// holds its last pose and stops), LOOP_COMPLETE at most once per frame when
// a looping movement wraps. The callback may play another movement, stop, or
// remove (and so release) the armature.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Armature;
struct ArmatureMovementData;
struct ArmatureMovementBoneData;

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

class ArmatureAnimation {
public:
    using MovementEventCallback =
        std::function<void(Armature* armature, MovementEventType type, const std::string& movementId)>;

    // Values of play()'s loop: the movement's own flag, once, or looping
    // (any value above 0 loops).
    static constexpr int kLoopAsDefined = -1;
    static constexpr int kPlayOnce = 0;
    static constexpr int kLoop = 1;
    // A speedScale for play() that keeps the current speed scale (as does any
    // value below 0).
    static constexpr float kKeepSpeed = -1.0f;

    // An unknown movement is logged and changes nothing.
    void play(const std::string& movementName, int loop = kLoopAsDefined, float speedScale = kKeepSpeed);
    bool hasMovement(const std::string& movementName) const;
    std::vector<std::string> getMovementNames() const;
    size_t getMovementCount() const;

    // True from play() until the movement completes or is stopped, except
    // while paused.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isComplete() const { return complete_; }
    // The movement played last (kept after it completes), empty before any.
    const std::string& getCurrentMovementID() const { return movementId_; }
    // Position in the current movement, in frames.
    double getCurrentFrame() const { return frame_; }
    bool isLooping() const { return loop_; }

    // Multiplies the playback rate (negative values count as 0).
    void setSpeedScale(float speedScale);
    float getSpeedScale() const { return speedScale_; }

    // Stops where it is (the pose stays); no event.
    void stop();
    void pause();
    void resume();

    void setMovementEventCallFunc(const MovementEventCallback& callback) { callback_ = callback; }

    // Advances by dt seconds; the armature calls it every frame.
    void update(float dt);

private:
    friend class Armature;
    explicit ArmatureAnimation(Armature* armature) : armature_(armature) {}

    // Fires an event; false when the callback started, stopped or paused
    // playback, so the caller must not go on.
    bool fire(MovementEventType type);

    Armature* armature_;  // owns this
    const ArmatureMovementData* movement_ = nullptr;
    std::vector<const ArmatureMovementBoneData*> tracks_;  // by bone index, null for still bones
    std::string movementId_;
    double frame_ = 0.0;
    float speedScale_ = 1.0f;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool complete_ = false;
    bool pendingStart_ = false;
    uint64_t playStamp_ = 0;
    uint64_t generation_ = 0;  // changes on every play/stop/pause
    MovementEventCallback callback_;
};

}  // namespace engine
