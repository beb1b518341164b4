// The game-over screen, laid over the hidden play layer when a song ends.
// It shows the result (stars, score, judgement counts), records the song's
// new bests, pays the star reward as gold, advances the progress towards the
// next gun (or offers 120 gold for a rewarded video when no gun is left to
// earn), embeds the song list in its game-over mode, and offers next song,
// replay, like and home.
//
// Use (the home scene): create(), setResultData(...) with the play layer's
// eight numbers, setContinueCallback (play the current song) and
// setHomeSceneCallback (back to the song tab), add it, initView().
//
// The song name, "mSongName", stands on the running scene while the screen
// is up. Children by name, all below the touch-swallowing root "overPrompt":
// "SongBg", "mGameOverSongScoreLabel", "mDiamondDi" with "mDiamondLabel",
// "adReceiveSp" with "mGoldLabel", "mGunNode" (with "mClippRewardNode" >
// "mGunNodeBar" and "mGunNodeRatioDi" > "mGunNodeRatio"), "mSongLayer", and
// on the button bar "mNextSongBtn", "mContinueBtn", "mHomeBtn", "mLikeBtn".
//
// Leaving the stage hides the banner advert and stops every timer and poll.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

class GetGunDialog;
class SongModel;

namespace engine {
class Sprite;
}

class GameOver : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    // The result record, in the order the play layer hands it over.
    enum ResultIndex {
        kResultProcessed = 0,  // chart rows hit, missed or passed
        kResultNoteCount,      // chart length
        kResultStars,          // 0..3
        kResultDiamonds,       // picked up during play (always 0)
        kResultScore,
        kResultPerfectPlus,
        kResultPerfect,
        kResultGood,
        kResultCount
    };

    static constexpr int kGiftSongId = 88316;
    static constexpr int kFallbackNextSongId = 88901;
    static constexpr int kVideoRewardGold = 120;
    static constexpr float kStarStep = 0.31f;
    static constexpr float kPollSeconds = 0.5f;
    // The song name stands on the running scene, over the top bar (200) and
    // under the dialogs (1000 and more).
    static constexpr const char* kSongNameName = "mSongName";
    static constexpr int kSongNameZOrder = 201;

    static GameOver* create();
    bool init() override;

    void setResultData(int processed, int noteCount, int stars, int diamonds, int score, int perfectPlus,
                       int perfect, int good);
    // The same record as one array in that order.
    void setResultData(const std::array<int, kResultCount>& values);
    void setResultData(ResultIndex index, int value);
    int getResultData(ResultIndex index) const;
    // For the host: the current song and the result record by name.
    Record inspectRecord() const override;

    // Builds the screen and applies the result; call once, after the record
    // is set.
    void initView();

    void setContinueCallback(const Callback& callback) { continueCallback_ = callback; }
    void setHomeSceneCallback(const Callback& callback) { homeCallback_ = callback; }

    // Closes the screen and runs the continue callback (at most once for
    // either callback).
    void onContinueCallback(engine::Ref* sender);
    // "click_overpage_back", then as onContinueCallback with the home
    // callback.
    void onHomeCallback(engine::Ref* sender);
    // Opens a song: it becomes current and the screen continues, through the
    // download screen when its files are missing. Null only plays the sound.
    void onSongBtn(SongModel* song);

    // Pop-in: scale 0, after `delay` to scale + 0.2 (0.2 s), scale - 0.1
    // (0.1 s), scale (0.1 s).
    void onSpAc(engine::Node* node, float delay, float scale);
    // Opacity 0, after `delay` fade in over 0.2 s.
    void onSpAcFade(engine::Node* node, float delay);

    // The four layers of the screen; each takes the running animation delay
    // and returns the next one.
    float addGameOverSong(float delay);
    float addGunNodeRatio(float delay);
    float addSongList(float delay);
    void addGameOverBtn(float delay);

    // What the gun progress part decided (0 / 0 before initView).
    int getGunTarget() const { return gunTarget_; }
    int getOldProgress() const { return oldProgress_; }
    int getNewProgress() const { return newProgress_; }
    // The gold paid for the stars (and picked-up diamonds).
    int getGoldReward() const { return goldReward_; }
    // The song the next and replay buttons opened last.
    int getSongToOpen() const { return songToOpen_; }
    float getMusicFade() const { return musicFade_; }

    void onExit() override;
    ~GameOver() override;

protected:
    friend class engine::Factory;
    GameOver() = default;

private:
    engine::Node* root() const;
    void trackSongEvent(const std::string& event) const;
    void startMusicFade();
    void onMusicFadeTick();
    void addSongName(const engine::Vec2& at, float maxWidth, float delay);
    void removeSongName();
    void showStarEffect(engine::Node* slot, int index, bool isNewStar);
    void launchFlyingStar(engine::Node* slot);
    void addRatioCount(float delay);
    engine::Node* addVideoButton(engine::Node* parent, const engine::Vec2& position);
    void onVideoButton();
    void updateVideoCallback();
    void onNextSongVideo();
    void updateNextSongVideoCallback();
    void prepareGetGunDialog(int id, int kind, float showDelay);
    void showGetGunDialog();
    void onGunDialogFinished(engine::Ref* dialog, bool gift);
    void onGunDialogQuit();
    void onLike(engine::Ref* sender);
    void openSong(int songId);
    void close(const Callback& callback, engine::Ref* sender);

    int resultData_[kResultCount] = {};
    std::string songName_;
    bool isLike_ = false;
    bool isReplayStart_ = false;
    int starSoundCount_ = 1;
    // New stars already added to the total that have not landed on the top
    // bar yet.
    int starsInFlight_ = 0;
    engine::RefPtr<engine::Node> songNameLabel_;
    float musicFade_ = 0.0f;
    int musicFadeTicks_ = 0;
    int gunTarget_ = 0;
    int oldProgress_ = 0;
    int newProgress_ = 0;
    int progressGain_ = 0;
    int progressTicks_ = 0;
    int progressTickCount_ = 0;
    int giftGun_ = 0;
    int giftSong_ = kGiftSongId;
    int songToOpen_ = kGiftSongId;
    int goldReward_ = 0;
    int nextSongId_ = 0;
    Callback continueCallback_;
    Callback homeCallback_;
    bool viewBuilt_ = false;
    bool closed_ = false;
    // The new-gun dialog prepared hidden on the running scene.
    engine::RefPtr<GetGunDialog> gunDialog_;
};

// A shine that sweeps across a button: a clipping node (alpha threshold
// 0.05) with the stencil picture centred on `node`, holding the slash
// sprite, which starts transparent at (0, half the node's height), scaled to
// the node's height with `fitHeight`. Its action: wait `startDelay`, move to
// the start in `fadeTime`, fade in over `fadeTime`, move to (node width +
// slash width, half height) in `moveTime`, fade out over `fadeTime`, wait
// `pause`; the whole round again and again with `repeat`. Returns the slash
// sprite (null when a picture is missing).
engine::Sprite* createSlashOnNode(engine::Node* node, const std::string& stencilImage,
                                  const std::string& slashImage, float moveTime, float fadeTime, bool repeat,
                                  float pause, float startDelay, bool fitHeight);
