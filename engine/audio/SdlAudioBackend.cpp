#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// Seconds: how far from its target a decoder's seek may land.
constexpr double kSeekLanding = 0.05;

int mixVolume(float v) {
    if (!(v > 0.0f)) return 0;
    return std::min(MIX_MAX_VOLUME, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

}  // namespace

SdlAudioBackend::SdlAudioBackend() = default;

SdlAudioBackend::~SdlAudioBackend() {
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& kv : effects_) {
            if (kv.second) Mix_FreeChunk(kv.second);
        }
        effects_.clear();
        current_.reset();
        preloaded_.reset();
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::openDevice() {
    if (deviceTried_) return deviceOpen_;
    deviceTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("Audio: no audio device (%s); playing silently", SDL_GetError());
        return false;
    }
    audioStarted_ = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // formats it lacks fail when loaded, with a log line
    // A short buffer (512 frames, about 12 ms) keeps effects close to the
    // beat.
    if (Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 512, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        log("Audio: no audio device (%s); playing silently", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
        return false;
    }
    deviceOpen_ = true;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&deviceRate_, &format, &channels) != 0) {
        deviceFrameBytes_ = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    }
    Mix_SetPostMix(&SdlAudioBackend::countPlayed, this);
    channelCount_ = Mix_AllocateChannels(kInitialChannels);
    channels_.assign(static_cast<size_t>(std::max(channelCount_, 0)), Channel());
    Mix_VolumeMusic(mixVolume(musicVolume_));
    return true;
}

// --- music -------------------------------------------------------------------

void SdlAudioBackend::countPlayed(void* self, unsigned char* /*stream*/, int bytes) {
    // On the audio thread, within the mixer's callback: the music's state
    // cannot change meanwhile, so it tells whether this buffer holds music.
    auto* backend = static_cast<SdlAudioBackend*>(self);
    const bool music = Mix_PlayingMusic() && !Mix_PausedMusic();
    const uint64_t frames = music && backend->deviceFrameBytes_ > 0 && bytes > 0
                                ? static_cast<uint64_t>(bytes / backend->deviceFrameBytes_)
                                : 0;
    const SteadyClock::time_point now = SteadyClock::now();
    std::lock_guard<std::mutex> lock(backend->playedMutex_);
    backend->played_.frames += frames;
    backend->played_.lastFrames = frames;
    backend->played_.at = now;
}

SdlAudioBackend::Played SdlAudioBackend::played() const {
    std::lock_guard<std::mutex> lock(playedMutex_);
    return played_;
}

double SdlAudioBackend::heardSinceAnchor() const {
    const Played p = played();
    if (deviceRate_ <= 0 || p.frames <= anchorFrames_) return 0.0;
    const double rate = deviceRate_;
    const uint64_t before = p.frames - p.lastFrames;
    const double done = before > anchorFrames_ ? static_cast<double>(before - anchorFrames_) / rate : 0.0;
    const double inBuffer = std::chrono::duration<double>(SteadyClock::now() - p.at).count();
    return done + std::min(static_cast<double>(p.lastFrames) / rate, std::max(0.0, inBuffer));
}

void SdlAudioBackend::seekDecoder(double seconds) {
    // A buffer handed over between reading the count and the seek would be
    // counted on the wrong side of it: then the seek runs again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint64_t before = played().frames;
        if (Mix_SetMusicPosition(seconds) != 0) {
            log("Audio: cannot seek %s to %.3f s: %s", file_.c_str(), seconds, Mix_GetError());
            anchorAt(seconds);
            return;
        }
        // Where the decoder landed (an MP3 seek lands on a sample near the
        // target). Some decoders report only coarsely (a WAV's position moves
        // in read-ahead steps of up to half a second): a report further off
        // than any landing is not taken.
        const double landed = Mix_GetMusicPosition(current_->music);
        anchorPosition_ = landed >= 0.0 && std::fabs(landed - seconds) < kSeekLanding ? landed : seconds;
        anchorTime_ = SteadyClock::now();
        anchorFrames_ = played().frames;
        if (anchorFrames_ == before) return;
    }
}

