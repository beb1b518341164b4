// STAND-IN for the song list screen. It keeps the real screen's interface
// (create, initView(homeMode, listHeight), setStartGameCallback,
// ontSetAllBtnLabel, onUnlockClick) and its start path, but shows no cards:
// a "Start" button (a node named "Start" whose tag is the song id) handed
// to onUnlockClick starts that song through the real calls: the download
// screen when GameData::IsNeedDownLoad, else GameData::setCurSong and the
// start-game callback. The real screen replaces these files.
#pragma once

#include <functional>

#include "engine/scene/Layer.h"

class SongLayer : public engine::Layer {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static constexpr float kTapLockSeconds = 0.2f;

    static SongLayer* create();
    bool init() override;

    // Home mode (the song tab) or game-over mode with the list's height.
    void initView(bool homeMode, int listHeight);
    bool isHomeMode() const { return homeMode_; }
    float getListHeight() const { return listHeight_; }

    // Run when the chosen song may start; the current song is set first.
    void setStartGameCallback(const Callback& callback) { startGameCallback_ = callback; }

    // Realigns the buttons' labels; nothing to realign without cards.
    void ontSetAllBtnLabel() {}
    // A card button; only "Start" is handled by this stand-in. Taps within
    // 0.2 s of an accepted one are ignored.
    void onUnlockClick(engine::Node* button);
    // Starts the chosen song (through the download screen when needed).
    void onStartGameLayer();

    void onExit() override;
    ~SongLayer() override;

protected:
    SongLayer() = default;

private:
    bool homeMode_ = false;
    bool viewBuilt_ = false;
    float listHeight_ = 0.0f;
    bool tapLock_ = false;
    int chosenSongId_ = 0;
    int chosenSongMp3Id_ = 0;
    // Game-over mode: the first card's song (none without cards).
    int highlightedSongId_ = 0;
    Callback startGameCallback_;
};
