/*
 * Keeps the player's saved state and the game's catalogs behind one shared instance that is
 * created on first use. Start-up reads the settings store, settles the test group, loads the gun,
 * skin and recommendation tables, and then checks the current gun and skin against the loaded
 * rows; songs are loaded by a separate call. Progress on an item is stored under a key built from
 * its id and merged into the table row at load. Catalogs are counted arrays searched front to
 * back, so lookups return borrowed pointers. Charts are cached by name, and previews, menu music
 * and adverts run on small state fields of the same object.
 */
#include "Classes/data/GameData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <string>

#include "Classes/data/ChartReader.h"
#include "Classes/data/FieldNumber.h"
#include "Classes/data/GCCsvHelper.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/TextDialog.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/import/OwnSongTable.h"
#include "Classes/net/AdData.h"
#include "Classes/net/DownLoadSongForProgress.h"
#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "Classes/platform/FullAdsHandler.h"
#include "Classes/platform/FunctionLibrary.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "Classes/platform/VideoAdsHandler.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Animate3D.h"
#include "engine/scene/Animation3D.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/Model3D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"

namespace {

// Also the highest price a song row may carry: the balance is clamped to this value, so a dearer
// song could not be paid for.
constexpr int kMaxGold = 999999;
constexpr int kMaxAidkits = 9999;
// The range matches getMovePosSc: -10 gives a factor of 1.0 and 40 gives 1 + 50 * 0.05 = 3.5,
// which are that method's own limits.
constexpr int kMinSensitivity = -10;
constexpr int kMaxSensitivity = 40;
constexpr int kDefaultGun = 13;
constexpr int kChickenDefaultGun = 16;
// Counts the characters kept, so dots that getNewPageName drops do not use up the length.
constexpr int kPageNameLength = 32;
// Upper bound on random attempts in one step of getCurTopSongs. The draws may all miss although a
// candidate exists; the next step then takes over.
constexpr int kTopSongDraws = 20;
constexpr float kEffectsVolume = 0.5f;

engine::SettingsStore* store() {
    return engine::SettingsStore::getInstance();
}

// Stops at INT_MAX because adding one to it would be signed overflow, which is undefined. Counters
// read from the store can hold any value.
int saturatingIncrement(int count) {
    return count < INT_MAX ? count + 1 : INT_MAX;
}

// Needs lo <= hi. A NaN fails both comparisons and comes back unchanged, which is why stored
// floats go through clampUnit instead.
template <class T>
T clampValue(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// NaN reads as the lower bound, so a corrupt stored float never escapes.
float clampUnit(float v, float lo, float hi) {
    if (std::isnan(v)) return lo;
    return clampValue(v, lo, hi);
}

// The format takes one integer: key("GunType%d", 13) gives "GunType13". Many of these texts name
// saved progress, so changing a format, or an item's id in a table, cuts players off from what
// they have stored.
std::string key(const char* format, int id) {
    return ozk_formatText(format, id);
}

// Why a song row cannot be listed (its id text given), or null when it can:
// no id, or a price or star requirement that no player could ever pay.
const char* refusedSongRow(const SongModel& song, const char* idText) {
    // The text is tested as well as the number because readColumns skips empty cells: the model
    // would then still hold its initial id rather than one from the table.
    if (idText[0] == '\0' || song.getSongId() <= 0) return "no song id";
    if (song.getSongVal() < 0 || song.getSongVal() > kMaxGold) return "a price out of range";
    // Three stars for each song of a full catalog is the highest total parseSongList can add up.
    if (song.getSongNeedStar() < 0 || song.getSongNeedStar() > 3 * GameData::kMaxCatalogCount)
        return "a star requirement out of range";
    return nullptr;
}

// Stores a per-item flag as true, skipping the write when it already is.
void storeTrue(const std::string& k) {
    if (!store()->getBoolForKey(k, false)) store()->setBoolForKey(k, true);
}

// Column readers of the catalog tables, by column index. Columns whose value
// depends on the store (null here) are read by the loaders themselves.
template <class Model>
using ColumnReader = void (*)(Model*, const char*);

// The position in the array is the column number, so a null entry has to stay as a placeholder;
// removing it would shift the later readers by one. Flags differ in sense: columns 14 and 19 are
// true for 0, column 28 is true for 1.
const ColumnReader<SongModel> kSongColumns[] = {
    [](SongModel* m, const char* t) { m->setSongNum(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongId(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongName(t); },
    [](SongModel* m, const char* t) { m->setSongMp3Id(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongMp3rId(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongCsvId(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongVal(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongTiles(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongBpm(fieldToTruncatedInt(t)); },
    [](SongModel* m, const char* t) { m->setSongIcon(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongAuthor(t); },
    [](SongModel* m, const char* t) { m->setSongManufacturer(t); },
    [](SongModel* m, const char* t) { m->setSongIsDownload(fieldToInt(t)); },
    nullptr,  // 13 SongIsGet
    [](SongModel* m, const char* t) { m->setSongIsHot(fieldToInt(t) == 0); },
    [](SongModel* m, const char* t) { m->setSongStar1(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongStar2(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongStar3(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongType(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongIsNew(fieldToInt(t) == 0); },
    [](SongModel* m, const char* t) { m->setSongHp(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongDifficulty(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongBgNum(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongRewardType(t); },
    [](SongModel* m, const char* t) { m->setSongBgCount(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongUpdate(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongRecStr(t); },
    [](SongModel* m, const char* t) { m->setSongNeedStar(fieldToInt(t)); },
    [](SongModel* m, const char* t) { m->setSongIsChicken(fieldToInt(t) == 1); },
};

// As with songs, position is column number. Columns 5 and 9 are true for 0, column 28 for 1.
// Columns 3 and 11 need the gun's id for their store keys, and addGunList reads them after this
// table has filled it in.
const ColumnReader<GunModel> kGunColumns[] = {
    [](GunModel* m, const char* t) { m->setGunIndex(fieldToInt(t)); },
    [](GunModel* m, const char* t) { m->setGunId(fieldToInt(t)); },
    [](GunModel* m, const char* t) { m->setGunName(t); },
    nullptr,  // 3 GunType
    [](GunModel* m, const char* t) { m->setGunGold(fieldToInt(t)); },
    [](GunModel* m, const char* t) { m->setGunIsLevel(fieldToInt(t) == 0); },
    [](GunModel* m, const char* t) { m->setGunMaxLevel(fieldToInt(t)); },
    [](GunModel* m, const char* t) { m->setGunUpLevel(fieldToInt(t)); },
    [](GunModel* m, const char* t) { m->setGunImage(t); },
    [](GunModel* m, const char* t) { m->setGunIs3D(fieldToInt(t) == 0); },
    [](GunModel* m, const char* t) { m->setGunImageTop(t); },
    nullptr,  // 11 GunCurLevel
    [](GunModel* m, const char* t) { m->setGunMusicStr(t); },
    [](GunModel* m, const char* t) { m->setGunLevelPng(t); },
    [](GunModel* m, const char* t) { m->setGunChoosePng(t); },
    [](GunModel* m, const char* t) { m->setGunZhunxinPng(t); },
    [](GunModel* m, const char* t) { m->setGun3DC3b(t); },
    [](GunModel* m, const char* t) { m->setGun3DC3bSc(fieldToFloat(t)); },
    [](GunModel* m, const char* t) { m->setGun3DPng(t); },
    [](GunModel* m, const char* t) { m->setGun3DTopC3b(t); },
    [](GunModel* m, const char* t) { m->setGun3DTopC3bSc(fieldToFloat(t)); },
    [](GunModel* m, const char* t) { m->setGunRotationY(fieldToFloat(t)); },
    [](GunModel* m, const char* t) { m->setGunRotationYSc(fieldToFloat(t)); },
    [](GunModel* m, const char* t) { m->setGunZxArmature(t); },
    [](GunModel* m, const char* t) { m->setGunPosX(fieldToFloat(t)); },
    [](GunModel* m, const char* t) { m->setGunPosY(fieldToFloat(t)); },
    [](GunModel* m, const char* t) { m->setGunRewardExp(fieldToFloat(t)); },
    [](GunModel* m, const char* t) { m->setGunNeedStar(fieldToInt(t)); },
    [](GunModel* m, const char* t) { m->setGunIsChicken(fieldToInt(t) == 1); },
};

// Column 3 is left to addSkinList, which needs the skin's id from column 1 first.
const ColumnReader<SkinModel> kSkinColumns[] = {
    [](SkinModel* m, const char* t) { m->setSkinIndex(fieldToInt(t)); },
    [](SkinModel* m, const char* t) { m->setSkinId(fieldToInt(t)); },
    [](SkinModel* m, const char* t) { m->setSkinName(t); },
    nullptr,  // 3 SkinType
    [](SkinModel* m, const char* t) { m->setSkinGold(fieldToInt(t)); },
    [](SkinModel* m, const char* t) { m->setSkinImage(t); },
    [](SkinModel* m, const char* t) { m->setSkinSc(fieldToFloat(t)); },
    [](SkinModel* m, const char* t) { m->setSkinTx(t); },
    [](SkinModel* m, const char* t) { m->setSkinNeedStar(fieldToInt(t)); },
};

// Fills the model from the row's non-empty cells of the columns that have a
// reader.
template <class Model, size_t N>
void readColumns(const GCCsvHelper& csv, int row, Model* model, const ColumnReader<Model> (&columns)[N]) {
    // Works with tables narrower or wider than the code expects: a song file of 20 columns fills
    // columns 0 to 19, and one of 31 is read up to the 29 readers.
    const int count = std::min(csv.maxColumnCount, static_cast<int>(N));
    for (int c = 0; c < count; ++c) {
        // A row shorter than the widest one yields "" for its missing cells, so those fields keep
        // the model's initial values, just as with an empty cell.
        const char* text = csv.getData(row, c);
        if (text[0] != '\0' && columns[c] != nullptr) columns[c](model, text);
    }
}

// Empties a catalog. Screens may still hold one of its models during this
// frame, so the autorelease pool takes over the catalog's reference to each.
template <class Model>
void clearCatalog(engine::RefPtr<Model>* list, int* count) {
    for (int i = 0; i < *count; ++i) {
        // The extra reference must be taken before the reset below. If the catalog were the only
        // owner, the reset would destroy the model while a screen may still be using it.
        list[i]->retain();
        list[i]->autorelease();
        list[i].reset();
    }
    *count = 0;
}

// The first model of a catalog that `matches`, or null.
template <class Model, class Match>
Model* findModel(const engine::RefPtr<Model>* list, int count, Match matches) {
    for (int i = 0; i < count; ++i) {
        if (matches(*list[i])) return list[i].get();
    }
    return nullptr;
}

// The pointers are borrowed: the records stay owned by the chart cache, so the list does not keep
// them alive.
std::vector<BlockAttribute*> rawRecords(const std::vector<engine::RefPtr<BlockAttribute>>& records) {
    std::vector<BlockAttribute*> list;
    list.reserve(records.size());
    for (const engine::RefPtr<BlockAttribute>& record : records) list.push_back(record.get());
    return list;
}

// Null before the first getInstance and again after destroyInstance; a later getInstance then
// builds a new object and reads the store anew.
GameData* gInstance = nullptr;

}  // namespace

// The pointer is set before initKey runs, so code reached from initKey that asks for the instance
// gets this object instead of starting a second one.
GameData* GameData::getInstance() {
    if (gInstance == nullptr) {
        gInstance = new GameData();
        gInstance->initKey();
    }
    return gInstance;
}

// The global is cleared before the release, so a getInstance call made during destruction cannot
// hand out the object being destroyed.
void GameData::destroyInstance() {
    GameData* old = gInstance;
    gInstance = nullptr;
    if (old) old->release();
}

GameData::GameData() {
    for (float& offset : songListOffsetY) offset = kNoSavedOffset;
}

GameData::~GameData() {
    clearSongList();
    clearGunList();
    clearSkinList();
    clearRecList();
    clearBlockAttributeMaps();
    // The timer set by addVideoMc calls getInstance when it fires. Left scheduled, it would bring
    // a new instance into being after this one is gone.
    engine::Director::getInstance()->getScheduler()->unschedule(kVideoMcName, this);
}

// ---------------------------------------------------------------------------
// Start-up

void GameData::initKey() {
    // The order of the steps below matters. Gold and firstGame_ decide whether a test group is
    // drawn, the group decides which gun table is loaded, and the tables must be loaded before the
    // stored gun and skin can be checked.
    goldNum_ = store()->getIntegerForKey("Gold", 0);
    aidkitNum_ = store()->getIntegerForKey("mAidkitNum", 0);
    // The star total is not stored itself. It stays 0 until addSongList sums the stars of the
    // songs, so unlocking by stars needs the song catalog first.
    starsNum_ = 0;
    for (float& offset : songListOffsetY) offset = kNoSavedOffset;

    isVoiceEnable_ = store()->getBoolForKey("IsVoiceEnable", true);
    curRecCount_ = store()->getIntegerForKey("mCurRecCount", 0);
    curRecStr_ = store()->getStringForKey("mCurRecStr", "");
    firstGame_ = store()->getBoolForKey("mFirstGame", true);
    showGunLayer_ = store()->getBoolForKey("mShowGunLayer", true);
    rewardType_ = store()->getIntegerForKey("mRewardType", 0);

    // A player who already earned gold has played before.
    if (goldNum_ >= 1 && firstGame_) setFirstGame(false);

    // New players join one of the two test groups.
    chickenNum_ = store()->getIntegerForKey("mChickenNum", 0);
    // A returning player without a group keeps 0, because the gold check above has already cleared
    // firstGame_. Code elsewhere tests for group 2 only, so 0 behaves like group 1.
    if (chickenNum_ == 0 && firstGame_) {
        chickenNum_ = engine::Random::getInstance()->integer(1, 2);
        store()->setIntegerForKey("mChickenNum", chickenNum_);
        track_firebase_setproperty("chickentest", chickenNum_ == 2 ? "chickentest_b" : "chickentest_a");
    }

    addGunList();
    addSkinList();
    addRecList(true);

    const int defaultGun = chickenNum_ == 2 ? kChickenDefaultGun : kDefaultGun;
    curGun_ = store()->getIntegerForKey("mCurGun", defaultGun);
    // The stored gun may be absent from the table in use, for example one that only the other
    // group's table lists. The setter also writes the default to the store.
    if (getGunByID(curGun_) == nullptr) setCurGun(defaultGun);

    curSkin_ = store()->getIntegerForKey("mCurSkin", 1);
    // The fallback applies in memory only: setCurSkin below then sees an unchanged id and does not
    // write it, so the stored choice remains.
    if (getSkinByID(curSkin_) == nullptr) curSkin_ = 1;
    // Emptied so that setCurSkin fills them from the row. If skin 1 has no row either, they stay
    // empty and getCurSkinImage and getCurSkinTx return their built-in files.
    curSkinImage_.clear();
    curSkinTx_.clear();
    curSkinSc_ = 1.0f;
    setCurSkin(curSkin_);

    curSong_ = kDefaultSongId;
    songType_ = 0;

    // The default of -4 means a movement factor of 1 + 6 * 0.05 = 1.3 in getMovePosSc.
    sensitivityNum_ = store()->getIntegerForKey("mSensitivityNum", -4);
    checkTime_ = store()->getFloatForKey("mCheckTime", 0.12f);
    gunUnlockProgress_ = store()->getFloatForKey("mGunUnlockProgressNew", 0.0f);
    evaluationState_ = store()->getBoolForKey("mEvaluationState", true);
    isRate_ = store()->getBoolForKey("mIsRate", false);
    bgmVolume_ = store()->getFloatForKey("mBgmVolume", 0.8f);
    gunMusicVolume_ = store()->getFloatForKey("mGunMusicVolume", 0.6f);
    newUser_ = store()->getBoolForKey("mNewUser", true);

    // Read through the getter so that a stored volume out of range, or NaN, is brought into 0 to 1
    // before it reaches the audio engine.
    engine::AudioEngine::getInstance()->setBackgroundMusicVolume(getBgmVolume());
    engine::AudioEngine::getInstance()->setEffectsVolume(kEffectsVolume);

    curPageName_ = getNewPageName(FunctionLibrary::getInstance()->getAppPageInfo());
    cur3DRotationY_ = -145.0f;
    cur3DRotationYSc_ = 0.11f;

    likeSongsNum_ = store()->getIntegerForKey("mLikeSongsNum", 0);

    // Days since the first start, counted from 1.
    const double nowSeconds = engine::Clock::now();
    // Clamped before the cast because converting a double outside the range of int is undefined.
    // The result is at least 0, so it cannot be mistaken for the -1 that marks a missing first
    // start below.
    const int now = static_cast<int>(clampValue(std::floor(nowSeconds), 0.0, static_cast<double>(INT_MAX)));
    int first = store()->getIntegerForKey("mCurFirstUserTimepNum", -1);
    if (first == -1) {
        store()->setIntegerForKey("mCurFirstUserTimepNum", now);
        first = now;
    }
    // Subtracted as doubles, since the stored first start may be any int and an int difference
    // could overflow.
    const float days = static_cast<float>(static_cast<double>(now) - static_cast<double>(first)) / 86400.0f;
    // The cast cuts off the fraction: 200000 seconds are 2.31 days, which gives 2 + 1 = 3. With
    // the clock set back by 100000 seconds the result is -1 + 1 = 0.
    const long long lifetime = static_cast<long long>(clampValue(days, -1.0e9f, 1.0e9f)) + 1;
    track_firebase_setproperty("lifetime", std::to_string(lifetime));
    // Taken once at start-up, so the daily pick in getCurTopSongs does not change when midnight
    // passes during play.
    startWeekday_ = engine::Clock::toLocal(nowSeconds).weekday;

    songUnlockNum_ = store()->getIntegerForKey("mSongUnlockNum", 0);
    isSetLanguageLabel_ = false;
    isReplay_ = false;
    isRecplay_ = false;
    isReplayStart_ = false;

    userStartGameNum_ = store()->getIntegerForKey("mUserStartGameNum", 0);
    isNewUser_ = store()->getBoolForKey("mIsNewUser", true);
    if (userStartGameNum_ > 0 && isNewUser_) setIsNewUser(false);
    setIsNewUser(false);

    lastSong_ = store()->getIntegerForKey("mLastSong", 0);
    const engine::Size win = ozk_WinSize();
    starsIconPos_ = engine::Vec2(0.75f * win.width, win.height - 20.0f);

    curGameNum_ = store()->getIntegerForKey("mCurGameNum", 0);
}

// ---------------------------------------------------------------------------
// Stored values

void GameData::setIsVoiceEnable(bool enable) {
    isVoiceEnable_ = enable;
    store()->setBoolForKey("IsVoiceEnable", enable);
}

// The member comes from the store unchecked, so it is clamped on reading too. The corrected value
// reaches the store with the next setGoldNum.
int GameData::getGoldNum() {
    goldNum_ = clampValue(goldNum_, 0, kMaxGold);
    return goldNum_;
}

// Takes the new balance, not a change to it: -5 is stored as 0 and 1000500 as 999999. Analytics
// receives the clamped amount.
void GameData::setGoldNum(int gold) {
    goldNum_ = clampValue(gold, 0, kMaxGold);
    track_firebase_setproperty("diamond_total", std::to_string(goldNum_));
    store()->setIntegerForKey("Gold", goldNum_);
}

int GameData::getAidkitNum() {
    aidkitNum_ = clampValue(aidkitNum_, 0, kMaxAidkits);
    return aidkitNum_;
}

void GameData::setAidkitNum(int count) {
    aidkitNum_ = clampValue(count, 0, kMaxAidkits);
    store()->setIntegerForKey("mAidkitNum", aidkitNum_);
}

int GameData::getStarsNum() {
    if (starsNum_ < 0) starsNum_ = 0;
    return starsNum_;
}

void GameData::setLikeSongsNum(int count) {
    likeSongsNum_ = count;
    store()->setIntegerForKey("mLikeSongsNum", count);
}

void GameData::addLikeSongsNum() {
    setLikeSongsNum(saturatingIncrement(likeSongsNum_));
}

void GameData::addUserStartGameNum() {
    setUserStartGameNum(saturatingIncrement(userStartGameNum_));
}

void GameData::addCurGameNum() {
    setCurGameNum(saturatingIncrement(getCurGameNum()));
}

// Takes no value but counts one more unlocked song. It leaves the song's own unlock flag alone.
void GameData::setSongUnlockNum() {
    songUnlockNum_ = saturatingIncrement(songUnlockNum_);
    store()->setIntegerForKey("mSongUnlockNum", songUnlockNum_);
    track_firebase_setproperty("song_total", std::to_string(songUnlockNum_));
}

void GameData::setUserStartGameNum(int count) {
    userStartGameNum_ = count;
    store()->setIntegerForKey("mUserStartGameNum", count);
    track_firebase_setproperty("play_total", std::to_string(count));
}

// Group 2 reads 0 whatever is stored. addCurGameNum counts on from this value, so for that group
// it passes 1 to the setter.
int GameData::getCurGameNum() const {
    return chickenNum_ == 2 ? 0 : curGameNum_;
}

void GameData::setCurGameNum(int count) {
    if (count == curGameNum_) return;
    curGameNum_ = count;
    store()->setIntegerForKey("mCurGameNum", count);
}

void GameData::setFirstGame(bool first) {
    firstGame_ = first;
    store()->setBoolForKey("mFirstGame", first);
}

void GameData::setShowGunLayer(bool show) {
    showGunLayer_ = show;
    store()->setBoolForKey("mShowGunLayer", show);
}

void GameData::setRewardType(int type) {
    rewardType_ = type;
    store()->setIntegerForKey("mRewardType", type);
}

// Writes the store only. newUser_ keeps the value read at start-up, so showInterstitialAd goes on
// treating the player as it did when the session began.
void GameData::setNewUser(bool newUser) {
    store()->setBoolForKey("mNewUser", newUser);
}

// Works in one direction: once the flag is false, further calls return before touching the member
// or the store, even with true.
void GameData::setIsNewUser(bool isNewUser) {
    if (!isNewUser_) return;
    isNewUser_ = isNewUser;
    store()->setBoolForKey("mIsNewUser", isNewUser);
}

void GameData::setEvaluationState(bool state) {
    if (state == evaluationState_) return;
    evaluationState_ = state;
    store()->setBoolForKey("mEvaluationState", state);
}

void GameData::setIsRate(bool rated) {
    isRate_ = rated;
    store()->setBoolForKey("mIsRate", rated);
}

void GameData::setLastSong(int songId) {
    lastSong_ = songId;
    store()->setIntegerForKey("mLastSong", songId);
}

// True for a flagged gun while the player is in group 2; a null gun gives false. unlockGunByStars
// refuses such guns.
bool GameData::getChickenGun(const GunModel* gun) const {
    return gun != nullptr && gun->getGunIsChicken() && chickenNum_ == 2;
}

float GameData::getBgmVolume() {
    bgmVolume_ = clampUnit(bgmVolume_, 0.0f, 1.0f);
    return bgmVolume_;
}

void GameData::setBgmVolume(float volume) {
    bgmVolume_ = clampUnit(volume, 0.0f, 1.0f);
    engine::AudioEngine::getInstance()->setBackgroundMusicVolume(bgmVolume_);
    store()->setFloatForKey("mBgmVolume", bgmVolume_);
}

float GameData::getGunMusicVolume() {
    gunMusicVolume_ = clampUnit(gunMusicVolume_, 0.0f, 1.0f);
    return gunMusicVolume_;
}

// Unlike the music volume this is not passed to the audio engine here; users of the value have to
// fetch it with getGunMusicVolume.
void GameData::setGunMusicVolume(float volume) {
    gunMusicVolume_ = clampUnit(volume, 0.0f, 1.0f);
    store()->setFloatForKey("mGunMusicVolume", gunMusicVolume_);
}

int GameData::getSensitivityNum() {
    sensitivityNum_ = clampValue(sensitivityNum_, kMinSensitivity, kMaxSensitivity);
    return sensitivityNum_;
}

void GameData::setSensitivityNum(int step) {
    sensitivityNum_ = clampValue(step, kMinSensitivity, kMaxSensitivity);
    store()->setIntegerForKey("mSensitivityNum", sensitivityNum_);
}

// Step -10 gives 1.0, 0 gives 1.5 and 40 gives 3.5. The sum is done in double so that a step near
// INT_MAX cannot overflow, and the clamp then holds the factor at 3.5.
float GameData::getMovePosSc(int step) const {
    const float factor = 1.0f + static_cast<float>(static_cast<double>(step) + 10.0) * 0.05f;
    return clampValue(factor, 1.0f, 3.5f);
}

void GameData::setCheckTime(float seconds) {
    checkTime_ = seconds;
    store()->setFloatForKey("mCheckTime", seconds);
}

float GameData::getGunUnlockProgress() {
    gunUnlockProgress_ = clampUnit(gunUnlockProgress_, 0.0f, 100.0f);
    return gunUnlockProgress_;
}

void GameData::setGunUnlockProgress(float percent) {
    gunUnlockProgress_ = clampUnit(percent, 0.0f, 100.0f);
    store()->setFloatForKey("mGunUnlockProgressNew", gunUnlockProgress_);
}

// Checks neither that the gun exists nor that the player owns it; that is up to the caller. An
// unchanged id costs no store write.
void GameData::setCurGun(int gunId) {
    if (gunId == curGun_) return;
    curGun_ = gunId;
    store()->setIntegerForKey("mCurGun", gunId);
}

// The look is copied from the row even when the id is unchanged, which initKey relies on at
// start-up. An id without a row leaves the previous look in place.
void GameData::setCurSkin(int skinId) {
    if (const SkinModel* skin = getSkinByID(skinId)) {
        curSkinImage_ = skin->getSkinImage();
        curSkinSc_ = skin->getSkinSc();
        curSkinTx_ = skin->getSkinTx();
    }
    if (skinId != curSkin_) {
        curSkin_ = skinId;
        store()->setIntegerForKey("mCurSkin", skinId);
    }
}

// The stored text is a format that n completes, so the table cell needs a place for one integer.
// Without a loaded skin the fixed file is returned whatever n is.
std::string GameData::getCurSkinImage(int n) const {
    if (curSkinImage_.empty()) return "rhymblast2/wf1_pic_1.png";
    return ozk_formatText(curSkinImage_, n);
}

std::string GameData::getCurSkinTx(int n) const {
    if (curSkinTx_.empty()) return "rhymblast2/wf_kuai_1_1.plist";
    return ozk_formatText(curSkinTx_, n);
}

void GameData::setCurRecCount(int count) {
    curRecCount_ = count;
    store()->setIntegerForKey("mCurRecCount", count);
}

// The count is a position within the queue, so a new queue has to start again at 0. The queue is a
// list of song ids joined by underscores, such as "12_7_30".
void GameData::setCurRecStr(const std::string& queue) {
    setCurRecCount(0);
    curRecStr_ = queue;
    store()->setStringForKey("mCurRecStr", queue);
}

// An unknown type falls back to 0 rather than to the nearest valid one: 5 becomes 0, not 4.
int GameData::getSongType() {
    if (songType_ < 0 || songType_ > 4) songType_ = 0;
    return songType_;
}

std::string GameData::getCurCurrentCountry() const {
    return MultiLanguageManager::getInstance()->getCurLanguageString();
}

// Tries again when the name was still empty after start-up.
std::string GameData::getCurPageName() {
    if (curPageName_.empty()) curPageName_ = getNewPageName(FunctionLibrary::getInstance()->getAppPageInfo());
    return curPageName_;
}

// Drops dots, lowers A to Z and stops at 32 kept characters: "Com.Example.App" becomes
// "comexampleapp". Other bytes pass unchanged.
std::string GameData::getNewPageName(const std::string& info) const {
    std::string name;
    for (char c : info) {
        if (static_cast<int>(name.size()) >= kPageNameLength) break;
        if (c == '.') continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        name.push_back(c);
    }
    return name;
}

// ---------------------------------------------------------------------------
// Gun 3D models

engine::Model3D* GameData::addCurGun3DTop(int gunId) {
    // These defaults serve an id without a row. A row that is found replaces all three values
    // together, so its empty cells are not filled from here.
    std::string modelFile = "rhymblast2/Wepon01_shou.c3b";
    std::string texture = "rhymblast2/Wepon01.jpg";
    float scale = 1.0f;
    if (const GunModel* gun = getGunByID(gunId)) {
        modelFile = gun->getGun3DTopC3b();
        texture = gun->getGun3DPng();
        scale = gun->getGun3DTopC3bSc();
    }
    engine::Model3D* model = engine::Model3D::create(modelFile);
    if (model == nullptr) return nullptr;
    model->setScale(scale);
    model->setTexture(texture);
    model->setRotation3D(engine::Vec3(0.0f, 0.0f, 0.0f));
    return model;
}

// Besides building the model, this sets the rotation fields and the file that showAnimation3D
// reads its clip from. Callers must expect null: on low-memory devices, where none of that state
// changes, and when the model cannot be created.
engine::Model3D* GameData::addCurGun3D(int gunId) {
    if (DeviceManager::getInstance()->isLowMemoryDevice()) return nullptr;
    std::string modelFile = "rhymblast2/Wepon01.c3b";
    std::string texture = "rhymblast2/Wepon01.jpg";
    float scale = 14.0f;
    engine::Vec2 offset(288.0f, -768.0f);
    cur3DRotationY_ = -145.0f;
    cur3DRotationYSc_ = 0.11f;
    if (const GunModel* gun = getGunByID(gunId)) {
        modelFile = gun->getGun3DC3b();
        texture = gun->getGun3DPng();
        scale = gun->getGun3DC3bSc();
        cur3DRotationY_ = gun->getGunRotationY();
        cur3DRotationYSc_ = gun->getGunRotationYSc();
        // The table gives the offset from the window's centre as fractions of a 720 by 1280 area.
        // The default offset above is therefore the same as 0.4 and -0.6: 288 and -768.
        offset = engine::Vec2(gun->getGunPosX() * 720.0f, gun->getGunPosY() * 1280.0f);
    }
    // Recorded for showAnimation3D, which otherwise has no way to know which gun's file its node
    // came from.
    animation3DSource_ = modelFile;
    engine::Model3D* model = engine::Model3D::create(modelFile);
    if (model == nullptr) return nullptr;
    model->setScale(scale);
    model->setTexture(texture);
    const engine::Size win = ozk_WinSize();
    model->setPosition(engine::Vec2(win.width * 0.5f, win.height * 0.5f) + offset);
    model->setRotation3D(engine::Vec3(-30.0f, cur3DRotationY_, 0.0f));
    model->setName("mCurGun3D");
    return model;
}

// Plays the clip of the gun last built by addCurGun3D, so the node should be that model. Before
// any gun was built the source is empty and nothing happens.
void GameData::showAnimation3D(engine::Node* node) {
    if (node == nullptr || animation3DSource_.empty()) return;
    if (animation3DReadFrom_ != animation3DSource_) {
        // Remembered before the load, so a file that yields no animation is not read again on
        // later calls; the null result stands until another gun is shown.
        animation3DReadFrom_ = animation3DSource_;
        animation3D_.reset(engine::Animation3D::create(animation3DSource_, ""));
    }
    if (animation3D_ == nullptr) return;
    engine::Animate3D* animate = engine::Animate3D::create(animation3D_.get());
    if (animate == nullptr) return;
    animate->setSpeed(2.0f);
    node->runAction(animate);
}

// ---------------------------------------------------------------------------
// Sound and menu music

void GameData::playEffect(const char* file, bool loop) {
    // Only this method obeys the player's sound switch. Calling playGunEffect directly plays the
    // sound even when the switch is off.
    if (!isVoiceEnable_) return;
    playGunEffect(file, loop);
}

void GameData::playGunEffect(const char* file, bool loop) {
    if (file == nullptr || file[0] == '\0') return;
    engine::AudioEngine::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void GameData::onShowSongMp3(int songId) {
    engine::AudioEngine::getInstance()->playBackgroundMusic(key("cv/%d.mp3", songId), false);
}

// False only for the file of a song whose download flag is 0. With 12 in haveSongs_, "12.mp3"
// gives false while "12r.mp3" and unknown names give true. The list is filled by addSongList;
// before that, the answer is true.
bool GameData::isDownLoaDingSongString(const std::string& fileName) const {
    for (int id : haveSongs_) {
        if (fileName == key("%d.mp3", id)) return false;
    }
    return true;
}

void GameData::onPlayLastSong() {
    // Tries the downloaded preview first, then the full download of a song that is not packaged,
    // and otherwise the packaged file, which plays once instead of looping. If a song that needs a
    // download has neither file, no new music starts. An id of 0 means no song was played yet.
    if (lastSong_ == 0) return;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const std::string preview = writableFile("mp3/" + key("%dr.mp3", lastSong_));
    if (files->isFileExist(preview)) {
        audio->playBackgroundMusic(preview, true);
    } else if (isDownLoaDingSongString(key("%d.mp3", lastSong_))) {
        const std::string music = writableFile("mp3/" + key("%d.mp3", lastSong_));
        if (files->isFileExist(music)) audio->playBackgroundMusic(music, true);
    } else {
        onShowSongMp3(lastSong_);
    }
    audio->setBackgroundMusicVolume(getBgmVolume());
}

// The child's name serves as the mark that a background is already there, so calling again for the
// same parent adds nothing.
void GameData::addBg(engine::Node* parent, bool onTop) {
    if (parent == nullptr || parent->getChildByName("SongBg") != nullptr) return;
    engine::Sprite* bg = engine::Sprite::create("home/sy_bg_0.jpg");
    if (bg == nullptr) return;
    const engine::Size win = ozk_WinSize();
    bg->setPosition(win.width / 2, win.height / 2);
    bg->setName("SongBg");
    parent->addChild(bg, -1);
    if (onTop) bg->setGlobalZOrder(-1);
}

void GameData::addJianTouAnimation(engine::Node* button) {
    if (button == nullptr) return;
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("game/jiantou.ExportJson");
    engine::Armature* arrow = engine::Armature::create("jiantou");
    if (arrow == nullptr) return;
    arrow->setName("mBtnArmature");
    arrow->setPosition(perVec(0.85f, 0.3f, button));
    button->addChild(arrow);
    if (arrow->getAnimation()->hasMovement("Animation1")) arrow->getAnimation()->play("Animation1", 1, 1.5f);
}

engine::Size GameData::getRecordSize(engine::Ref* /*sender*/, const engine::Size& size) const {
    return size;
}

// Joins the two parts as they are, so the writable path has to end with a separator and `relative`
// must not start with one.
std::string GameData::writableFile(const std::string& relative) const {
    return engine::FileUtils::getInstance()->getWritablePath() + relative;
}

// ---------------------------------------------------------------------------
// Song catalog

void GameData::clearSongList() {
    clearCatalog(songList_, &songCount_);
}

// Rebuilds the whole catalog and may be called again, for instance after a new list was
// downloaded. Group 2 takes its own table first and ignores both onlyPackaged and any downloaded
// list.
void GameData::addSongList(bool onlyPackaged) {
    clearSongList();
    // Reset here because parseSongList only adds to the total, and it can run twice below.
    starsNum_ = 0;

    GCCsvHelper csv;
    bool opened = false;
    if (chickenNum_ == 2) {
        opened = csv.openAndResolveFile("data/song_list_chicken.csv") ||
                 csv.openAndResolveFile("data/song_list.csv");
    } else if (onlyPackaged) {
        opened = csv.openAndResolveFile("data/song_list.csv") || csv.openAndResolveFile("data/song_list.csv");
    } else {
        // The callback may be unset, which counts as no language. "fr" leads to
        // "song/fr/song_list.csv", an empty text to "song/song_list.csv".
        const std::string language = checkListLanguage_ ? checkListLanguage_() : std::string();
        const std::string downloaded =
            writableFile(language.empty() ? "song/song_list.csv" : "song/" + language + "/song_list.csv");
        if (engine::FileUtils::getInstance()->isFileExist(downloaded)) {
            opened =
                csv.openAndResolveFile(downloaded.c_str()) || csv.openAndResolveFile("data/song_list.csv");
        } else {
            opened = csv.openAndResolveFile("data/song_list.csv");
        }
    }
    if (opened) parseSongList(csv);
    // The player's own songs (imported music) follow the catalog's.
    const std::string own = writableFile(OwnSongTable::kFileName);
    // Read last on purpose: where an id occurs in both files, the catalog's row is already loaded
    // and the player's own row is refused as a duplicate. Both files share the catalog's capacity.
    GCCsvHelper ownCsv;
    if (engine::FileUtils::getInstance()->isFileExist(own) && ownCsv.openAndResolveFile(own.c_str()))
        parseSongList(ownCsv);

    // Has to follow both parses, since these are copies of ids and not live views.
    // isDownLoaDingSongString and getSongIdIsDownLoadingList answer from them.
    haveSongs_ = getHaveSongs(0);
    downloadSongs_ = getHaveSongs(1);
}

void GameData::parseSongList(const GCCsvHelper& csv) {
    const int rows = csv.getRowCount();
    // Row 0 holds the column titles.
    for (int r = 1; r < rows; ++r) {
        SongModel* song = SongModel::create();
        readColumns(csv, r, song, kSongColumns);
        // Song lists also come from the network: a row that could only show
        // as a broken card is left out.
        const char* refused = refusedSongRow(*song, csv.getData(r, 1));
        // Looks only at songs already accepted, so the first row with an id wins. An earlier
        // reason for refusal is kept, as the log names just one.
        if (refused == nullptr && getSongByID(song->getSongId()) != nullptr) refused = "a duplicate song id";
        if (refused != nullptr) {
            engine::log("SongList: row %d skipped: %s", r, refused);
            continue;
        }
        // Column 13: songs free from the start are recorded as unlocked; a
        // locked song the player has unlocked loads unlocked.
        const char* isGetText = csv.getData(r, 13);
        if (isGetText[0] != '\0') {
            const int isGet = fieldToInt(isGetText);
            const std::string unlockKey = key("NewSongUnlock%d", song->getSongId());
            if (isGet == 0) {
                song->setSongIsGet(0);
                // With the unlock on record, the song stays open for this player even if a later
                // table lists it as locked.
                storeTrue(unlockKey);
            } else {
                song->setSongIsGet(store()->getBoolForKey(unlockKey, false) ? 0 : isGet);
            }
        }
        // Moves on instead of leaving the loop: once the catalog is full, later rows are not
        // listed, but their free songs have still been recorded as unlocked above.
        if (songCount_ >= kMaxCatalogCount) continue;

        const int id = song->getSongId();
        // Progress is kept by song id and not by row, so rows can be reordered freely between
        // versions of the table.
        song->setSongBestTiles(store()->getIntegerForKey(key("SongBestTiles%d", id), 0));
        song->setSongStar(store()->getIntegerForKey(key("mSongStar%d", id), 0));
        song->setSongIsLike(store()->getBoolForKey(key("mSongIsLike%d", id), false));
        // A song holds at most three stars; a corrupt record cannot push the
        // total out of range.
        starsNum_ += clampValue(song->getSongStar(), 0, 3);
        songList_[songCount_++].reset(song);
    }
}

SongModel* GameData::getSongByID(int songId) const {
    return findModel(songList_, songCount_, [songId](const SongModel& m) { return m.getSongId() == songId; });
}

SongModel* GameData::getSongByMp3rID(int mp3rId) const {
    return findModel(songList_, songCount_,
                     [mp3rId](const SongModel& m) { return m.getSongMp3rId() == mp3rId; });
}

// Wraps around: the last song is followed by the first, and the only song of a catalog by itself.
// An unknown id gives null.
SongModel* GameData::getNextSongByID(int songId) const {
    for (int i = 0; i < songCount_; ++i) {
        if (songList_[i]->getSongId() == songId) return songList_[(i + 1) % songCount_].get();
    }
    return nullptr;
}

// Searches only behind the given song for an unlocked one. If there is none it returns the first
// song of the catalog without looking at its lock, so callers cannot take the result to be
// unlocked.
SongModel* GameData::getNextSongByIDFree(int songId) const {
    for (int i = 0; i < songCount_; ++i) {
        if (songList_[i]->getSongId() != songId) continue;
        for (int j = i + 1; j < songCount_; ++j) {
            if (songList_[j]->getSongIsGet() == 0) return songList_[j].get();
        }
        return songList_[0].get();
    }
    return nullptr;
}

std::vector<int> GameData::getHaveSongs(int downloadFlag) const {
    std::vector<int> ids;
    for (int i = 0; i < songCount_; ++i) {
        if (songList_[i]->getSongIsDownload() == downloadFlag) ids.push_back(songList_[i]->getSongId());
    }
    return ids;
}

// A suggestion must be a song the player can still get: in the catalog, locked, without a star
// requirement, and not the one suggested last time.
bool GameData::isTopSongCandidate(int songId) const {
    const SongModel* song = getSongByID(songId);
    return song != nullptr && song->getSongIsGet() != 0 && song->getSongNeedStar() == 0 &&
           songId != lastTopSong_;
}

// Works through its sources in order and stops at the first song that passes isTopSongCandidate.
// With an empty catalog no song passes, so the result comes from the final fallbacks. These are
// not checked, and the caller should allow for an id that getSongByID does not find.
int GameData::getCurTopSongs() {
    int chosen = 0;
    bool found = false;

    // 1. The queue recommended after the last song, from where it was left.
    if (!curRecStr_.empty()) {
        const std::vector<std::string> queue = split(curRecStr_, "_");
        // Resumes at the stored position: with "12_7_30" and a count of 1 the first id tried is 7.
        // A negative stored count starts at 0, and one past the end skips the loop.
        for (size_t i = static_cast<size_t>(std::max(curRecCount_, 0)); i < queue.size(); ++i) {
            const int id = fieldToInt(queue[i].c_str());
            // Saved before the id is tested, so a rejected entry is used up as well and is not
            // tried again until setCurRecStr sets a new queue.
            setCurRecCount(static_cast<int>(i) + 1);
            if (isTopSongCandidate(id) && curSong_ != lastTopSong_) {
                chosen = id;
                found = true;
                break;
            }
        }
    }

    // A language without a row of its own gets the table's first row, so this is null only when
    // the table is empty.
    const RecModel* row = getRecListByName(getCurCurrentCountry());
    std::vector<std::string> daily;
    if (row != nullptr) daily = split(row->getDailySongs(), "_");
    // A row may list fewer picks than there are weekdays. With "5_9_14", weekday 1 has the pick 9
    // and weekday 4 has none. This test guards the index used in both places below.
    const bool hasDaily = startWeekday_ >= 0 && static_cast<size_t>(startWeekday_) < daily.size();

    // 2. Today's pick of the player's language, on the first call only.
    if (!found && firstTopSongs_ && hasDaily) {
        const int id = fieldToInt(daily[startWeekday_].c_str());
        if (id != 0 && isTopSongCandidate(id)) {
            chosen = id;
            found = true;
            // Cleared only when the pick is really used. A call served from the queue, or one
            // whose pick was rejected, leaves it open for a later call.
            firstTopSongs_ = false;
        }
    }

    engine::Random* random = engine::Random::getInstance();

    // 3. A random song of the language's recommendation pool.
    if (!found && row != nullptr) {
        const std::vector<std::string> pool = split(row->getRecSongs(), "_");
        std::vector<int> ids;
        bool any = false;
        for (const std::string& text : pool) {
            ids.push_back(fieldToInt(text.c_str()));
            // Establishes first whether the pool holds a candidate at all, so that a pool without
            // one costs no draws.
            any = any || isTopSongCandidate(ids.back());
        }
        for (int draw = 0; any && draw < kTopSongDraws; ++draw) {
            // The range is valid because split returns at least one piece even for an empty text,
            // so ids is not empty here.
            const int id = ids[random->integer(0, static_cast<int>(ids.size()) - 1)];
            if (isTopSongCandidate(id)) {
                chosen = id;
                found = true;
                break;
            }
        }
    }

    // 4. A random song of the catalog.
    if (!found && songCount_ > 0) {
        bool any = false;
        for (int i = 0; i < songCount_ && !any; ++i) any = isTopSongCandidate(songList_[i]->getSongId());
        // Drawing by chance can miss: with one candidate among 40 songs, 20 even draws fail about
        // 60 times in 100. The fallback below then decides.
        for (int draw = 0; any && draw < kTopSongDraws; ++draw) {
            const int id = songList_[random->integer(0, songCount_ - 1)]->getSongId();
            if (isTopSongCandidate(id)) {
                chosen = id;
                found = true;
                break;
            }
        }
    }

    // 5. Today's pick whatever its state; 6. the default song.
    if (!found) chosen = hasDaily ? fieldToInt(daily[startWeekday_].c_str()) : kDefaultSongId;

    // Remembered for the fallback picks too, so the next call's first four steps avoid this id.
    // The fallbacks themselves skip that test and can repeat it.
    lastTopSong_ = chosen;
    return chosen;
}

// ---------------------------------------------------------------------------
// Gun and skin catalogs

void GameData::clearGunList() {
    clearCatalog(gunList_, &gunCount_);
}

void GameData::addGunList() {
    clearGunList();
    GCCsvHelper csv;
    // There is no second file to fall back on. If the table cannot be read, the catalog stays
    // empty and lookups return null.
    if (!csv.openAndResolveFile(chickenNum_ == 2 ? "data/gun_chicken.csv" : "data/gun.csv")) return;

    const int rows = csv.getRowCount();
    for (int r = 1; r < rows && gunCount_ < kMaxCatalogCount; ++r) {
        GunModel* gun = GunModel::create();
        readColumns(csv, r, gun, kGunColumns);
        // Column 3: a locked gun the player owns loads owned.
        const char* typeText = csv.getData(r, 3);
        if (typeText[0] != '\0') {
            const int type = fieldToInt(typeText);
            // A gun that the table gives away is owned through its type alone and nothing is
            // written. The key read here is the one unlockGun sets.
            const bool owned = type == 0 || store()->getBoolForKey(key("GunType%d", gun->getGunId()), false);
            gun->setGunType(owned ? 0 : type);
        }
        // Column 11: the level of an upgradable gun is at least the one the
        // player bought, also when the table leaves the column empty.
        const char* levelText = csv.getData(r, 11);
        if (gun->getGunIsLevel()) {
            const int level = levelText[0] != '\0' ? fieldToInt(levelText) : gun->getGunCurLevel();
            const int bought = store()->getIntegerForKey(key("GunLevel%d", gun->getGunId()), 1);
            // Takes the higher level: table 3 and bought 1 give 3, table 1 and bought 5 give 5.
            // With nothing stored the bought level counts as 1.
            gun->setGunCurLevel(std::max(level, bought));
        } else if (levelText[0] != '\0') {
            // A gun that cannot be upgraded takes the table's level, and a stored level is not
            // looked at.
            gun->setGunCurLevel(fieldToInt(levelText));
        }
        gunList_[gunCount_++].reset(gun);
    }
}

void GameData::clearSkinList() {
    clearCatalog(skinList_, &skinCount_);
}

void GameData::addSkinList() {
    clearSkinList();
    GCCsvHelper csv;
    if (!csv.openAndResolveFile("data/skin.csv")) return;

    const int rows = csv.getRowCount();
    for (int r = 1; r < rows && skinCount_ < kMaxCatalogCount; ++r) {
        SkinModel* skin = SkinModel::create();
        readColumns(csv, r, skin, kSkinColumns);
        // Column 3: free skins are recorded as owned; a locked skin the
        // player owns loads owned.
        const char* typeText = csv.getData(r, 3);
        if (typeText[0] != '\0') {
            const int type = fieldToInt(typeText);
            const std::string ownedKey = key("SkinType%d", skin->getSkinId());
            if (type == 0) {
                // Recorded so that the skin remains owned if a later table puts a price on it;
                // guns are not recorded in this way.
                storeTrue(ownedKey);
                skin->setSkinType(0);
            } else {
                skin->setSkinType(store()->getBoolForKey(ownedKey, false) ? 0 : type);
            }
        }
        skinList_[skinCount_++].reset(skin);
    }
}

// The index is the position among the loaded rows, counted from 0, and not the value of the
// table's index column.
GunModel* GameData::getGunByIndex(int index) const {
    return index >= 0 && index < gunCount_ ? gunList_[index].get() : nullptr;
}

// Repeated ids are not filtered out when guns are loaded, so with duplicates the earliest row is
// the one found and changed. The same holds for skins.
GunModel* GameData::getGunByID(int gunId) const {
    return findModel(gunList_, gunCount_, [gunId](const GunModel& m) { return m.getGunId() == gunId; });
}

SkinModel* GameData::getSkinByIndex(int index) const {
    return index >= 0 && index < skinCount_ ? skinList_[index].get() : nullptr;
}

SkinModel* GameData::getSkinByID(int skinId) const {
    return findModel(skinList_, skinCount_, [skinId](const SkinModel& m) { return m.getSkinId() == skinId; });
}

// The return value tells whether the gun is of type 2, not whether a dialog was opened. The lookup
// by name keeps a second tap from stacking another dialog on the same scene.
bool GameData::IsAddGunComingSoon(int gunId) {
    const GunModel* gun = getGunByID(gunId);
    if (gun == nullptr || gun->getGunType() != 2) return false;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene != nullptr && scene->getChildByName("mTextDialog") == nullptr) {
        TextDialog* dialog = TextDialog::create();
        if (dialog != nullptr) {
            dialog->setNodeString("qx_bg_3.png", "coming_soon", 100.0f, 31.0f, 0.5f, 0.5f,
                                  engine::Rect(240.0f, 60.0f, 1.0f, 1.0f), 120.0f, 50.0f, 0);
            dialog->setName("mTextDialog");
            scene->addChild(dialog, 2111);
        }
    }
    return true;
}

// Changes both places that matter: the model for the screens open now, and the stored flag for the
// next addGunList. It checks no price, stars or type, so callers must have done that. An unknown
// id writes nothing.
bool GameData::unlockGun(int gunId) {
    GunModel* gun = getGunByID(gunId);
    if (gun == nullptr) return false;
    gun->setGunType(0);
    storeTrue(key("GunType%d", gunId));
    return true;
}

// The counterpart of unlockGun, equally without checks. It also returns true for a skin that is
// owned already.
bool GameData::unlockSkin(int skinId) {
    SkinModel* skin = getSkinByID(skinId);
    if (skin == nullptr) return false;
    skin->setSkinType(0);
    storeTrue(key("SkinType%d", skinId));
    return true;
}

// Type 0 is owned already, type 2 is announced but not available, and a requirement of 0 or less
// means stars do not open this gun. Stars are compared but not spent: a total of 30 opens guns
// that need 10 and 30 alike. True means the gun was unlocked by this call.
bool GameData::unlockGunByStars(int gunId) {
    const GunModel* gun = getGunByID(gunId);
    if (gun == nullptr || gun->getGunType() == 0 || gun->getGunType() == 2 || gun->getGunNeedStar() <= 0 ||
        getChickenGun(gun) || getStarsNum() < gun->getGunNeedStar()) {
        return false;
    }
    return unlockGun(gunId);
}

// Follows the gun rule, but skins have no type 2 exclusion and no exclusion by test group.
bool GameData::unlockSkinByStars(int skinId) {
    const SkinModel* skin = getSkinByID(skinId);
    if (skin == nullptr || skin->getSkinType() == 0 || skin->getSkinNeedStar() <= 0 ||
        getStarsNum() < skin->getSkinNeedStar()) {
        return false;
    }
    return unlockSkin(skinId);
}

// Raises an owned, upgradable gun by one level up to its maximum: with a maximum of 5, level 4
// becomes 5 and the next call returns false. Payment is left to the caller. The level is stored
// under the key that addGunList compares with the table.
bool GameData::levelUpGun(int gunId) {
    GunModel* gun = getGunByID(gunId);
    if (gun == nullptr || gun->getGunType() != 0 || !gun->getGunIsLevel() ||
        gun->getGunCurLevel() >= gun->getGunMaxLevel()) {
        return false;
    }
    gun->setGunCurLevel(gun->getGunCurLevel() + 1);
    store()->setIntegerForKey(key("GunLevel%d", gunId), gun->getGunCurLevel());
    return true;
}

// ---------------------------------------------------------------------------
// Recommendation table

void GameData::clearRecList() {
    clearCatalog(recList_, &recCount_);
}

// The order of rows has a meaning here, because the first one serves languages that have none of
// their own.
void GameData::addRecList(bool /*unused*/) {
    clearRecList();
    GCCsvHelper csv;
    if (!csv.openAndResolveFile("data/rec_list.csv")) return;

    const int rows = csv.getRowCount();
    for (int r = 1; r < rows && recCount_ < kMaxCatalogCount; ++r) {
        RecModel* rec = RecModel::create();
        const char* name = csv.getData(r, 0);
        const char* daily = csv.getData(r, 1);
        const char* songs = csv.getData(r, 2);
        if (name[0] != '\0') rec->setRecName(name);
        if (daily[0] != '\0') rec->setDailySongs(daily);
        if (songs[0] != '\0') rec->setRecSongs(songs);
        recList_[recCount_++].reset(rec);
    }
}

RecModel* GameData::getRecListByName(const std::string& name) const {
    if (RecModel* rec =
            findModel(recList_, recCount_, [&name](const RecModel& m) { return m.getRecName() == name; }))
        return rec;
    return recCount_ > 0 ? recList_[0].get() : nullptr;
}

// ---------------------------------------------------------------------------
// Charts

std::vector<BlockAttribute*> GameData::getBlockAttributeMap(const std::string& name) {
    // The returned pointers belong to the cache and must not be used after
    // clearBlockAttributeMaps. An empty cached chart counts as not loaded, so a chart that could
    // not be read is tried again, twice per call.
    std::vector<BlockAttribute*> list;
    const auto it = blockAttributeMap_.find(name);
    if (it != blockAttributeMap_.end()) list = rawRecords(it->second);
    for (int attempt = 0; list.empty() && attempt < 2; ++attempt) list = loadSong(name);
    engine::log("Cur Song Count = %d", static_cast<int>(list.size()));
    return list;
}

// Reads the files on each call and replaces what is cached under the name; getBlockAttributeMap is
// the way to use the cache.
std::vector<BlockAttribute*> GameData::loadSong(const std::string& name) {
    std::vector<BlockAttribute*> list;
    GCCsvHelper csv;
    // A downloaded chart replaces the packaged one.
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    bool opened = false;
    // Without a writable path the name would turn into a relative "song/..." and be looked up
    // through the search paths, so the step is left out.
    if (!writable.empty()) opened = csv.openAndResolveFile((writable + "song/" + name + ".csv").c_str());
    if (!opened) opened = csv.openAndResolveFile(("data/" + name + ".csv").c_str());

    if (opened) list = ChartReader::readRows(csv, name);
    // Done before returning, because the cache takes the references that keep these raw pointers
    // valid for the caller. After a failed read it stores an empty entry.
    setBlockAttributeMap(name, list);
    return list;
}

void GameData::setBlockAttributeMap(const std::string& name, const std::vector<BlockAttribute*>& list) {
    std::vector<engine::RefPtr<BlockAttribute>>& entry = blockAttributeMap_[name];
    // Callers may still hold raw pointers to the replaced records, so these move to the retired
    // list instead of being let go. The copy must come before the clear, which drops the entry's
    // references.
    retiredBlockAttributes_.insert(retiredBlockAttributes_.end(), entry.begin(), entry.end());
    entry.clear();
    entry.reserve(list.size());
    for (BlockAttribute* record : list) entry.emplace_back(record);
}

// Ends the validity of chart pointers handed out earlier, including those of replaced charts,
// unless their holder took a reference. It should run only when no game screen is using a chart.
void GameData::clearBlockAttributeMaps() {
    blockAttributeMap_.clear();
    retiredBlockAttributes_.clear();
}

// ---------------------------------------------------------------------------
// Downloads and previews

bool GameData::getSongIdIsDownLoadingList(int songId) const {
    return std::find(downloadSongs_.begin(), downloadSongs_.end(), songId) != downloadSongs_.end();
}

// False means there is nothing to fetch, which also covers packaged and unknown songs. Files are
// looked up by the row's mp3 and chart ids, which may differ from the song id.
bool GameData::IsNeedDownLoad(int songId) const {
    if (!getSongIdIsDownLoadingList(songId)) return false;
    const SongModel* song = getSongByID(songId);
    if (song == nullptr) return false;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(writableFile("mp3/" + key("%d.mp3", song->getSongMp3Id())))) return true;
    // The music is present at this point. A missing downloaded chart matters only for songs whose
    // update column is 0; for others loadSong can fall back on the packaged chart.
    return song->getSongUpdate() == 0 &&
           !files->isFileExist(writableFile("song/" + key("%d.csv", song->getSongCsvId())));
}

bool GameData::isHaveFileData(const std::string& fileName, bool preload) const {
    const std::string path = writableFile("mp3/" + fileName);
    if (!engine::FileUtils::getInstance()->isFileExist(path)) return false;
    if (preload) engine::AudioEngine::getInstance()->preloadBackgroundMusic(path);
    return true;
}

// Returns -1 for a preview that has no recorded state.
int GameData::getShiTingId(int previewId) const {
    const auto it = shiTingStates_.find(previewId);
    return it == shiTingStates_.end() ? -1 : it->second;
}

void GameData::setShiTingId(int previewId, int state) {
    shiTingStates_[previewId] = state;
}

namespace {

// The preview id whose file ("%dr.mp3") is the last component of path.
bool isPreviewPath(const std::string& path, int previewId) {
    // Compares the whole last component, so "mp3/112r.mp3" matches 112 but not 12. A path without
    // a slash is compared in full.
    const std::string file = key("%dr.mp3", previewId);
    const size_t slash = path.rfind('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, file) == 0;
}

}  // namespace

// Only a preview that is marked as downloading moves on, so a late report does not overwrite a
// failed state.
void GameData::updateDownLoadSongForMap(const std::string& path) {
    for (auto& [previewId, state] : shiTingStates_) {
        if (state == kPreviewDownloading && isPreviewPath(path, previewId)) state = kPreviewDownloaded;
    }
}

// Reports for files that are not awaited previews find no match and are dropped, so the caller can
// pass on progress for any download.
void GameData::updateDownLoadSongForProgress(const std::string& path, float percent) {
    std::vector<int> matching;
    for (auto& [previewId, state] : shiTingStates_) {
        if (state != kPreviewDownloading || !isPreviewPath(path, previewId)) continue;
        // Exactly -1 is the signal for failure. The state changes before the observers are told,
        // so one that asks getShiTingId sees the new state.
        if (percent == -1.0f) state = kPreviewFailed;
        matching.push_back(previewId);
    }
    // Observers may start other downloads: post once the map is left alone.
    for (int previewId : matching) {
        engine::NotificationCenter::getInstance()->postNotification(
            "onShiTingProgress", DownLoadSongForProgress::create(previewId, percent));
    }
}

// An id of -1 clears the selection but does not stop music that is playing. If the preview file is
// not there yet, the id is still remembered and nothing is played.
void GameData::setCurShiTingId(int previewId) {
    curShiTingId_ = previewId;
    if (previewId == -1) return;
    const std::string path = writableFile("mp3/" + key("%dr.mp3", previewId));
    if (!engine::FileUtils::getInstance()->isFileExist(path)) return;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->playBackgroundMusic(path, true);
    audio->setBackgroundMusicVolume(getBgmVolume());
}

// ---------------------------------------------------------------------------
// Adverts

bool GameData::addVideoMc() {
    // Admits one advert request at a time. False tells the caller that an earlier one is still
    // open; it ends with removeVideoMc or when the timer below runs out.
    if (!isVideoMcAllowed_) return false;
    isVideoMcAllowed_ = false;
    // The request frees itself after 10 seconds. The timer belongs to this
    // object rather than to the blocker, so it also runs when the blocker's
    // scene goes away first.
    engine::Director::getInstance()->getScheduler()->scheduleOnce(
        [](float) { GameData::getInstance()->isVideoMcAllowed_ = true; }, static_cast<void*>(this),
        kVideoMcSeconds, kVideoMcName);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The request counts as started even if no blocker can be shown, so the caller still gets true
    // here and for a missing sprite below.
    if (scene == nullptr) return true;
    MySprite* blocker = MySprite::create(
        "mask9.png", [](MySprite*) {}, ClickEffectNone);
    if (blocker == nullptr) return true;
    const engine::Size win = ozk_WinSize();
    const engine::Size size = blocker->getContentSize();
    // Stretches the image over the window: 720 wide with an image of 36 gives a scale of 20. An
    // empty image would mean dividing by zero.
    if (size.width > 0 && size.height > 0) {
        blocker->setScale(win.width / size.width, win.height / size.height);
    }
    blocker->setPosition(engine::Vec2(win.width * 0.5f, win.height * 0.5f));
    blocker->setOpacity(0);
    // Runs for the same time as the timer above, so input is not held up longer than the request
    // itself.
    blocker->runAction(
        engine::Sequence::create(engine::DelayTime::create(kVideoMcSeconds), engine::RemoveSelf::create()));
    scene->addChild(blocker, kVideoMcZOrder, kVideoMcName);
    return true;
}

// Closes the current request whatever its outcome and lets addVideoMc start another. An unread
// result is lost, so takeVideoResult copies it first.
void GameData::removeVideoMc() {
    isVideoMcAllowed_ = true;
    videoCallbackNum_ = kVideoPending;
    // Without this the old timer would go on running: after a request closed at 4 seconds, it
    // would free the next one too early. Only the running scene is searched for the blocker; one
    // in another scene removes itself.
    engine::Director::getInstance()->getScheduler()->unschedule(kVideoMcName, this);
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
        scene->removeChildByName(kVideoMcName);
    }
}

// Meant to be polled. A final result is delivered once, because removeVideoMc sets the field back
// to pending, and any value other than the two final ones reads as pending.
int GameData::takeVideoResult() {
    const int result = videoCallbackNum_;
    if (result != kVideoRewarded && result != kVideoNoReward) return kVideoPending;
    removeVideoMc();
    return result;
}

// The result is reset before the advert is requested, so that an outcome left from an earlier
// video is not taken for this one's.
void GameData::showVideo(const std::string& name, const std::string& type, const std::string& placement) {
    videoCallbackNum_ = kVideoPending;
    VideoAdsHandler::getInstance()->showVideo(nullptr, nullptr, name, "", type, placement);
}

// Asks the pacing rule that fits the occasion, with tab changes taking precedence over the
// new-user rule. The callback is either handed to the advert handler or run here at once.
void GameData::showInterstitialAd(std::function<void()> callback, bool isTab, const std::string& placement) {
    AdData* pacing = AdData::getInstance();
    bool granted = false;
    if (isTab) {
        granted = pacing->onShowAdsTab();
    } else if (newUser_ && isNewUserFirstFullAds_) {
        granted = pacing->onShowAdsNewUser();
        // Dropped only once an advert was granted. Until then a new user's requests outside tabs
        // stay with the new-user rule.
        if (granted) isNewUserFirstFullAds_ = false;
    } else {
        granted = pacing->onShowAdsGame();
    }
    if (granted) {
        FullAdsHandler::getInstance()->showFull(std::move(callback), false, false, placement);
        return;
    }
    // Have one ready for next time.
    MobileAdsLibrary::getInstance()->requestFullAds();
    // Without an advert the caller's next step still has to happen, so the callback runs before
    // this method returns. It may be empty.
    if (callback) callback();
}

// Hiding the banner requests nothing; showing it asks for an advert before making the banner
// visible.
void GameData::setBannterAdsVisible(bool visible) {
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    if (visible) ads->requestBannerAds();
    ads->setBannerVisible(visible);
}
