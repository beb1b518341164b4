// The desktop's sound: SDL_mixer plays the music track and the effects.
//
// The audio device opens on first use; without one (no sound card, a
// headless box) the backend logs one line and goes on silently, keeping the
// same state a playing track would have, so the game behaves the same.
// Every sound file is read through FileUtils (search paths and the
// writable directory apply): music streams from its bytes in memory
// (Mix_LoadMUS_RW), effects are decoded whole (Mix_LoadWAV_RW) and cached
// by name.
//
// Music position: where the track was started or sought (where the decoder
// reports it landed, Mix_GetMusicPosition, when that is near the target),
// moved on by the music the device has since played, frozen while paused; a
// looping track wraps at its length, a single play stops at it. The mixer's
// post-mix hook counts the music frames of every buffer it hands to the
// device, and the buffer handed over last is counted from the moment it was
// handed over (the device plays it from then), moving on with the steady
// clock within it, so the position is what is heard, on the sound card's own
// clock. (The decoder's position alone runs ahead of what is heard by what it
// has read ahead and moves in steps of that read: 23 ms for the game's MP3s,
// half a second for an 8 kHz WAV.) Without a device the position is the
// steady clock since play. A track that cannot be read is not playing (one
// log line).
//
// Effects: kInitialChannels mixing channels, doubled when all are busy, up to
// kMaxChannels (a dense chart fires many short sounds at once). Pitch is not
// supported by SDL_mixer and is ignored; pan and gain apply per effect.
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int kInitialChannels = 32;
    static constexpr int kMaxChannels = 256;

    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void setMusicPosition(double seconds) override;
    MusicState getMusicState() const override;

    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;

    void update(double dt) override;

    // Opens the device now (it opens by itself on first use). False when
    // there is none; the backend then stays silent.
    bool openDevice();
    bool isDeviceOpen() const { return deviceOpen_; }
    int getChannelCount() const { return channelCount_; }
    // Effects whose channel is still sounding.
    int getPlayingEffectCount() const;
    // The length of the current track in seconds (negative when unknown).
    double getMusicDuration() const { return duration_; }
    size_t getCachedEffectCount() const { return effects_.size(); }

private:
    using SteadyClock = std::chrono::steady_clock;

    struct Track {
        std::vector<unsigned char> bytes;  // the stream reads from here
        Mix_Music* music = nullptr;
    };
    struct Channel {
        unsigned id = 0;  // the effect playing there (0: none)
        float gain = 1.0f;
    };

    // The music the device has been handed, counted on the audio thread.
    struct Played {
        uint64_t frames = 0;         // music frames in every buffer so far
        uint64_t lastFrames = 0;     // of which in the buffer handed over last
        SteadyClock::time_point at;  // when that buffer was handed over
    };

    static void countPlayed(void* self, unsigned char* stream, int bytes);
    Played played() const;
    // Seconds of music heard since the anchor.
    double heardSinceAnchor() const;
    // Seeks the decoder and anchors the position where it landed.
    void seekDecoder(double seconds);
    std::shared_ptr<Track> loadTrack(const std::string& file);
    Mix_Chunk* loadEffect(const std::string& file);
    double elapsedSinceAnchor() const;
    double positionNow() const;
    void anchorAt(double seconds);
    void applyEffectVolume(int channel);

    bool deviceTried_ = false;
    bool deviceOpen_ = false;
    bool audioStarted_ = false;
    int channelCount_ = 0;

    // Music.
    std::string file_;
    std::shared_ptr<Track> current_;
    std::shared_ptr<Track> preloaded_;
    std::string preloadedFile_;
    bool playing_ = false;
    bool paused_ = false;
    bool loop_ = false;
    double duration_ = -1.0;
    double anchorPosition_ = 0.0;         // position at the anchor
    SteadyClock::time_point anchorTime_;  // without a device: when anchored
    uint64_t anchorFrames_ = 0;           // with a device: music frames played by then
    // The position at this frame's update, while the anchor it was read
    // from holds.
    bool frameHeld_ = false;
    double framePosition_ = 0.0;
    SteadyClock::time_point frameAnchorTime_;
    int deviceRate_ = 0;  // frames per second
    int deviceFrameBytes_ = 0;
    mutable std::mutex playedMutex_;
    Played played_;
    float musicVolume_ = 1.0f;

    // Effects.
    std::unordered_map<std::string, Mix_Chunk*> effects_;  // null: unreadable (logged once)
    std::vector<Channel> channels_;
    unsigned nextEffectId_ = 1;
    float effectsVolume_ = 1.0f;
};

}  // namespace engine
