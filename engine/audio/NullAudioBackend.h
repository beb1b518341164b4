// The headless backend: plays nothing, keeps the whole state. The music
// position advances with update(dt) while a track plays and is not paused;
// without a decoder it knows no track length, so a track never ends by
// itself.
#pragma once

#include <set>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float) override {}
    void setMusicPosition(double seconds) override;
    MusicState getMusicState() const override { return music_; }

    void preloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override { loopingEffects_.erase(id); }
    void stopAllEffects() override { loopingEffects_.clear(); }
    void setEffectsVolume(float) override {}

    void update(double dt) override;

    // Looping effects still playing (one-shot effects end at once).
    size_t loopingEffectCount() const { return loopingEffects_.size(); }

private:
    MusicState music_;
    unsigned nextEffectId_ = 1;
    std::set<unsigned> loopingEffects_;
};

}  // namespace engine
