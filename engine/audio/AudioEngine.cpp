/*
 * Passes sound calls to the current backend, after bringing volumes and seek times into range and
 * noting operations in an event list that takeEvents empties. A backend is present at all times,
 * the null one standing in when none is set, so calls need no check. The volumes are also kept
 * here, because a backend set later has to be given them.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/NullAudioBackend.h"

namespace engine {
namespace {

// Keeps the event list bounded when nobody reads it (a long window session).
constexpr size_t kMaxEvents = 100000;

float clampVolume(float v) {
    // NaN becomes silence; otherwise 1.5 gives 1 and -0.2 gives 0.
    if (std::isnan(v)) return 0.0f;
    return std::min(1.0f, std::max(0.0f, v));
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine* instance = new AudioEngine();
    return instance;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<NullAudioBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    // A new backend does not know the current volumes. Only these are carried over: music playing
    // on the old backend is not restarted.
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::record(AudioEvent event) {
    // At 100000 events the oldest 50000 go in one step, so the costly shift of the rest happens
    // once per 50000 records, not on every call.
    if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
    events_.push_back(std::move(event));
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    record({"preloadMusic", file, false, 0.0});
    backend_->preloadMusic(file);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record({"playMusic", file, loop, 0.0});
    backend_->playMusic(file, loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    record({"stopMusic", "", false, 0.0});
    backend_->stopMusic(releaseData);
}

void AudioEngine::pauseBackgroundMusic() {
    record({"pauseMusic", "", false, 0.0});
    backend_->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    record({"resumeMusic", "", false, 0.0});
    backend_->resumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    const MusicState s = backend_->getMusicState();
    // A paused track still reports playing, so both flags are needed.
    return s.playing && !s.paused;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    // The event carries the clamped volume, not the one asked for.
    record({"musicVolume", "", false, musicVolume_});
    backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::setMusicPosition(double seconds) {
    // NaN and negative times mean the start; there is no upper limit here, as the track's length
    // is not known.
    if (std::isnan(seconds) || seconds < 0) seconds = 0;
    record({"seekMusic", "", false, seconds});
    backend_->setMusicPosition(seconds);
}

double AudioEngine::getMusicPosition() const {
    return backend_->getMusicState().position;
}

void AudioEngine::preloadEffect(const std::string& file) {
    record({"preloadEffect", file, false, 0.0});
    backend_->preloadEffect(file);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // Pitch, pan and gain go to the backend but not into the event.
    record({"playEffect", file, loop, 0.0});
    return backend_->playEffect(file, loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(unsigned id) {
    backend_->stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    record({"effectsVolume", "", false, effectsVolume_});
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::update(double dt) {
    backend_->update(dt);
}

std::vector<AudioEvent> AudioEngine::takeEvents() {
    std::vector<AudioEvent> out;
    // The swap leaves an empty list behind, so each event is handed out once.
    out.swap(events_);
    return out;
}

void AudioEngine::reset() {
    // Back to the starting state; replacing the backend destroys the old one, and unread events
    // are dropped.
    backend_ = std::make_unique<NullAudioBackend>();
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
    events_.clear();
}

}  // namespace engine
