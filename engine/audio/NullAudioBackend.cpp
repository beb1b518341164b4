/*
 * Simulates audio as plain state: the play, stop, pause and seek calls edit one music record, and
 * update moves its position on by the frame's dt.
 */
#include "engine/audio/NullAudioBackend.h"

namespace engine {

void NullAudioBackend::playMusic(const std::string& file, bool loop) {
    music_.file = file;
    music_.playing = true;
    music_.paused = false;
    music_.position = 0.0;
    music_.loop = loop;
}

void NullAudioBackend::stopMusic(bool release) {
    music_.playing = false;
    music_.paused = false;
    music_.position = 0.0;
    if (release) music_.file.clear();
}

void NullAudioBackend::pauseMusic() {
    // Ignored without a started track, so a stopped one is never marked paused.
    if (music_.playing) music_.paused = true;
}

void NullAudioBackend::resumeMusic() {
    music_.paused = false;
}

void NullAudioBackend::setMusicPosition(double seconds) {
    // Only a started track (playing or paused) has a position to move.
    if (music_.playing) music_.position = seconds < 0 ? 0.0 : seconds;
}

unsigned NullAudioBackend::playEffect(const std::string&, bool loop, float, float, float) {
    const unsigned id = nextEffectId_++;
    // The unsigned counter wraps to 0 on overflow; skipping it means no effect gets id 0.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    if (loop) loopingEffects_.insert(id);
    return id;
}

void NullAudioBackend::update(double dt) {
    if (music_.playing && !music_.paused) music_.position += dt;
}

}  // namespace engine
