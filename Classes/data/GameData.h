// The player's state for the whole process: the values kept in the settings
// store (gold, equipped gun and skin, settings, counters), the flags that
// carry a request from one scene to the next, the song, gun, skin and
// recommendation catalogs, the chart cache, the song download and preview
// state, and a few shared helpers (sound effects, menu music, background).
//
// Stored values are read once, when the instance is created; afterwards the
// members are the truth and every setter writes its key at once. Per-song
// and per-item records ("NewSongUnlock%d", "GunType%d", ...) are read and
// written in the store directly by their users. Getters of bounded values
// clamp the member before returning it (gold 0..999999, aid kits 0..9999,
// volumes 0..1, sensitivity -10..40, unlock progress 0..100).
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/data/BlockAttribute.h"
#include "Classes/data/GunModel.h"
#include "Classes/data/RecModel.h"
#include "Classes/data/SkinModel.h"
#include "Classes/data/SongModel.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

class GCCsvHelper;

namespace engine {
class Animation3D;
class Model3D;
class Node;
}  // namespace engine

class GameData : public engine::Ref {
public:
    // Catalog capacity: rows beyond it are ignored.
    static constexpr int kMaxCatalogCount = 200;
    // The song of the one-time gift and the last fallback of the featured song.
    static constexpr int kDefaultSongId = 88316;
    // Song-list scroll offset meaning "none saved".
    static constexpr float kNoSavedOffset = 99999.0f;
    static constexpr int kSongTypeCount = 4;

    // The instance, created on first use: constructed, published, and only
    // then initialised from the store (so initialisation may call
    // getInstance again).
    static GameData* getInstance();
    // Destroys the instance so that the next getInstance() starts afresh from
    // the store (tests only; the game keeps it for the process).
    static void destroyInstance();

    ~GameData() override;

    // The sound switch: gates playEffect and the music on return to the
    // foreground. Stored as "IsVoiceEnable".
    virtual bool getIsVoiceEnable() const { return isVoiceEnable_; }
    virtual void setIsVoiceEnable(bool enable);

    // --- currency and counters ------------------------------------------
    int getGoldNum();
    // Clamped to 0..999999; also sets the analytics property "diamond_total".
    void setGoldNum(int gold);
    int getAidkitNum();
    void setAidkitNum(int count);
    // Total stars over all songs; rebuilt at every song-list load, not stored.
    int getStarsNum();
    void setStarsNum(int stars) { starsNum_ = stars; }
    int getLikeSongsNum() const { return likeSongsNum_; }
    void setLikeSongsNum(int count);
    // The stored counters the game counts up go through these; each stops at
    // INT_MAX instead of wrapping (a stored value may be anything).
    void addLikeSongsNum();      // setLikeSongsNum(count + 1)
    void addUserStartGameNum();  // setUserStartGameNum(count + 1)
    void addCurGameNum();        // setCurGameNum(getCurGameNum() + 1)
    int getSongUnlockNum() const { return songUnlockNum_; }
    // Adds one unlocked song; also sets the analytics property "song_total".
    void setSongUnlockNum();
    int getUserStartGameNum() const { return userStartGameNum_; }
    // Also sets the analytics property "play_total".
    void setUserStartGameNum(int count);
    // Play-layer openings; 0 while the test group is 2.
    int getCurGameNum() const;
    void setCurGameNum(int count);  // writes only on change

    // --- progress flags ---------------------------------------------------
    bool getFirstGame() const { return firstGame_; }
    void setFirstGame(bool first);
    bool getShowGunLayer() const { return showGunLayer_; }
    void setShowGunLayer(bool show);
    int getRewardType() const { return rewardType_; }
    void setRewardType(int type);
    // The member keeps the value read at start-up; only the store changes.
    bool getNewUser() const { return newUser_; }
    void setNewUser(bool newUser);
    bool getIsNewUser() const { return isNewUser_; }
    // Acts only while the flag is still true.
    void setIsNewUser(bool isNewUser);
    bool getEvaluationState() const { return evaluationState_; }
    void setEvaluationState(bool state);  // writes only on change
    bool getIsRate() const { return isRate_; }
    void setIsRate(bool rated);
    int getLastSong() const { return lastSong_; }
    void setLastSong(int songId);