std::shared_ptr<SdlAudioBackend::Track> SdlAudioBackend::loadTrack(const std::string& file) {
    // Frees the stream before the bytes it reads (Mix_FreeMusic halts it
    // first when it is playing).
    auto track = std::shared_ptr<Track>(new Track(), [](Track* t) {
        if (t->music) Mix_FreeMusic(t->music);
        delete t;
    });
    if (!FileUtils::getInstance()->getContents(file, &track->bytes) || track->bytes.empty()) {
        log("Audio: cannot read music %s", file.c_str());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(track->bytes.data(), static_cast<int>(track->bytes.size()));
    track->music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!track->music) {
        log("Audio: cannot decode music %s: %s", file.c_str(), Mix_GetError());
        return nullptr;
    }
    return track;
}

void SdlAudioBackend::preloadMusic(const std::string& file) {
    if (!openDevice()) return;
    if (preloaded_ && preloadedFile_ == file) return;
    if (current_ && file_ == file) {
        preloaded_ = current_;
    } else {
        preloaded_ = loadTrack(file);
    }
    preloadedFile_ = preloaded_ ? file : std::string();
}

void SdlAudioBackend::playMusic(const std::string& file, bool loop) {
    if (deviceOpen_) Mix_HaltMusic();
    const bool sameTrack = current_ && file_ == file;
    file_ = file;
    loop_ = loop;
    paused_ = false;
    playing_ = false;
    duration_ = -1.0;
    anchorAt(0.0);
    if (!openDevice()) {
        // Silent: the track counts as playing when it exists.
        current_.reset();
        playing_ = FileUtils::getInstance()->isFileExist(file);
        if (!playing_) log("Audio: cannot read music %s", file.c_str());
        return;
    }
    std::shared_ptr<Track> track;
    if (sameTrack) {
        track = current_;
    } else if (preloaded_ && preloadedFile_ == file) {
        track = preloaded_;
    } else {
        track = loadTrack(file);
    }
    current_ = track;
    if (!track) return;
    // No music plays between the halt and the start, so the count read here
    // is where this track's frames begin.
    anchorAt(0.0);
    if (Mix_PlayMusic(track->music, loop ? -1 : 1) != 0) {
        log("Audio: cannot play music %s: %s", file.c_str(), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixVolume(musicVolume_));
    const double d = Mix_MusicDuration(track->music);
    duration_ = d > 0.0 ? d : -1.0;
    playing_ = true;
}

void SdlAudioBackend::stopMusic(bool release) {
    if (deviceOpen_) Mix_HaltMusic();
    playing_ = false;
    paused_ = false;
    anchorAt(0.0);
    if (release) {
        if (preloadedFile_ == file_) {
            preloaded_.reset();
            preloadedFile_.clear();
        }
        current_.reset();
        file_.clear();
        duration_ = -1.0;
    }
}

void SdlAudioBackend::pauseMusic() {
    if (!playing_ || paused_) return;
    anchorAt(positionNow());
    paused_ = true;
    if (deviceOpen_) Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    // Paused buffers hold no music, so the count read before the resume is
    // where the resumed frames begin.
    anchorAt(anchorPosition_);
    if (deviceOpen_) Mix_ResumeMusic();
}

void SdlAudioBackend::setMusicVolume(float volume) {
    musicVolume_ = volume;
    if (deviceOpen_) Mix_VolumeMusic(mixVolume(volume));
}

void SdlAudioBackend::setMusicPosition(double seconds) {
    // Only a started track (playing or paused) has a position to move.
    if (!playing_) return;
    if (!(seconds > 0.0)) seconds = 0.0;
    if (duration_ > 0.0) seconds = loop_ ? std::fmod(seconds, duration_) : std::min(seconds, duration_);
    if (deviceOpen_ && current_) {
        seekDecoder(seconds);
    } else {
        anchorAt(seconds);
    }
}

double SdlAudioBackend::elapsedSinceAnchor() const {
    return std::chrono::duration<double>(SteadyClock::now() - anchorTime_).count();
}

void SdlAudioBackend::anchorAt(double seconds) {
    anchorPosition_ = seconds;
    anchorTime_ = SteadyClock::now();
    if (deviceOpen_) anchorFrames_ = played().frames;
}

double SdlAudioBackend::positionNow() const {
    if (!playing_) return 0.0;
    if (paused_) return anchorPosition_;
    double p = anchorPosition_ + (deviceOpen_ ? heardSinceAnchor() : elapsedSinceAnchor());
    if (duration_ > 0.0) p = loop_ ? std::fmod(p, duration_) : std::min(p, duration_);
    return p;
}

MusicState SdlAudioBackend::getMusicState() const {
    MusicState s;
    s.file = file_;
    s.playing = playing_;
    s.paused = playing_ && paused_;
    s.position = positionNow();
    if (frameHeld_ && playing_ && !paused_ && anchorTime_ == frameAnchorTime_) {
        s.sinceFrame = std::max(0.0, s.position - framePosition_);
    }
    s.loop = loop_;
    return s;
}

// --- effects -----------------------------------------------------------------

Mix_Chunk* SdlAudioBackend::loadEffect(const std::string& file) {
    auto it = effects_.find(file);
    if (it != effects_.end()) return it->second;
    if (!openDevice()) return nullptr;
    Mix_Chunk* chunk = nullptr;
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance()->getContents(file, &bytes) || bytes.empty()) {
        log("Audio: cannot read effect %s", file.c_str());
    } else {
        // Decoded whole here, so the bytes may go afterwards.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) log("Audio: cannot decode effect %s: %s", file.c_str(), Mix_GetError());
    }
    effects_.emplace(file, chunk);
    return chunk;
}

