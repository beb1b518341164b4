// The play layer: one song from the ready page to the hand-over to the
// game-over screen.
//
// Entering the stage builds the ready page (song banner, buttons, guide,
// crosshair, 3D gun, displays, hearts) and starts the music silently. The
// first tap starts the song clock; from then on updateBlocks runs every
// frame: it advances the clock, spawns the chart rows due within 5 s, moves
// the blocks down so each reaches the judgement line at its note time, and
// judges the blocks at the line against the crosshair (the gun fires by
// itself). Dragging sideways slides the crosshair along the line. The song
// ends 1 s after the last block is done, or when the player quits; losing the
// last heart stops play and offers a revive. At the end the layer hides
// itself and calls the over-game callback once.
//
// Named children the other screens and the host's autoplay bot rely on:
// "mCrosshair" (the aim, on the judgement line), "mMoveBgNode" (parent of the
// blocks, which are BlockSprite nodes), "mGuideBg" (the ready page's guide;
// a tap anywhere on the layer starts the song), "mBackBtn", "mBtnNode" with
// "mGunBtn", "mSkinBtn", "mSetBtn", "mSelected", "songNameDi",
// "scoredLable", "scoredProgressBar", "mStarSp1".."mStarSp3", "Life0".."Life4",
// "mGun3D", "mBg"; the pause panel "mBgLayer" goes on the running scene.
//
// The rules it applies (grades, scores, stars, hearts, flight) are the pure
// functions of PlayRules.
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Classes/game/PlayRules.h"
#include "Classes/game/SongClock.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

class BlockAttribute;
class BlockSprite;
class SongModel;

namespace engine {
class Event;
class ParticleSystem;
class Scene;
class Touch;
}  // namespace engine

class HomeLayer : public engine::Layer {
public:
    using OverGameCallback = std::function<void(engine::Ref*)>;

    static HomeLayer* create();
    bool init() override;

    // Called once, with no object, when the layer hands over to the
    // game-over screen.
    void setOverGameCallback(const OverGameCallback& callback) { overGameCallback_ = callback; }

    // Builds the ready page the first time the layer enters the stage.
    void onEnter() override;
    // Stops the background music and releases it.
    void onExit() override;

    // --- ready page and lifecycle --------------------------------------------
    void initView();
    void onInitNumber();
    void addGuide();
    // 0: the next picture of the song's background cycle (also when the ready
    // page is built); 1: the dark screen; any other value: the current
    // picture again.
    void addBg(int kind);
    void addGunLayer(float dt);
    void addSkinLayer(float dt);
    // Closes the gun and skin panels and rebuilds the crosshair when the
    // equipped gun is not the one shown.
    void DetermineDialog();
    // A tap: starts the song on the ready page, resumes it when paused.
    void onStartGame(engine::Ref* sender);
    // Pauses without a panel (the app went to the background, or the hearts
    // ran out).
    void onStopGame(engine::Ref* sender);
    // The back button: pause with the pause panel.
    void onZtCallback(engine::Ref* sender);
    // The pause panel's continue: the panel closes, the next tap resumes.
    void onJixuCallback(engine::Ref* sender);
    // The pause panel's quit.
    void onBackCallback(engine::Ref* sender);
    // The end: stops play and shows the end-of-run interstitial, whose close
    // calls GameCallBack.
    void onGameOver(float dt);
    // The hand-over: hides the layer and calls the over-game callback once.
    void GameCallBack();
    void addGameReliveDialog(float dt);
    // The revive: one heart; blocks past the line are cleared, the others
    // line up under the crosshair; the next tap resumes.
    void onReliveConfirmed(engine::Ref* sender);
    void onReliveCanceled(engine::Ref* sender);

    // --- blocks ---------------------------------------------------------------
    void addNextBlock();
    void updateBlocks(float dt);
    // Makes a judged block transparent; it falls on for 2 s and leaves.
    void onBlocksRemoveFromParent(BlockSprite* block);
    void onPlaySongMusic();
    // Starts or resumes the music, seeks it to the song clock and has the
    // clock follow it from there.
    void showSong(bool resume);

    // --- aiming and judgement ----------------------------------------------------
    void addCrosshair(bool withEffect);
    void showCrosshairArmature(engine::Node* crosshair, bool play);
    // The crosshair armature's endless drift within 10 points of its rest.
    void setTurn(engine::Node* node);
    // Whether the aw x ah box centred on a and the bw x bh box centred on b
    // overlap, edges included; false when either node is missing.
    bool isCollsion(engine::Node* a, float aw, float ah, engine::Node* b, float bw, float bh) const;
    void onHit(BlockSprite* block, engine::Node* crosshair, int index);
    // `y` is the block's y before this frame's move.
    void onNoHit(BlockSprite* block, engine::Node* crosshair, int index, float y);
    void onGunArmature();
    void onGunAction();
    // The drag: the crosshair follows the finger along the line.
    void onTouchMovedHandler(engine::Touch* touch);

    // --- displays --------------------------------------------------------------
    void addScoredLable();
    void addNewScoredLable();
    void addBlockArmature(const std::string& file, const std::string& armature, const std::string& name);
    // Shows the judgement word of a PlayRules::Grade.
    void onBlockArmature(int grade);
    void onCoutShow();
    void addLife(int count);
    void setLife(int delta);
    void updateGodMode(float dt);
    void addRedLayer();
    void addGreenLayer();
    void showAniLine(engine::Node* node, const std::string& picture, const engine::Vec2& offset);
    void onBgAction();
    void showParticleSystemQuad(bool show);