    // Test group: 0 none, 1 group A, 2 group B.
    int getChickenNum() const { return chickenNum_; }
    // True for a gun of the chicken variant while the test group is 2.
    bool getChickenGun(const GunModel* gun) const;

    // --- settings -----------------------------------------------------
    float getBgmVolume();
    // Clamped to 0..1, applied to the music, stored.
    void setBgmVolume(float volume);
    float getGunMusicVolume();
    // Clamped to 0..1 and stored; the play layer applies it.
    void setGunMusicVolume(float volume);
    int getSensitivityNum();
    void setSensitivityNum(int step);
    // The aim factor of a sensitivity step: 1.0 + (step + 10) x 0.05 in 1.0..3.5.
    float getMovePosSc(int step) const;
    // Latency offset in seconds, stored without limits.
    float getCheckTime() const { return checkTime_; }
    void setCheckTime(float seconds);
    float getGunUnlockProgress();
    void setGunUnlockProgress(float percent);

    // --- equipped gun and skin --------------------------------------------
    int getCurGun() const { return curGun_; }
    void setCurGun(int gunId);  // writes only on change
    int getCurSkin() const { return curSkin_; }
    // Loads the skin's patterns and scale when the catalog has it; stores the
    // ID when it changes.
    void setCurSkin(int skinId);
    // The skin's block picture for variant n ("rhymblast2/wf1_pic_1.png"
    // without a pattern).
    std::string getCurSkinImage(int n) const;
    // The skin's hit effect with n in both placeholders
    // ("rhymblast2/wf_kuai_1_1.plist" without a pattern).
    std::string getCurSkinTx(int n) const;
    float getCurSkinSc() const { return curSkinSc_; }
    void setCurSkinImage(const std::string& pattern) { curSkinImage_ = pattern; }
    void setCurSkinTx(const std::string& pattern) { curSkinTx_ = pattern; }
    void setCurSkinSc(float scale) { curSkinSc_ = scale; }

    // --- recommendation queue ---------------------------------------------
    int getCurRecCount() const { return curRecCount_; }
    void setCurRecCount(int count);
    const std::string& getCurRecStr() const { return curRecStr_; }
    // Stores the queue and resets the consumed count to 0.
    void setCurRecStr(const std::string& queue);

    // --- scene-to-scene state (memory only) ---------------------------------
    int getCurSong() const { return curSong_; }
    void setCurSong(int songId) { curSong_ = songId; }
    // Song-list tab 0..4; any other value reads as 0 (and is reset).
    int getSongType();
    void setSongType(int type) { songType_ = type; }
    // Saved song-list offsets per tab 0..3; kNoSavedOffset when none.
    float songListOffsetY[kSongTypeCount];
    bool getIsReplay() const { return isReplay_; }
    void setIsReplay(bool replay) { isReplay_ = replay; }
    bool getIsRecplay() const { return isRecplay_; }
    void setIsRecplay(bool recplay) { isRecplay_ = recplay; }
    bool getIsReplayStart() const { return isReplayStart_; }
    void setIsReplayStart(bool start) { isReplayStart_ = start; }
    bool getIsSetLanguageLabel() const { return isSetLanguageLabel_; }
    void setIsSetLanguageLabel(bool set) { isSetLanguageLabel_ = set; }
    const engine::Vec2& getStarsIconPos() const { return starsIconPos_; }
    void setStarsIconPos(const engine::Vec2& pos) { starsIconPos_ = pos; }
    // Turning of the play model: base angle and degrees per point.
    float getCur3DRotationY() const { return cur3DRotationY_; }
    float getCur3DRotationYSc() const { return cur3DRotationYSc_; }

    // --- gun 3D models ------------------------------------------------------
    // The showcase model of a gun (not added anywhere): its top model and
    // texture at its top scale, unturned; the default pistol without such a
    // gun. Null when the model file cannot be read.
    engine::Model3D* addCurGun3DTop(int gunId);
    // The play model of a gun, named "mCurGun3D", placed at the window centre
    // plus the gun's offset and turned to (-30, base, 0). Sets the turning
    // parameters and the recoil source (the start values without such a gun).
    // Null on a low-memory device or when the model file cannot be read.
    engine::Model3D* addCurGun3D(int gunId);
    // The recoil: the play model's default animation at twice its speed,
    // once. Nothing without a node, a source or an animation.
    void showAnimation3D(engine::Node* node);