void SdlAudioBackend::preloadEffect(const std::string& file) {
    loadEffect(file);
}

void SdlAudioBackend::applyEffectVolume(int channel) {
    Mix_Volume(channel, mixVolume(effectsVolume_ * channels_[static_cast<size_t>(channel)].gain));
}

unsigned SdlAudioBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch;  // SDL_mixer has no pitch control
    Mix_Chunk* chunk = loadEffect(file);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    while (channel < 0 && channelCount_ < kMaxChannels) {
        // Every channel is busy: widen the pool.
        channelCount_ = Mix_AllocateChannels(std::min(channelCount_ * 2, kMaxChannels));
        channels_.resize(static_cast<size_t>(channelCount_));
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) {
        if (channel >= 0) Mix_HaltChannel(channel);
        return 0;
    }
    const unsigned id = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    Channel& ch = channels_[static_cast<size_t>(channel)];
    ch.id = id;
    ch.gain = std::isnan(gain) ? 1.0f : std::max(0.0f, gain);
    applyEffectVolume(channel);
    const float p = std::isnan(pan) ? 0.0f : std::min(1.0f, std::max(-1.0f, pan));
    // Full volume on the side panned to, less on the other.
    const Uint8 left = static_cast<Uint8>(std::lround(255.0f * (p > 0.0f ? 1.0f - p : 1.0f)));
    const Uint8 right = static_cast<Uint8>(std::lround(255.0f * (p < 0.0f ? 1.0f + p : 1.0f)));
    Mix_SetPanning(channel, left, right);
    return id;
}

void SdlAudioBackend::stopEffect(unsigned id) {
    if (id == 0 || !deviceOpen_) return;
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].id != id) continue;
        if (Mix_Playing(static_cast<int>(i))) Mix_HaltChannel(static_cast<int>(i));
        channels_[i].id = 0;
    }
}

void SdlAudioBackend::stopAllEffects() {
    if (!deviceOpen_) return;
    Mix_HaltChannel(-1);
    for (Channel& ch : channels_) ch.id = 0;
}

void SdlAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    if (!deviceOpen_) return;
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].id != 0) applyEffectVolume(static_cast<int>(i));
    }
}

int SdlAudioBackend::getPlayingEffectCount() const {
    if (!deviceOpen_) return 0;
    int n = 0;
    for (size_t i = 0; i < channels_.size(); ++i) n += Mix_Playing(static_cast<int>(i)) ? 1 : 0;
    return n;
}

void SdlAudioBackend::update(double dt) {
    (void)dt;  // positions come from the device
    frameHeld_ = false;
    if (!deviceOpen_) return;
    // A single play that reached its end has stopped.
    if (playing_ && !paused_ && !loop_ && !Mix_PlayingMusic()) {
        playing_ = false;
        anchorAt(0.0);
    }
    if (playing_ && !paused_) {
        frameHeld_ = true;
        framePosition_ = positionNow();
        frameAnchorTime_ = anchorTime_;
    }
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].id != 0 && !Mix_Playing(static_cast<int>(i))) channels_[i].id = 0;
    }
}

}  // namespace engine