    // --- results, in the order the game-over screen takes them ---------------------
    int getProcessedCount() const { return processedCount_; }
    int getChartLength() const { return chartLength_; }
    int getStars() const { return stars_; }
    int getDiamonds() const { return diamonds_; }
    int getScore() const { return tally_.score; }
    int getPerfectPlusCount() const { return tally_.perfectPlus; }
    int getPerfectCount() const { return tally_.perfect; }
    int getGreatCount() const { return tally_.great; }
    // The eight numbers above, in that order.
    std::array<int, 8> getResults() const;

    // --- other state, for the screens above and for tests -----------------------
    int getCombo() const { return tally_.combo; }
    int getLives() const { return lives_; }
    bool getGodMode() const { return godMode_; }
    bool getComboGlow() const { return comboGlow_; }
    int getShakeStrength() const { return shakeStrength_; }
    float getAimFactor() const { return aimFactor_; }
    int getShownGunId() const { return shownGunId_; }
    const std::string& getGunSoundFolder() const { return gunSoundFolder_; }
    const engine::Vec2& getCrosshairRestPosition() const { return crosshairRestPos_; }
    bool getFirstGame() const { return firstGame_; }
    bool getFreeRevive() const { return freeRevive_; }
    bool getIsReplay() const { return isReplay_; }
    bool getIsRec() const { return isRec_; }
    int getSongId() const { return songId_; }
    int getMp3Id() const { return mp3Id_; }
    const std::string& getRewardType() const { return rewardType_; }
    int getBgGroup() const { return bgGroup_; }
    int getBgCount() const { return bgCount_; }
    int getBgIndex() const { return bgIndex_; }
    bool getIsSpecialGunSong() const { return specialGunSong_; }
    bool getOverGameDone() const { return overGameDone_; }

    // The song's chart (file order), the next row to spawn and the blocks on
    // screen in spawn order (held by the scene graph).
    std::vector<BlockAttribute*> blockAttributes;
    int nextBlockIndex = 0;
    std::vector<BlockSprite*> liveBlocks;
    // The song clock in seconds, kept in double precision: one single-precision
    // addition per frame would drift by tens of milliseconds over a song.
    double mCurTime = PlayRules::kStartTime;
    float songBpm = 125.0f;
    // The y of the judgement line (the crosshair's y).
    float hitLineY = 0.0f;
    bool isGameEnded = false;
    bool isMusicStarted = false;
    bool isReadyPage = true;
    // True while updateBlocks is not scheduled (also on the ready page).
    bool isPaused = true;

    ~HomeLayer() override;

protected:
    friend class engine::Factory;
    HomeLayer();

private:
    // The parts of the ready page, in the order initView builds them.
    void addBackdrop();
    void readRunFlags();
    void addBackButton();
    void addTouchListener();
    // Reads the current song (defaults without one) and adds its banner;
    // returns its HP.
    int readSong();
    void addSongBanner(const SongModel& song);
    void addGunStand();
    void addReadyButtons();
    void openSensitivityDialog();
    void addStarField();
    void addJudgementDisplays();
    void scheduleGunPanel();

    // The pause panel "mBgLayer" on the running scene.
    void addPausePanel(engine::Scene* scene);

    bool onTouchBeganHandler(engine::Touch* touch);
    // Adds a block to "mMoveBgNode" (else to the layer at z 9).
    void addBlockToScene(BlockSprite* block, int zOrder);
    // The glow, stretch piece and segments of a long block's head.
    void addLongBlockTail(BlockSprite* head, const PlayRules::BlockShape& shape, int zOrder);
    // Erases liveBlocks[index] when it still holds `block`.
    void eraseLiveBlock(BlockSprite* block, int index);
    // A judged block leaves: counted as processed when `counts`, erased from
    // liveBlocks, faded away.
    void retireBlock(BlockSprite* block, int index, bool counts);
    // The progress bar and its stars, above the revive dialog or back.
    void setProgressZOrder(int zOrder);
    // Refreshes the progress for one more processed row.
    void countProcessed();
    // A particle effect of `file` started on `parent`. Effects are kept and
    // started again once finished there (hit bursts) or once their parent has
    // gone (the glow of a long block), so a hit does not read the file.
    engine::ParticleSystem* startBurst(const std::string& file, engine::Node* parent, int zOrder);
    // Opens the empty picker panel `panelName`: closes the other panel, marks
    // the ready-page button `buttonName` as selected and hides the guide. Null
    // when that panel is open already.
    engine::Node* openPickerPanel(const char* panelName, const char* buttonName);
    // The picker panel's close button, which appears 0.1 s after the panel.
    void addPanelCloseButton(engine::Node* panel);
    // The gun or skin panel's close button.
    void closePanel(engine::Ref* sender);

    bool viewBuilt_ = false;
    std::vector<engine::RefPtr<engine::ParticleSystem>> bursts_;
    OverGameCallback overGameCallback_;
    bool overGameDone_ = false;

    bool firstGame_ = false;
    bool freeRevive_ = false;
    bool isReplay_ = false;
    bool isRec_ = false;
    int songId_ = 20000;
    int mp3Id_ = 0;
    int chartId_ = 0;
    // Draws mCurTime toward the music's position while it plays.
    SongClock songClock_;
    std::string songName_;
    std::string rewardType_ = "diamond";
    int bgGroup_ = 2;
    int bgCount_ = 2;
    int bgIndex_ = 1;
    bool specialGunSong_ = false;

    float aimFactor_ = 1.0f;
    std::string gunSoundFolder_;
    int shownGunId_ = -1;
    engine::Vec2 crosshairRestPos_;

    PlayRules::Tally tally_;
    int shakeStrength_ = 0;
    bool comboGlow_ = false;
    int processedCount_ = 0;
    int chartLength_ = 0;
    int stars_ = 0;
    int diamonds_ = 0;
    float progressSpan_ = PlayRules::kProgressSpan;
    int lives_ = 3;
    bool godMode_ = false;
};