    // The current language's name as the language manager spells it.
    std::string getCurCurrentCountry() const;
    // The app page name (computed again from the Java side while empty).
    std::string getCurPageName();
    // The characters of `info` without '.', A..Z lowered, at most 32.
    std::string getNewPageName(const std::string& info) const;

    // --- sound and menu music ---------------------------------------------
    // Plays an effect at pitch 1, pan 0, gain 1 while the sound switch is on.
    void playEffect(const char* file, bool loop = false);
    // The same whatever the switch (gun, hit and calibration sounds).
    void playGunEffect(const char* file, bool loop = false);
    // Plays "cv/<songId>.mp3" once as the menu music.
    void onShowSongMp3(int songId);
    // False when the name is "<id>.mp3" of a song whose music ships with the
    // app; true otherwise.
    bool isDownLoaDingSongString(const std::string& fileName) const;
    // The menu music of the last song opened for play (its preview, its
    // downloaded music, or its shipped music), then the stored music volume.
    void onPlayLastSong();
    // Adds the menu background "SongBg" at local z -1 (global z -1 when
    // `onTop`) unless the parent has one.
    void addBg(engine::Node* parent, bool onTop);
    // The pointing-arrow hint on a button: armature "jiantou" of
    // "game/jiantou.ExportJson", named "mBtnArmature", at perVec(0.85, 0.3,
    // button), playing "Animation1" looping at speed 1.5.
    void addJianTouAnimation(engine::Node* button);
    // Cell size of the song table: the size unchanged.
    engine::Size getRecordSize(engine::Ref* sender, const engine::Size& size) const;

    // --- song catalog -----------------------------------------------------
    // Loads the song list: the test group's list, the packaged list when
    // `onlyPackaged`, else the downloaded list of the check list's language
    // when present, falling back to the packaged one; then the player's own
    // songs of the writable directory's OwnSongTable.
    void addSongList(bool onlyPackaged);
    int getSongCount() const { return songCount_; }
    // The catalog in file order; entries at getSongCount() and beyond are null.
    const engine::RefPtr<SongModel>* getSongList() const { return songList_; }
    SongModel* getSongByID(int songId) const;
    SongModel* getSongByMp3rID(int mp3rId) const;
    // The song after the given one, wrapping to the first; null for an
    // unknown ID.
    SongModel* getNextSongByID(int songId) const;
    // The first unlocked song after the given one, else the first song;
    // null for an unknown ID.
    SongModel* getNextSongByIDFree(int songId) const;
    // IDs of the songs with that download flag, in catalog order.
    std::vector<int> getHaveSongs(int downloadFlag) const;
    // The featured song of the song list.
    int getCurTopSongs();
    // Where addSongList finds the check list's language folder (the update
    // checker's getLanguageString); none set reads as "".
    void setCheckListLanguageGetter(std::function<std::string()> getter) {
        checkListLanguage_ = std::move(getter);
    }

    // --- gun and skin catalogs ---------------------------------------------
    void addGunList();
    void addSkinList();
    int getGunCount() const { return gunCount_; }
    GunModel* getGunByIndex(int index) const;
    GunModel* getGunByID(int gunId) const;
    int getSkinCount() const { return skinCount_; }
    SkinModel* getSkinByIndex(int index) const;
    SkinModel* getSkinByID(int skinId) const;
    // For a coming-soon gun (type 2) shows the "coming_soon" popup
    // "mTextDialog" on the running scene (unless one is there) and returns
    // true; false for any other gun.
    bool IsAddGunComingSoon(int gunId);
    // Makes the gun owned (type 0) and stores "GunType%d" true; false when no
    // gun has that ID.
    bool unlockGun(int gunId);
    // Makes the skin owned and stores "SkinType%d" true; false without it.
    bool unlockSkin(int skinId);
    // A locked gun (neither owned nor coming soon, not of the chicken
    // variant) with a star requirement becomes owned once the player's stars
    // reach it; true when it did.
    bool unlockGunByStars(int gunId);
    // The same for a locked skin with a star requirement.
    bool unlockSkinByStars(int skinId);
    // One level up for an owned upgradable gun below its maximum, stored in
    // "GunLevel%d"; false when nothing changed.
    bool levelUpGun(int gunId);

