// What a sound backend does: one background music track and any number of
// short effects. The AudioEngine facade clamps arguments and records every
// operation; a backend only plays (or, for the null backend, keeps state).
#pragma once

#include <string>

namespace engine {

// The music as a backend reports it.
struct MusicState {
    std::string file;
    bool playing = false;  // a track is started and not stopped (it may be paused)
    bool paused = false;
    double position = 0.0;  // seconds
    // The position moves in steps of this many seconds (0: smoothly).
    double positionStep = 0.0;
    // Seconds the position has moved since this frame's update (the frame's
    // moment): position less this is where the music was when the frame's
    // time was taken, however late in the frame it is read. 0 for a backend
    // whose position moves with the frames.
    double sinceFrame = 0.0;
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void preloadMusic(const std::string& file) = 0;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic(bool release) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;  // 0..1
    virtual void setMusicPosition(double seconds) = 0;
    virtual MusicState getMusicState() const = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    // Returns an id for stopEffect; 0 when nothing plays.
    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;  // 0..1

    // Once per frame with the frame's dt.
    virtual void update(double dt) = 0;
};

}  // namespace engine
