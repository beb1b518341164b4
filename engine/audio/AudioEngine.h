// The game's audio: background music and effects through one backend (the
// null backend unless the host installs another). Volumes are clamped to
// 0..1. Every operation is recorded as an event for the host's driver.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct AudioEvent {
    // "playEffect", "playMusic", "pauseMusic", "resumeMusic", "stopMusic",
    // "seekMusic", "musicVolume", "effectsVolume", "preloadEffect",
    // "preloadMusic".
    std::string op;
    std::string file;    // playEffect, playMusic, preloadEffect, preloadMusic
    bool loop = false;   // playEffect, playMusic
    double value = 0.0;  // seekMusic: seconds; musicVolume, effectsVolume: the volume
};

class AudioEngine {
public:
    static AudioEngine* getInstance();

    // Replaces the backend (null restores the null backend); the volumes
    // carry over.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return backend_.get(); }

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setBackgroundMusicVolume(float volume);
    void setMusicPosition(double seconds);
    double getMusicPosition() const;
    MusicState getMusicState() const { return backend_->getMusicState(); }

    void preloadEffect(const std::string& file);
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);

    // Called by the Director once per frame with the frame's length in
    // seconds (a double, so that the null backend's position stays frames ×
    // dt like the clock).
    void update(double dt);

    // The events since the last call, oldest first.
    std::vector<AudioEvent> takeEvents();
    // Forgets events and state and restores the null backend (tests).
    void reset();

private:
    AudioEngine();
    void record(AudioEvent event);

    std::unique_ptr<AudioBackend> backend_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::vector<AudioEvent> events_;
};

}  // namespace engine