    // --- recommendation table ------------------------------------------------
    void addRecList(bool unused);
    int getRecCount() const { return recCount_; }
    // The row of that language, else the first row; null when the table is
    // empty.
    RecModel* getRecListByName(const std::string& name) const;

    // --- charts -----------------------------------------------------------
    // The chart's records (a copy of the cached list), loading the chart when
    // nothing is cached (at most two attempts). Logs the record count.
    std::vector<BlockAttribute*> getBlockAttributeMap(const std::string& name);
    // Reads the chart (downloaded "song/<name>.csv" first, else the packaged
    // "data/<name>.csv") and caches the result, also when it is empty.
    std::vector<BlockAttribute*> loadSong(const std::string& name);
    // Replaces the cache entry. Records of a replaced list stay alive, since
    // lists handed out earlier may still point at them.
    void setBlockAttributeMap(const std::string& name, const std::vector<BlockAttribute*>& list);
    // Frees every cached record; only when no list handed out is still in use
    // (benchmarks and tests).
    void clearBlockAttributeMaps();

    // --- downloads and previews -------------------------------------------
    // True for a song of the download list whose music is missing, or whose
    // files are version 0 and whose chart is missing.
    bool IsNeedDownLoad(int songId) const;
    // Whether "mp3/<fileName>" exists below the writable directory; preloads
    // it as music when `preload`.
    bool isHaveFileData(const std::string& fileName, bool preload) const;
    bool getSongIdIsDownLoadingList(int songId) const;
    // Preview download states: 22 downloading, 11 downloaded, -1 failed or
    // none.
    static constexpr int kPreviewDownloading = 22;
    static constexpr int kPreviewDownloaded = 11;
    static constexpr int kPreviewFailed = -1;
    int getShiTingId(int previewId) const;
    void setShiTingId(int previewId, int state);
    int getCurShiTingId() const { return curShiTingId_; }
    // Records the playing preview and, for a preview whose file is present,
    // plays it looping at the music volume. -1 records that none plays.
    void setCurShiTingId(int previewId);
    int getShowDownLoadSongId() const { return showDownLoadSongId_; }
    void setShowDownLoadSongId(int previewId) { showDownLoadSongId_ = previewId; }
    // A download ended well: every preview downloading (22) whose file
    // ("%dr.mp3") is the last component of `path` becomes downloaded (11).
    void updateDownLoadSongForMap(const std::string& path);
    // A download's progress in percent, -1 when it failed: for every preview
    // downloading whose file is the last component of `path`, posts
    // "onShiTingProgress" with (preview id, percent); -1 also marks it
    // failed (-1), so that the next tap starts a new download.
    void updateDownLoadSongForProgress(const std::string& path, float percent);

    // --- adverts ------------------------------------------------------------
    // The rewarded-video result that screens poll: pending, reward earned, no
    // reward.
    static constexpr int kVideoPending = -1;
    static constexpr int kVideoRewarded = 3;
    static constexpr int kVideoNoReward = 4;
    // The touch blocker of a pending video request on the running scene.
    static constexpr const char* kVideoMcName = "mVideoMcSp";
    static constexpr int kVideoMcZOrder = 9999;
    static constexpr float kVideoMcSeconds = 10.0f;
    // Takes the one video request: false (and nothing done) while another is
    // pending; otherwise adds the invisible blocker "mVideoMcSp", which frees
    // the request again and removes itself after 10 seconds.
    bool addVideoMc();
    // Frees the request: result back to pending, blocker removed.
    void removeVideoMc();
    // Result pending, then the rewarded-video flow with the advert name and
    // the analytics type and placement.
    void showVideo(const std::string& name, const std::string& type, const std::string& placement);
    int getVideoCallbackNum() const { return videoCallbackNum_; }
    // One poll of a screen's rewarded-video request: kVideoRewarded or
    // kVideoNoReward once the result has come, and then the request is freed
    // (removeVideoMc); kVideoPending otherwise.
    int takeVideoResult();
    void setVideoCallbackNum(int result) { videoCallbackNum_ = result; }
    bool getIsVideoMcAllowed() const { return isVideoMcAllowed_; }
    // Shows an interstitial when the pacing grants one (tab switches with
    // `isTab`, else the end of a run; a new player's first run-end advert
    // follows its own count), then runs `callback` when it closes; otherwise
    // asks for one to be ready next time and runs `callback` at once.
    void showInterstitialAd(std::function<void()> callback, bool isTab, const std::string& placement);
    // Showing asks for a banner first.
    void setBannterAdsVisible(bool visible);
    // True until a new player's first run-end interstitial was granted (set
    // at every start).
    bool getIsNewUserFirstFullAds() const { return isNewUserFirstFullAds_; }

protected:
    GameData();

private:
    // The start-up reading of the store, run once by getInstance.
    void initKey();
    void clearSongList();
    void clearGunList();
    void clearSkinList();
    void clearRecList();
    void parseSongList(const GCCsvHelper& csv);
    bool isTopSongCandidate(int songId) const;
    std::string writableFile(const std::string& relative) const;

