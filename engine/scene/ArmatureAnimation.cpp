/*
 * Runs a movement's clock and turns its position into bone poses. play() selects the movement,
 * binds its tracks to bones by index and poses the armature at frame 0; update() then moves the
 * clock on, poses the bones through poseAt() and reports events through fire(). Movement and
 * tracks are raw pointers into the armature's shared definition, which has to outlive them. A
 * callback that starts, stops or pauses playback changes generation_, and that tells update() to
 * go no further.
 */
#include "engine/scene/ArmatureAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Timing.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"

namespace engine {
namespace {

// The key-frame rate of movement data (a property of the files, not of the
// frame loop).
constexpr double kFramesPerSecond = 60.0;

uint64_t frameStamp() {
    return Director::getInstance()->getScheduler()->getFrameStamp();
}

// The pose of a track at a (fractional) frame: linear between the key frames
// around it, held before the first and after the last.
ArmatureKeyFrame poseAt(const ArmatureMovementBoneData& track, double frame) {
    const auto& frames = track.frames;
    if (frame <= frames.front().frame) return frames.front();
    if (frame >= frames.back().frame) return frames.back();
    // Finds the first key frame past the position. The two returns above rule out both ends of the
    // list, so next and its predecessor exist, and their frames differ, so the division below
    // can't be by zero. With keys at 10 and 20, frame 12.5 gives t = 0.25, and an x going from 0
    // to 40 gives 10.
    auto next = std::upper_bound(frames.begin(), frames.end(), frame,
                                 [](double f, const ArmatureKeyFrame& k) { return f < k.frame; });
    const ArmatureKeyFrame& b = *next;
    const ArmatureKeyFrame& a = *(next - 1);
    const float t = static_cast<float>((frame - a.frame) / (b.frame - a.frame));
    auto mix = [t](float from, float to) { return from + (to - from) * t; };
    ArmatureKeyFrame out;
    out.frame = static_cast<int>(frame);
    out.x = mix(a.x, b.x);
    out.y = mix(a.y, b.y);
    out.scaleX = mix(a.scaleX, b.scaleX);
    out.scaleY = mix(a.scaleY, b.scaleY);
    // Mixes plain degrees, so 350 to 10 turns back through 180 instead of taking the short way.
    out.rotation = mix(a.rotation, b.rotation);
    out.opacity = mix(a.opacity, b.opacity);
    return out;
}

}  // namespace

bool ArmatureAnimation::hasMovement(const std::string& movementName) const {
    return armature_->data_->findMovement(movementName) != nullptr;
}

std::vector<std::string> ArmatureAnimation::getMovementNames() const {
    std::vector<std::string> names;
    for (const auto& m : armature_->data_->movements) names.push_back(m.name);
    return names;
}

size_t ArmatureAnimation::getMovementCount() const {
    return armature_->data_->movements.size();
}

void ArmatureAnimation::play(const std::string& movementName, int loop, float speedScale) {
    const ArmatureMovementData* movement = armature_->data_->findMovement(movementName);
    if (!movement) {
        log("Armature '%s' has no movement '%s'", armature_->armatureName_.c_str(), movementName.c_str());
        return;
    }
    ++generation_;
    movement_ = movement;
    movementId_ = movementName;
    loop_ = loop < 0 ? movement->loop : loop > 0;
    if (speedScale >= 0.0f) setSpeedScale(speedScale);
    frame_ = 0.0;
    playing_ = true;
    paused_ = false;
    complete_ = false;
    pendingStart_ = true;
    playStamp_ = frameStamp();

    // Rebuilt from null on each play, so no track of the last movement survives; when a bone is
    // listed twice, the later track wins.
    tracks_.assign(armature_->bones_.size(), nullptr);
    const auto& bones = armature_->data_->bones;
    for (const ArmatureMovementBoneData& track : movement->bones) {
        for (size_t i = 0; i < bones.size(); ++i) {
            if (bones[i].name == track.bone) tracks_[i] = &track;
        }
    }
    // Bones the movement does not move stand in their set-up pose.
    armature_->applySetupPose();
    for (size_t i = 0; i < tracks_.size(); ++i) {
        if (tracks_[i]) armature_->applyBonePose(i, poseAt(*tracks_[i], 0.0));
    }
    armature_->refreshOpacity();
}

void ArmatureAnimation::setSpeedScale(float speedScale) {
    speedScale_ = speedScale < 0.0f ? 0.0f : speedScale;
}

void ArmatureAnimation::stop() {
    ++generation_;
    playing_ = false;
    paused_ = false;
    pendingStart_ = false;
}

void ArmatureAnimation::pause() {
    if (!playing_ || paused_) return;
    ++generation_;
    paused_ = true;
}

void ArmatureAnimation::resume() {
    if (!paused_) return;
    ++generation_;
    paused_ = false;
}

bool ArmatureAnimation::fire(MovementEventType type) {
    if (!callback_) return true;
    const uint64_t generation = generation_;
    // Copies: the callback may replace itself or play another movement.
    const MovementEventCallback callback = callback_;
    const std::string id = movementId_;
    callback(armature_, type, id);
    return generation == generation_;
}

void ArmatureAnimation::update(float dt) {
    if (!movement_ || !playing_ || paused_) return;
    if (frameStamp() == playStamp_) return;  // started during this frame

    if (pendingStart_) {
        pendingStart_ = false;
        // START goes out before the clock moves. If the callback calls play(), this dt must not be
        // spent on the new movement.
        if (!fire(MovementEventType::START)) return;
    }

    const double framesPerSecond = kFramesPerSecond * speedScale_;
    const double tolerance = kTimeTolerance * framesPerSecond;
    const auto duration = static_cast<double>(movement_->durationFrames);
    frame_ += static_cast<double>(dt) * framesPerSecond;

    bool wrapped = false;
    bool completed = false;
    if (frame_ + tolerance >= duration) {
        if (loop_ && duration > 0.0) {
            // Keeps the overshoot: at frame 31 of 30 the loop goes on from 1. Adding the tolerance
            // first lets a position just short of the end wrap as well; it then comes out slightly
            // below 0 and is set to 0.
            frame_ = std::fmod(frame_ + tolerance, duration) - tolerance;
            if (frame_ < 0.0) frame_ = 0.0;
            wrapped = true;
        } else {
            // A looping movement of 0 frames ends here too, since fmod by 0 has no usable result.
            frame_ = duration;
            completed = true;
        }
    }

    for (size_t i = 0; i < tracks_.size(); ++i) {
        if (tracks_[i]) armature_->applyBonePose(i, poseAt(*tracks_[i], frame_));
    }
    armature_->refreshOpacity();

    if (completed) {
        // The state is final before the event, so what a callback sets by calling play() isn't
        // overwritten afterwards.
        ++generation_;
        playing_ = false;
        complete_ = true;
        fire(MovementEventType::COMPLETE);
    } else if (wrapped) {
        fire(MovementEventType::LOOP_COMPLETE);
    }
}

}  // namespace engine