    // Persistent values.
    int goldNum_ = 0;
    int aidkitNum_ = 0;
    int starsNum_ = 0;
    bool isVoiceEnable_ = true;
    bool firstGame_ = true;
    bool showGunLayer_ = true;
    int rewardType_ = 0;
    int chickenNum_ = 0;
    int curGun_ = 13;
    int curSkin_ = 1;
    std::string curSkinImage_;
    std::string curSkinTx_;
    float curSkinSc_ = 1.0f;
    int sensitivityNum_ = -4;
    float checkTime_ = 0.12f;
    float gunUnlockProgress_ = 0.0f;
    bool evaluationState_ = true;
    bool isRate_ = false;
    float bgmVolume_ = 0.8f;
    float gunMusicVolume_ = 0.6f;
    bool newUser_ = true;
    bool isNewUser_ = true;
    int likeSongsNum_ = 0;
    int songUnlockNum_ = 0;
    int userStartGameNum_ = 0;
    int curGameNum_ = 0;
    int lastSong_ = 0;
    int curRecCount_ = 0;
    std::string curRecStr_;

    // Memory-only state.
    int curSong_ = kDefaultSongId;
    int songType_ = 0;
    bool isReplay_ = false;
    bool isRecplay_ = false;
    bool isReplayStart_ = false;
    bool isSetLanguageLabel_ = false;
    engine::Vec2 starsIconPos_;
    std::string curPageName_;
    float cur3DRotationY_ = -145.0f;
    float cur3DRotationYSc_ = 0.11f;
    std::string animation3DSource_;  // file of the current play model
    // The recoil animation read from that file (null when it has none).
    engine::RefPtr<engine::Animation3D> animation3D_;
    std::string animation3DReadFrom_;
    int startWeekday_ = 0;
    int lastTopSong_ = 0;
    bool firstTopSongs_ = true;
    std::function<std::string()> checkListLanguage_;

    // Catalogs (file order).
    engine::RefPtr<SongModel> songList_[kMaxCatalogCount];
    int songCount_ = 0;
    std::vector<int> haveSongs_;      // download flag 0: music ships with the app
    std::vector<int> downloadSongs_;  // download flag 1: the download list
    engine::RefPtr<GunModel> gunList_[kMaxCatalogCount];
    int gunCount_ = 0;
    engine::RefPtr<SkinModel> skinList_[kMaxCatalogCount];
    int skinCount_ = 0;
    engine::RefPtr<RecModel> recList_[kMaxCatalogCount];
    int recCount_ = 0;

    // Chart cache, and the records of replaced entries.
    std::unordered_map<std::string, std::vector<engine::RefPtr<BlockAttribute>>> blockAttributeMap_;
    std::vector<engine::RefPtr<BlockAttribute>> retiredBlockAttributes_;

    // Previews.
    std::map<int, int> shiTingStates_;
    int curShiTingId_ = -1;
    int showDownLoadSongId_ = -1;

    // Adverts (memory only).
    int videoCallbackNum_ = kVideoPending;
    bool isVideoMcAllowed_ = true;
    bool isNewUserFirstFullAds_ = true;
};
