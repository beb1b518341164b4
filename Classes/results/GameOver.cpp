/*
 * Builds the result screen of a finished song, records what the run earned and leads on to another
 * song, a replay or home. The results go in through setResultData first; initView then builds the
 * view once, passing a growing delay from part to part so that they appear in turn. Best results,
 * star total, gold and gun progress are changed while the view is built, and the animations merely
 * show them afterwards. Parts hang by name under the "overPrompt" root, while the song name, gun
 * dialog, coins and download screen stand on the running scene and need their own cleanup. Choices
 * that leave the screen meet in close(), which takes effect once.
 */
#include "Classes/results/GameOver.h"

#include <algorithm>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/menus/DownLoadLayer.h"
#include "Classes/menus/GetGunDialog.h"
#include "Classes/menus/SongLayer.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "Classes/results/CollectRewardDialog.h"
#include "Classes/results/ResultRules.h"
#include "Classes/results/TopBarLayer.h"
#include "Classes/results/TopBarManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"

namespace {

const engine::Color3B kPanelTint(208, 170, 254);
const engine::Color3B kResultTextColor(188, 122, 230);
const engine::Color3B kRewardTextColor(113, 247, 255);
const engine::Color3B kVideoGoldColor(242, 84, 244);

// Timer keys.
constexpr const char* kMusicFadeKey = "GameOver.musicFade";
constexpr const char* kRatioKey = "GameOver.ratio";
// Both polls read their answer from the same takeVideoResult; with a key each, a poll stops itself
// and leaves the other timers running.
constexpr const char* kVideoPollKey = "GameOver.videoPoll";
constexpr const char* kNextSongPollKey = "GameOver.nextSongPoll";
constexpr const char* kShowGunDialogKey = "GameOver.showGetGunDialog";

// Gun progress bar: points per percent, and its start below the frame.
constexpr float kBarPointsPerPercent = 1.55f;
// The bar's y is 1.55 * percent - 193: at 0 percent it is -193, at 40 percent -131 and at 100
// percent -38.
constexpr float kBarOffset = -193.0f;
constexpr float kBarSeconds = 0.5f;
constexpr float kRatioStepSeconds = 0.1f;

// Where the screen's parts sit, from the top: the result panel, the gold
// reward 210 below its centre, the gun progress group between the reward and
// the song list (whose top is 650 below the top), the button bar.
float panelY(float winHeight) {
    return winHeight - 170.0f;
}
float gunGroupY(float winHeight) {
    // Counted from the top, 525 lies between the reward's centre at 170 + 210 = 380 and the song
    // list's top at 650.
    return winHeight - 525.0f;
}
// The star slots stand side by side from these offsets (their left ends).
constexpr float kSlotOffsets[3] = {-350.0f, -250.0f, -150.0f};
// Room kept between the song name and the top bar's star icon.
constexpr float kNameGap = 12.0f;
// The song name sits in the top bar's row, starting at `nameLeft` (world x);
// this is how wide it may be before it reaches the bar's star icon (0 without
// a top bar).
float songNameRoom(float nameLeft) {
    // Each link of the chain bar, plate, icon may be missing, and the first missing one leads to
    // the result 0.
    TopBarLayer* bar = TopBarManager::getInstance()->getTopBarLayer();
    engine::Node* plate = bar != nullptr ? bar->getChildByName("mStarsDi") : nullptr;
    engine::Node* icon = plate != nullptr ? plate->getChildByName("mStarsIcon") : nullptr;
    if (icon == nullptr) return 0.0f;
    // With the icon's left end at x 500 and the name starting at 40, the room is 500 - 12 - 40 =
    // 448. The result is negative when the name starts beyond the icon, so the caller tests for
    // more than 0.
    return icon->convertToWorldSpace(engine::Vec2::ZERO).x - kNameGap - nameLeft;
}
constexpr float kButtonBarY = 280.0f;
constexpr const char* kButtonBarPicture = "over/js_bg_8.png";
constexpr float kSideButtonOffset = 265.0f;

// The star rewards of a song, or the defaults without one.
ResultRules::StarRewards starRewards(const SongModel* song) {
    if (song == nullptr) return ResultRules::kDefaultStarRewards;
    return {song->getSongStar1(), song->getSongStar2(), song->getSongStar3()};
}

// The middle anchor makes a position name the label's centre. The result is null when creation
// fails, which the callers test before placing it.
MySelfLabelTTF* textLabel(const std::string& text, float size, const engine::Color3B& color) {
    MySelfLabelTTF* label = MySelfLabelTTF::create(text, size, color);
    if (label != nullptr) label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    return label;
}

// A button of the bar with its icon centred on it.
MySprite* barButton(const std::string& image, const std::string& icon, const MySprite::Callback& callback) {
    MySprite* button = ozk_CreateMySprite(image, callback, ClickEffectScale);
    if (button == nullptr) return nullptr;
    // An empty icon name leaves the button bare, for pictures that need nothing on top and for
    // callers that add their own content.
    if (!icon.empty()) {
        engine::Sprite* iconSprite = ozk_CreateSprite(icon);
        iconSprite->setPosition(perVec(0.5f, 0.5f, button));
        button->addChild(iconSprite, 1, "Icon");
    }
    return button;
}

void setLabelText(engine::Node* node, const std::string& text) {
    // The cast of a null pointer or of a node that is no label gives null, so a missing label is
    // passed over silently.
    if (auto* label = dynamic_cast<engine::Label*>(node)) label->setString(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and the result record

GameOver::~GameOver() {
    // The dialog's callbacks point at this screen.
    if (gunDialog_ && gunDialog_->getParent() != nullptr) gunDialog_->removeFromParent();
    // The name label is a child of the scene, not of this node, so it would stay on the stage if
    // only this screen's children went.
    removeSongName();
}

GameOver* GameOver::create() {
    return engine::Factory::create<GameOver>();
}

bool GameOver::init() {
    if (!Node::init()) return false;
    setContentSize(ozk_WinSize());
    return true;
}

void GameOver::setResultData(int processed, int noteCount, int stars, int diamonds, int score,
                             int perfectPlus, int perfect, int good) {
    // The values are copied by position and read back through ResultIndex constants, so their
    // order here has to match that enum.
    const int values[kResultCount] = {processed, noteCount,   stars,   diamonds,
                                      score,     perfectPlus, perfect, good};
    std::copy(std::begin(values), std::end(values), std::begin(resultData_));
}

void GameOver::setResultData(const std::array<int, kResultCount>& values) {
    std::copy(values.begin(), values.end(), std::begin(resultData_));
}

void GameOver::setResultData(ResultIndex index, int value) {
    // An index outside the table is ignored on writing, and getResultData answers 0 for it, so
    // neither touches memory beyond the array.
    if (index >= 0 && index < kResultCount) resultData_[index] = value;
}

int GameOver::getResultData(ResultIndex index) const {
    return index >= 0 && index < kResultCount ? resultData_[index] : 0;
}

engine::Node::Record GameOver::inspectRecord() const {
    // The names pair with the values by position: a new result needs its name at the same place
    // here as in setResultData.
    static const char* const kNames[kResultCount] = {"processed", "noteCount",   "stars",   "diamonds",
                                                     "score",     "perfectPlus", "perfect", "good"};
    Record record{{"song", GameData::getInstance()->getCurSong()}};
    for (int i = 0; i < kResultCount; ++i) record.emplace_back(kNames[i], resultData_[i]);
    return record;
}

engine::Node* GameOver::root() const {
    // Null before initView and again after close() has removed the view, so code that can run late
    // has to test the result.
    return getChildByName("overPrompt");
}

void GameOver::trackSongEvent(const std::string& event) const {
    // The name is empty when the current song isn't found; the event then goes out without its
    // SONG_NAME parameter.
    if (songName_.empty()) {
        track_firebase_event(event);
    } else {
        track_firebase_event(event, "SONG_NAME", songName_);
    }
}

// ---------------------------------------------------------------------------
// Opening

void GameOver::initView() {
    // Building twice would add a second root and pay the gold reward a second time.
    if (viewBuilt_) return;
    viewBuilt_ = true;
    GameData* data = GameData::getInstance();

    startMusicFade();
    data->setBannterAdsVisible(true);

    // The flag is read once and cleared at once, so that a later run doesn't inherit it; the kept
    // copy goes into the "enter_overpage" event.
    isReplayStart_ = data->getIsReplayStart();
    data->setIsReplayStart(false);

    // The song may be null. The screen still opens then, with an empty name and the like mark off.
    const SongModel* song = data->getSongByID(data->getCurSong());
    songName_ = song != nullptr ? song->getSongName() : std::string();
    isLike_ = song != nullptr && song->getSongIsLike();

    // The transparent full-screen root that keeps touches from the play
    // layer below.
    engine::Layer* overPrompt = engine::Layer::create();
    addChild(overPrompt, 0, "overPrompt");
    ozk_SwallowAllTouches(overPrompt);
    data->addBg(overPrompt, false);

    // Seconds until the next part appears. addGameOverSong lengthens it by one star step for each
    // star reached; the gun group and the song list hand it on unchanged.
    float delay = 0.2f;
    delay = addGameOverSong(delay);
    delay = addGunNodeRatio(delay);
    delay = addSongList(delay);
    addGameOverBtn(delay);

    const std::string stars = ozk_formatText("%d", resultData_[kResultStars]);
    // The first and the second started game report under event names of their own; later games
    // send neither.
    if (data->getUserStartGameNum() == 1) {
        track_firebase_event("rookie_overpage", "Star", stars);
    } else if (data->getUserStartGameNum() == 2) {
        track_firebase_event("rookie_secondoverpage", "Star", stars);
    }
}

void GameOver::startMusicFade() {
    GameData* data = GameData::getInstance();
    // The music starts at a share of the player's volume, and onMusicFadeTick raises it from
    // there.
    data->onPlayLastSong();
    engine::AudioEngine::getInstance()->setBackgroundMusicVolume(ResultRules::kMusicStartShare *
                                                                 data->getBgmVolume());
    musicFadeTicks_ = 0;
    musicFade_ = ResultRules::kMusicFadeStart;
    schedule([this](float) { onMusicFadeTick(); }, ResultRules::kMusicFadeSeconds, kMusicFadeKey);
}

// The fade depends on the number of ticks, not on measured time. The factor is worked out on every
// tick, but reaches the music only on ticks that musicFollowsFactor accepts.
void GameOver::onMusicFadeTick() {
    ++musicFadeTicks_;
    musicFade_ = ResultRules::musicFadeFactor(musicFadeTicks_);
    if (ResultRules::musicFollowsFactor(musicFadeTicks_)) {
        // The player's volume is read anew here, so a setting changed during the fade is
        // respected.
        engine::AudioEngine::getInstance()->setBackgroundMusicVolume(musicFade_ *
                                                                     GameData::getInstance()->getBgmVolume());
    }
    // The timer ends itself once the factor reaches full volume.
    if (musicFade_ >= 1.0f) unschedule(kMusicFadeKey);
}

void GameOver::onExit() {
    GameData::getInstance()->setBannterAdsVisible(false);
    // The timers' callbacks work on this screen's view and dialog, so the fade, the polls and the
    // pending dialog end when it leaves the stage.
    unscheduleAllCallbacks();
    // Stars still flying are already in the total: the top bar shows them now.
    if (starsInFlight_ > 0) {
        if (TopBarLayer* bar = TopBarManager::getInstance()->getTopBarLayer()) {
            // Only the stars that haven't landed are released: of two gained stars with one
            // already landed, this passes 1.
            bar->releaseStars(starsInFlight_);
            bar->updateView();
        }
        // A zero count keeps a star's landing callback from releasing the same star again.
        starsInFlight_ = 0;
    }
    removeSongName();
    // A new-gun dialog belongs to this screen: it goes with it.
    if (gunDialog_) {
        if (gunDialog_->getParent() != nullptr) gunDialog_->removeFromParent();
        gunDialog_.reset();
    }
    Node::onExit();
}

void GameOver::onSpAc(engine::Node* node, float delay, float scale) {
    ozk_PopInAfter(node, delay, scale);
}

void GameOver::onSpAcFade(engine::Node* node, float delay) {
    if (node == nullptr) return;
    // FadeIn raises the opacity from 0, so the node has to be invisible during the delay too.
    node->setOpacity(0);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeIn::create(0.2f)));
}

// ---------------------------------------------------------------------------
// Song result

float GameOver::addGameOverSong(float delay) {
    // Works in a fixed order: new bests are stored, the panel is built with its star and score
    // animations, then the gold is paid. The returned delay tells the next part when the last star
    // has had its turn.
    GameData* data = GameData::getInstance();
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    engine::Node* parent = root();
    const engine::Size win = ozk_WinSize();
    const int stars = ResultRules::clampStars(resultData_[kResultStars]);
    const int score = resultData_[kResultScore];

    SongModel* song = data->getSongByID(data->getCurSong());
    // Taken before setSongStar overwrites the best, since the star slots below need the old value
    // to tell new stars from those earned earlier.
    int previousBestStars = 0;
    if (song != nullptr) {
        previousBestStars = song->getSongStar();
        // An equal or lower score leaves both the model and the stored record as they are.
        if (score > song->getSongBestTiles()) {
            song->setSongBestTiles(score);
            store->setIntegerForKey(ozk_formatText("SongBestTiles%d", song->getSongId()), score);
        }
        if (stars > song->getSongStar()) {
            // With an old best of 1 and a result of 3 the gain is 2: the total grows by 2 and the
            // top bar holds 2 back until they land.
            const int gained = stars - song->getSongStar();
            song->setSongStar(stars);
            store->setIntegerForKey(ozk_formatText("mSongStar%d", song->getSongId()), stars);
            // The total is the sum of the stored bests: it grows now, whatever
            // the player taps next. The top bar counts the new stars in as
            // they land.
            data->setStarsNum(data->getStarsNum() + gained);
            starsInFlight_ = gained;
            if (TopBarLayer* bar = TopBarManager::getInstance()->getTopBarLayer()) bar->holdBackStars(gained);
        }
    }

    const int percent =
        ResultRules::chartPercent(resultData_[kResultProcessed], resultData_[kResultNoteCount]);
    // The values follow in the same order as the names and use the same separator, so a new field
    // has to be added at the same place in both.
    track_firebase_event_list("enter_overpage", "SONG_NAME;percent;star;is_replay",
                              songName_ + ";" + ozk_formatText("%d", percent) + ";" +
                                  ozk_formatText("%d", stars) + ";" + (isReplayStart_ ? "true" : "false"));

    // The result panel with the song's name.
    engine::Sprite* panel = ozk_CreateSprite("over/js_bg_6.png");
    panel->setColor(kPanelTint);
    panel->setPosition(win.width * 0.5f, panelY(win.height));
    parent->addChild(panel, 1, "mGameOverSongBg");
    onSpAc(panel, delay, 1.0f);
    const engine::Vec2 centre = perVec(0.5f, 0.5f, panel);
    // The point is given in world coordinates because the label goes on the scene, not on the
    // panel. The panel's width less 60 is the limit used when the top bar offers no room.
    addSongName(parent->convertToWorldSpace(panel->getPosition()) +
                    engine::Vec2(-320.0f, panel->getContentSize().height * 0.5f + 5.0f),
                panel->getContentSize().width - 60.0f, delay);
    data->playEffect("mp3/baoxiang.mp3");

    // Three star slots; the stars reached light up one after another.
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* slot = ozk_CreateSprite("over/js_ic_1_2.png");
        slot->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
        slot->setPosition(centre + engine::Vec2(kSlotOffsets[i], 0.0f));
        panel->addChild(slot, 1, ozk_formatText("mStarSlot%d", i));
        // Slots beyond the result keep the unlit picture and get no action.
        if (i >= stars) continue;
        const bool isNewStar = ResultRules::isNewStar(i, previousBestStars);
        // Slot i lights up i star steps after the panel's delay, so the first one comes without
        // extra wait. The action runs on the slot itself, so the captured slot pointer lives as
        // long as the action does.
        slot->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay + kStarStep * static_cast<float>(i)),
            engine::CallFunc::create([this, slot, i, isNewStar] { showStarEffect(slot, i, isNewStar); })));
    }
    // A full result adds a sound and two particle bursts, one at each side edge of the window at
    // the panel's height.
    if (stars == 3) {
        panel->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay + 0.93f), engine::CallFunc::create([this] {
                GameData::getInstance()->playEffect("mp3/gssh.mp3");
                const engine::Size size = ozk_WinSize();
                const float xs[2] = {0.0f, size.width};
                for (float x : xs) {
                    engine::ParticleSystem* burst = engine::ParticleSystem::create("over/js_tx_1.plist");
                    if (burst == nullptr) continue;
                    // Nothing keeps a pointer to the burst, so it has to remove itself when it
                    // ends.
                    burst->setAutoRemoveOnFinish(true);
                    burst->setPosition(x, size.height - 170.0f);
                    root()->addChild(burst, 20, "mThreeStarBurst");
                }
            })));
    }

    // Score and judgement counts: the score stands on the centre line, the
    // counts below it.
    if (engine::LabelBMFont* scoreLabel =
            engine::LabelBMFont::create(ozk_formatText("%d", score), "over/js_t_1.fnt")) {
        scoreLabel->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
        scoreLabel->setPosition(centre + engine::Vec2(180.0f, 0.0f));
        panel->addChild(scoreLabel, 1, "mGameOverSongScoreLabel");
        // The label is centred 180 right of the panel's centre, so its half width may reach to 20
        // before the right edge. For a panel 700 wide that is 2 * (700 - 350 - 180 - 20) = 300.
        ozk_FitWidth(scoreLabel, 2.0f * (panel->getContentSize().width - centre.x - 180.0f - 20.0f));
    }
    const char* rowTitles[3] = {"Perfect+:", "Perfect:", "Good:"};
    // Titles, counts and offsets are read with the same index, so the three arrays have to keep
    // the same order.
    const int rowCounts[3] = {resultData_[kResultPerfectPlus], resultData_[kResultPerfect],
                              resultData_[kResultGood]};
    const float rowOffsets[3] = {-30.0f, -70.0f, -110.0f};
    for (int i = 0; i < 3; ++i) {
        if (MySelfLabelTTF* row = textLabel(std::string(rowTitles[i]) + ozk_formatText("%d", rowCounts[i]),
                                            26.0f, kResultTextColor)) {
            row->setPosition(centre + engine::Vec2(180.0f, rowOffsets[i]));
            panel->addChild(row, 1, ozk_formatText("mResultRow%d", i));
        }
    }

    // The gold reward, paid at once.
    goldReward_ = ResultRules::goldReward(starRewards(song), stars, resultData_[kResultDiamonds]);
    engine::Sprite* rewardPlate = ozk_CreateSprite("over/js_bg_3.png");
    rewardPlate->setPosition(centre + engine::Vec2(0.0f, -210.0f));
    panel->addChild(rewardPlate, 1, "mDiamondDi");
    if (MySelfLabelTTF* rewardLabel =
            textLabel(ozk_formatText("+%d", goldReward_), 50.0f, kRewardTextColor)) {
        rewardLabel->setPosition(perVec(0.5f, 0.5f, rewardPlate));
        rewardPlate->addChild(rewardLabel, 1, "mDiamondLabel");
    }
    // The gold is stored before the notification goes out, so that listeners read the new total. A
    // reward of 0 still shows "+0" but changes and posts nothing.
    if (goldReward_ > 0) {
        data->setGoldNum(data->getGoldNum() + goldReward_);
        engine::NotificationCenter::getInstance()->postNotification(TopBarLayer::kUpdateGold);
    }
    // Two stars make the next part wait two star steps longer; without stars it follows with no
    // extra wait.
    return delay + kStarStep * static_cast<float>(stars);
}

void GameOver::addSongName(const engine::Vec2& at, float maxWidth, float delay) {
    // The name is centred on the line 5 above the panel's top: the top bar's
    // row, left of the bar's star icon. It is drawn over the bar (and under
    // the dialogs), so it stands on the running scene while this screen is
    // up.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    MySelfLabelTTF* name = MySelfLabelTTF::create(songName_, 40.0f, kResultTextColor);
    // Without a running scene or a label no name is shown, and songNameLabel_ stays empty, which
    // removeSongName accepts.
    if (scene == nullptr || name == nullptr) return;
    name->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    // The caller's world point is converted, since the label is positioned as a child of the
    // scene.
    name->setPosition(scene->convertToNodeSpace(at));
    scene->addChild(name, kSongNameZOrder, kSongNameName);
    // The room is 0 without a star icon and below 0 when the name starts beyond it; both cases
    // fall back to the width the caller derived from the panel.
    const float room = songNameRoom(at.x);
    ozk_FitWidth(name, room > 0.0f ? room : maxWidth);
    onSpAcFade(name, delay);
    // The kept reference is the way back to a label that isn't under this node; removeSongName
    // uses it.
    songNameLabel_.reset(name);
}

void GameOver::removeSongName() {
    // Can be called repeatedly: onExit and the destructor both do so, and the second call finds
    // the reference empty. The parent test covers a label that the scene has already let go.
    if (songNameLabel_ && songNameLabel_->getParent() != nullptr) songNameLabel_->removeFromParent();
    songNameLabel_.reset();
}

// Runs when a slot's turn comes: it swaps the picture, plays the sound and adds the effects, and
// for a new star also prepares the flight to the top bar.
void GameOver::showStarEffect(engine::Node* slot, int /*index*/, bool isNewStar) {
    GameData* data = GameData::getInstance();
    // The slot lights up under the burst and stays lit.
    ozk_SetPicture(slot, "over/js_ic_1.png");
    // The sound's number follows the count of stars lit so far and is held at 3, so no file beyond
    // gsxx_3 is asked for.
    data->playEffect(ozk_formatText("mp3/gsxx_%d.mp3", std::min(starSoundCount_, 3)).c_str());
    ++starSoundCount_;

    const engine::Vec2 centre = perVec(0.5f, 0.5f, slot);
    if (engine::ParticleSystem* particles = engine::ParticleSystem::create("over/js_xingxing_tx_1.plist")) {
        particles->setScale(1.3f);
        particles->setPosition(centre);
        particles->setAutoRemoveOnFinish(true);
        slot->addChild(particles, 2, "mStarParticle");
    }
    // The armature is created by name, which works only after its data has been loaded from this
    // file.
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("over/js_xingxing_1.ExportJson");
    if (engine::Armature* armature = engine::Armature::create("js_xingxing_1")) {
        armature->setScale(0.8f);
        armature->setPosition(centre);
        slot->addChild(armature, 3, "mStarArmature");
        // The armature stays in its initial pose if the data holds no such movement.
        if (armature->getAnimation()->hasMovement("Animation1")) armature->getAnimation()->play("Animation1");
    }
    // Stars already counted in an earlier best light up but don't fly, since they add nothing to
    // the total. The half second lets the burst show before the flying copy leaves.
    if (isNewStar) {
        slot->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.5f),
                                     engine::CallFunc::create([this, slot] { launchFlyingStar(slot); })));
    }
}

// Sends a copy of the star from the slot to the top bar's star icon; the slot itself stays lit.
// The copy hangs on the root, so it can cross the whole screen above the other parts.
void GameOver::launchFlyingStar(engine::Node* slot) {
    engine::Node* parent = root();
    if (parent == nullptr) return;
    engine::Sprite* star = ozk_CreateSprite("over/js_ic_1.png");
    // The slot's centre passes through world coordinates, because slot and root have different
    // origins.
    star->setPosition(parent->convertToNodeSpace(slot->convertToWorldSpace(perVec(0.5f, 0.5f, slot))));
    parent->addChild(star, 30, "mFlyingStar");
    const float starWidth = star->getContentSize().width;
    // The star shrinks to half the slot's width: for a slot 100 wide and a star 80 wide the scale
    // is 50 / 80 = 0.625. A picture without width gets 0.5, which avoids a division by zero.
    const float endScale = starWidth > 0.0f ? slot->getContentSize().width * 0.5f / starWidth : 0.5f;
    const engine::Vec2 target = parent->convertToNodeSpace(GameData::getInstance()->getStarsIconPos());
    // Move, turn and shrink last the same 0.75 seconds. The landing callback comes after them and
    // before the removal, so it runs while the star still exists.
    star->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(0.75f, target), engine::RotateBy::create(0.75f, 732.0f),
                              engine::ScaleTo::create(0.75f, endScale)),
        engine::CallFunc::create([this] {
            GameData::getInstance()->playEffect("mp3/get_star.mp3");
            // Each landing hands one held-back star to the bar. The test keeps the count from
            // going below zero after onExit has released the rest.
            if (starsInFlight_ > 0) {
                --starsInFlight_;
                if (TopBarLayer* bar = TopBarManager::getInstance()->getTopBarLayer()) bar->releaseStars(1);
            }
            // Posted after the release, so that listeners already see the star as landed.
            engine::NotificationCenter::getInstance()->postNotification(TopBarLayer::kUpdateStars);
        }),
        engine::RemoveSelf::create()));
}

// ---------------------------------------------------------------------------
// Gun progress

float GameOver::addGunNodeRatio(float delay) {
    // Advances and stores the progress first, then draws the change from the old to the new value,
    // and finally prepares a dialog if a gun was won or a gift is due.
    GameData* data = GameData::getInstance();
    engine::Node* parent = root();
    const engine::Size win = ozk_WinSize();
    const int stars = ResultRules::clampStars(resultData_[kResultStars]);

    const float progress = data->getGunUnlockProgress();
    // Worked out before the first-game flag is cleared below, because the test reads that flag.
    const bool giftDue = ResultRules::isGiftDue(data->getFirstGame(), data->getRewardType());
    if (data->getFirstGame()) {
        track_firebase_event("rookie_present");
        data->setFirstGame(false);
    }

    // The first gun in index order that still counts as a progress gun becomes the target; later
    // matches are not looked at.
    GunModel* gun = nullptr;
    for (int i = 0; i < data->getGunCount(); ++i) {
        GunModel* candidate = data->getGunByIndex(i);
        if (candidate == nullptr) continue;
        if (!ResultRules::isProgressGun(candidate->getGunType(), candidate->getGunNeedStar(),
                                        data->getChickenGun(candidate)))
            continue;
        gun = candidate;
        break;
    }

    // Without a target gun the progress stays as it was, and the gain below is 0.
    float newProgress = progress;
    if (gun != nullptr) {
        // Kept as a member, since the dialog is shown later and its finish callback equips this
        // gun.
        gunTarget_ = gun->getGunId();
        const ResultRules::ProgressStep step = ResultRules::advanceProgress(
            progress, ResultRules::progressGain(gun->getGunRewardExp(), stars, gun->getGunIndex()));
        // A win is written to both the model, as type 0, and the settings, as true under the gun's
        // own key, so that it outlasts this session.
        if (step.gunWon) {
            gun->setGunType(0);
            engine::SettingsStore::getInstance()->setBoolForKey(ozk_formatText("GunType%d", gunTarget_),
                                                                true);
        }
        newProgress = step.progress;
        data->setGunUnlockProgress(newProgress);
    }
    // Label and bar work in whole percents, cut off rather than rounded: 33.4 to 41.9 is shown as
    // 33 to 41, a gain of 8. The stored progress keeps its fraction.
    oldProgress_ = static_cast<int>(progress);
    newProgress_ = static_cast<int>(newProgress);
    progressGain_ = newProgress_ - oldProgress_;

    const engine::Vec2 groupPosition(win.width * 0.5f, gunGroupY(win.height));
    // The button is built in both cases. Without a target gun it takes the group's place at once;
    // otherwise it waits hidden until onGunDialogQuit shows it.
    engine::Node* videoButton = addVideoButton(parent, groupPosition);
    if (gun == nullptr) {
        onSpAc(videoButton, delay, 0.8f);
        return delay;
    }
    if (videoButton != nullptr) videoButton->setVisible(false);

    // Frame, the clipped rising bar, the marker and the percentage.
    engine::Sprite* frame = ozk_CreateSprite("over/js_bg_2.png");
    frame->setPosition(groupPosition);
    parent->addChild(frame, 2, "mGunNode");
    onSpAc(frame, delay, 1.0f);

    engine::Sprite* stencil = ozk_CreateSprite("over/js_bg_2_2.png");
    // The stencil sets the area in which the bar can be seen, so the bar can start far below and
    // rise into view.
    stencil->setPosition(perVec(0.5f, 0.5f, frame));
    engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
    frame->addChild(clipper, 1, "mClippRewardNode");
    engine::Sprite* bar = ozk_CreateSprite("over/js_bg_2_3.png");
    bar->setPosition(frame->getContentSize().width * 0.5f,
                     kBarPointsPerPercent * static_cast<float>(oldProgress_) + kBarOffset);
    clipper->addChild(bar, 1, "mGunNodeBar");
    // A gain of 8 percent lifts the bar by 8 * 1.55 = 12.4 points within half a second.
    bar->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::MoveBy::create(
            kBarSeconds, engine::Vec2(0.0f, kBarPointsPerPercent * static_cast<float>(progressGain_)))));
    // The four turns of 1, -1, -1 and 1 degrees add up to zero, so the fill rocks about its rest
    // position and doesn't drift. It is a separate action and runs alongside the rise.
    if (newProgress_ > 0) {
        bar->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::RotateBy::create(0.5f, 1.0f), engine::RotateBy::create(0.5f, -1.0f),
            engine::RotateBy::create(0.5f, -1.0f), engine::RotateBy::create(0.5f, 1.0f))));
    }

    // The gun the bar is filling up for, in the middle of the box over the
    // fill, whose level shows at both sides of it.
    if (!gun->getGunImage().empty()) {
        engine::Sprite* picture = ozk_CreateSprite(gun->getGunImage());
        picture->setPosition(perVec(0.5f, 0.5f, frame));
        // The picture is kept 40 narrower than the stencil, which leaves the fill visible beside
        // it.
        ozk_FitWidth(picture, stencil->getContentSize().width - 40.0f);
        frame->addChild(picture, 3, "mGunImage");
    }

    engine::Sprite* marker = ozk_CreateSprite("over/js_bg_2_4.png");
    marker->setPosition(frame->getContentSize().width * 0.5f, 0.0f);
    frame->addChild(marker, 2, "mGunNodeRatioDi");
    // The label starts at the old percentage; addRatioCount then finds it by name and counts it
    // up.
    if (MySelfLabelTTF* ratio =
            textLabel(ozk_formatText("%d%%", oldProgress_), 32.0f, engine::Color3B::WHITE)) {
        ratio->setPosition(perVec(0.5f, 0.5f, marker));
        marker->addChild(ratio, 1, "mGunNodeRatio");
    }
    addRatioCount(delay);

    // A won gun takes precedence over the gift, so at most one dialog is prepared here.
    // newProgress_ keeps its full value, so bar and label still run to the end although the stored
    // progress starts again at 0.
    if (ResultRules::isProgressComplete(newProgress_)) {
        // The gun is won: the bar starts again, the dialog presents the gun.
        data->setGunUnlockProgress(0.0f);
        // The extra half second equals the bar's rise, so the dialog appears when the bar has
        // arrived.
        prepareGetGunDialog(gunTarget_, GetGunDialog::kKindProgressGun, delay + 0.5f);
    } else if (giftDue) {
        // The one-time gift of a skin and a song.
        prepareGetGunDialog(giftGun_, GetGunDialog::kKindGift, delay + 0.5f);
        // The gift test reads this value together with the first-game flag.
        data->setRewardType(1);
    }
    return delay;
}

void GameOver::addRatioCount(float delay) {
    // Without a gain the label already shows the final value and no timer is needed.
    if (progressGain_ <= 0) return;
    progressTickCount_ = ResultRules::ratioCount(progressGain_).steps;
    progressTicks_ = 0;
    // The repeat argument leaves out the first run, hence one less than the number of steps. The
    // start delay is the bar's own, so label and bar set off together.
    schedule(
        [this](float) {
            ++progressTicks_;
            const int shown = ResultRules::ratioShown(oldProgress_, progressGain_, progressTicks_);
            // The label is looked up anew on each tick instead of being captured, so a view that
            // has gone meanwhile just makes the tick do nothing.
            engine::Node* frame = root() != nullptr ? root()->getChildByName("mGunNode") : nullptr;
            engine::Node* marker = frame != nullptr ? frame->getChildByName("mGunNodeRatioDi") : nullptr;
            if (marker != nullptr)
                setLabelText(marker->getChildByName("mGunNodeRatio"), ozk_formatText("%d%%", shown));
        },
        kRatioStepSeconds, static_cast<unsigned int>(progressTickCount_ - 1), delay, kRatioKey);
}

// Only builds and places the button; showing, hiding and popping it in is left to the caller. The
// result may be null.
engine::Node* GameOver::addVideoButton(engine::Node* parent, const engine::Vec2& position) {
    MySprite* button = ozk_CreateMySprite(
        "over/AD2.png", [this](MySprite*) { onVideoButton(); }, ClickEffectScale);
    if (button == nullptr) return nullptr;
    button->setPosition(position);
    parent->addChild(button, 3, "adReceiveSp");
    const std::string amount = ozk_formatText("%d", kVideoRewardGold);
    // The coloured copy lies 2 right of and 2 below the white one and is drawn first, which makes
    // it the shadow.
    if (MySelfLabelTTF* shadow = textLabel(amount, 40.0f, kVideoGoldColor)) {
        shadow->setPosition(perVec(0.62f, 0.5f, button) + engine::Vec2(2.0f, -2.0f));
        button->addChild(shadow, 1, "mGoldLabel");
    }
    if (MySelfLabelTTF* label = textLabel(amount, 40.0f, engine::Color3B::WHITE)) {
        label->setPosition(perVec(0.62f, 0.5f, button));
        button->addChild(label, 2, "mGoldLabelTop");
    }
    // The random start keeps the shine from beginning at the same moment on every visit.
    createSlashOnNode(button, "over/AD2.png", "over/js_bt_1_2.png", 0.5f, 0.01f, true, 5.0f,
                      static_cast<float>(engine::Random::getInstance()->real(0.5, 1.5)), false);
    return button;
}

void GameOver::onVideoButton() {
    GameData* data = GameData::getInstance();
    data->playEffect("mp3/btn.mp3");
    // When addVideoMc refuses, no video is asked for and no poll starts.
    if (!data->addVideoMc()) return;
    data->showVideo("OVERPAGE_DIA", "gaindiamond", "settlement");
    schedule([this](float) { updateVideoCallback(); }, kPollSeconds, kVideoPollKey);
}

// A pending result keeps the poll going, and any other ends it. Only a rewarded video goes on to
// the coins.
void GameOver::updateVideoCallback() {
    GameData* data = GameData::getInstance();
    const int result = data->takeVideoResult();
    if (result == GameData::kVideoPending) return;
    unschedule(kVideoPollKey);
    if (result != GameData::kVideoRewarded) return;
    engine::Node* button = root() != nullptr ? root()->getChildByName("adReceiveSp") : nullptr;
    // Fallback start of the coins for the case that the view, and with it the button, has gone.
    engine::Vec2 from = perVec(0.5f, 0.5f);
    if (button != nullptr) {
        from = button->convertToWorldSpace(perVec(0.5f, 0.5f, button));
        button->setVisible(false);
    }
    // The coins go on the running scene and start 0.2 s later, so that the
    // reward is paid even if this screen closes meanwhile.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    CollectRewardDialog* collect = CollectRewardDialog::create(LOTTERY_REWARD_GOLD, kVideoRewardGold);
    if (scene == nullptr || collect == nullptr) return;
    scene->addChild(collect, GetGunDialog::kZOrder);
    collect->setInitPos(from);
    collect->setEndPos(TopBarManager::getInstance()->getGoldIconGlobalPos());
    collect->setNeedSaveRewardResult(true);
    collect->setDelayTimes(0.2f);
    collect->initView();
}

// Builds the dialog at once but hidden, and lets a timer show it after showDelay seconds, when the
// bar's animation is over.
void GameOver::prepareGetGunDialog(int id, int kind, float showDelay) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    GetGunDialog* dialog = GetGunDialog::create();
    if (scene == nullptr || dialog == nullptr) return;
    dialog->initView(id, kind, giftSong_);
    dialog->setVisible(false);
    const bool gift = kind == GetGunDialog::kKindGift;
    // The dialog belongs to this screen: it goes when the screen leaves the
    // stage or is destroyed, so its callbacks never outlive the screen.
    dialog->setFinishCallback([this, gift](engine::Ref* sender) { onGunDialogFinished(sender, gift); });
    // Only the won-gun dialog reports quitting, which brings the video button back in place of the
    // gun group.
    if (!gift) dialog->setQuitCallback([this](engine::Ref*) { onGunDialogQuit(); });
    scene->addChild(dialog, GetGunDialog::kZOrder, GetGunDialog::kName);
    // The kept reference lets onExit and the destructor take the dialog off the scene, of which it
    // is a child.
    gunDialog_.reset(dialog);
    scheduleOnce([this](float) { showGetGunDialog(); }, showDelay, kShowGunDialogKey);
}

void GameOver::showGetGunDialog() {
    // The dialog may have gone between the scheduling and this call.
    if (!gunDialog_) return;
    gunDialog_->setVisible(true);
    // Just the dialog's inner panel pops in; the dialog node itself appears at full size at once.
    ozk_PopIn(gunDialog_->getChildByName("mDi"));
    GameData::getInstance()->playEffect("mp3/tanchuang.mp3");
}

void GameOver::onGunDialogFinished(engine::Ref* sender, bool gift) {
    // openSong can close this screen and remove it from its parent. The extra reference keeps the
    // object alive until this method has returned.
    engine::RefPtr<GameOver> keep(this);
    GameData* data = GameData::getInstance();
    int songId = giftSong_;
    if (gift) {
        track_firebase_event("rookie_secondpresent");
        data->setCurSkin(0);
    } else {
        // The won gun becomes the current one, with gun 1 standing in when no target was set. The
        // song to open is the next free one, or the fixed fallback when there is none.
        data->setCurGun(gunTarget_ != 0 ? gunTarget_ : 1);
        const SongModel* next = data->getNextSongByIDFree(data->getCurSong());
        songId = next != nullptr ? next->getSongId() : kFallbackNextSongId;
    }
    // The dialog goes first, so that it doesn't stay above a download screen that openSong may put
    // on the same scene.
    if (auto* dialog = dynamic_cast<engine::Node*>(sender)) dialog->removeFromParent();
    gunDialog_.reset();
    // Kept for the download case, whose finish callback reads it later.
    songToOpen_ = songId;
    openSong(songId);
}

void GameOver::onGunDialogQuit() {
    gunDialog_.reset();
    engine::Node* parent = root();
    if (parent == nullptr) return;
    // Group and button share one position, so one has to be hidden before the other is shown.
    if (engine::Node* group = parent->getChildByName("mGunNode")) group->setVisible(false);
    if (engine::Node* button = parent->getChildByName("adReceiveSp")) {
        button->setVisible(true);
        onSpAc(button, 0.0f, 0.8f);
    }
}

// ---------------------------------------------------------------------------
// Song list and buttons

float GameOver::addSongList(float delay) {
    SongLayer* songs = SongLayer::create();
    if (songs == nullptr) return delay;
    // The list runs from 90 to 650 below the top, through the button bar's
    // place: it shows above the bar only, and touches on and below the bar
    // never reach its hidden rows.
    const engine::Size win = ozk_WinSize();
    // This sprite is created only to learn the picture's height. With a picture 120 high the bar's
    // top is at 280 + 60 = 340.
    const float barTop = kButtonBarY + ozk_CreateSprite(kButtonBarPicture)->getContentSize().height * 0.5f;
    engine::Node* window = engine::Node::create();
    // The stencil is a plain node whose size marks the visible part: everything from the bar's top
    // to the window's top.
    window->setContentSize(engine::Size(win.width, win.height - barTop));
    window->setPosition(0.0f, barTop);
    engine::ClippingNode* listClip = engine::ClippingNode::create(window);
    root()->addChild(listClip, 5, "mSongListClip");
    listClip->addChild(songs, 0, "mSongLayer");
    // Clipping only hides rows, it doesn't keep them from being touched. This cover lies above the
    // list and takes touches below barTop; the button bar stands higher still, so its buttons come
    // before the cover.
    engine::Node* below = engine::Node::create();
    below->setContentSize(engine::Size(win.width, barTop));
    root()->addChild(below, 6, "mSongListCover");
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing then keeps it from the list. Touches at
    // barTop or above are declined and pass on. barTop is captured by value because the listener
    // outlives this method.
    listener->onTouchBegan = [barTop](engine::Touch* touch, engine::Event*) {
        return touch->getLocation().y < barTop;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  below);
    // The 740 is the 650 above the list plus the 90 below it: a window 1280 high gives a list of
    // 540.
    songs->initView(false, static_cast<int>(ozk_WinSize().height - 740.0f));
    // A song started from the list goes straight to the continue callback, without passing through
    // openSong.
    songs->setStartGameCallback([this](engine::Ref* sender) { onContinueCallback(sender); });
    onSpAc(songs, delay + 0.2f, 1.0f);
    return delay;
}

// Fills three places: home on the left, the way onward in the middle, and like or replay on the
// right, depending on the stars and on whether a next song exists.
void GameOver::addGameOverBtn(float delay) {
    GameData* data = GameData::getInstance();
    engine::Node* parent = root();
    const engine::Size win = ozk_WinSize();
    const int stars = resultData_[kResultStars];

    engine::Sprite* bar = ozk_CreateSprite(kButtonBarPicture);
    bar->setPosition(win.width * 0.5f, kButtonBarY);
    parent->addChild(bar, 10, "mBtnBar");
    const engine::Vec2 centre = perVec(0.5f, 0.5f, bar);

    SongModel* next = data->getNextSongByID(data->getCurSong());
    // Kept as an id, with 0 for no next song; the callbacks look the song up again when they run.
    nextSongId_ = next != nullptr ? next->getSongId() : 0;
    // Shared by the middle and the right button. The replay flag is set before onSongBtn, because
    // that call may already close the screen.
    auto replay = [this](MySprite*) {
        trackSongEvent("click_overpage_replay");
        GameData* gameData = GameData::getInstance();
        gameData->setIsReplay(true);
        onSongBtn(gameData->getSongByID(gameData->getCurSong()));
    };

    MySprite* middle = nullptr;
    // Three cases: a next song that is already unlocked opens directly, a locked one first asks
    // for a video, and without a next song the middle button replays the current one.
    if (next != nullptr && next->getSongIsGet() == 0) {
        middle = barButton("over/js_bt_1.png", "over/js_bt_1_3.png", [this](MySprite*) {
            trackSongEvent("click_overpage_next");
            onSongBtn(GameData::getInstance()->getSongByID(nextSongId_));
        });
        if (middle != nullptr) middle->setName("mNextSongBtn");
    } else if (next != nullptr) {
        middle = barButton("over/js_bt_1.png", "", [this](MySprite*) { onNextSongVideo(); });
        if (middle != nullptr) {
            middle->setName("mNextSongBtn");
            engine::Sprite* icon = ozk_CreateSprite("over/js_bt_1_4.png");
            middle->addChild(icon, 1, "Icon");
            if (MySelfLabelTTF* label = MySelfLabelTTF::create("NEXT", 50.0f, engine::Color3B::WHITE)) {
                middle->addChild(label, 1, "mNextLabel");
                alignCenterPosX(middle, icon, label, 10.0f);
            }
        }
    } else {
        middle = barButton("over/js_bt_1.png", "over/js_bt_5.png", replay);
        if (middle != nullptr) middle->setName("mContinueBtn");
    }
    if (middle != nullptr) {
        middle->setPosition(centre);
        bar->addChild(middle, 1);
        onSpAc(middle, delay + 0.2f, 1.0f);
    }

    MySprite* home = barButton("over/js_bt_3.png", "", [this](MySprite* sender) { onHomeCallback(sender); });
    if (home != nullptr) {
        home->setPosition(centre - engine::Vec2(kSideButtonOffset, 0.0f));
        bar->addChild(home, 1, "mHomeBtn");
        onSpAc(home, delay + 0.2f, 1.0f);
    }

    MySprite* right = nullptr;
    // Three stars bring the like button, fewer the replay button. With fewer stars and no next
    // song the place stays empty, since the middle button already replays.
    if (stars >= 3) {
        right = barButton(isLike_ ? "over/js_bt_4.png" : "over/js_bt_4_2.png", "",
                          [this](MySprite* sender) { onLike(sender); });
        if (right != nullptr) right->setName("mLikeBtn");
    } else if (next != nullptr) {
        right = barButton("over/js_bt_5.png", "", replay);
        if (right != nullptr) right->setName("mContinueBtn");
    }
    if (right != nullptr) {
        right->setPosition(centre + engine::Vec2(kSideButtonOffset, 0.0f));
        bar->addChild(right, 1);
        onSpAc(right, delay + 0.2f, 1.0f);
    }
}

void GameOver::onNextSongVideo() {
    trackSongEvent("click_overpage_adnext");
    GameData* data = GameData::getInstance();
    // Unlocked by an earlier video whose download then failed: no second
    // video, the song opens (through the download screen) at once.
    SongModel* next = data->getSongByID(nextSongId_);
    if (next != nullptr && next->getSongIsGet() == 0) {
        onSongBtn(next);
        return;
    }
    if (!data->addVideoMc()) return;
    data->showVideo("OVERPAGE_NEXT_SONG", "unlocksong", "settlement");
    schedule([this](float) { updateNextSongVideoCallback(); }, kPollSeconds, kNextSongPollKey);
}

// Mirrors updateVideoCallback: it waits while the result is pending, stops on any other, and
// unlocks only on a rewarded one.
void GameOver::updateNextSongVideoCallback() {
    GameData* data = GameData::getInstance();
    const int result = data->takeVideoResult();
    if (result == GameData::kVideoPending) return;
    unschedule(kNextSongPollKey);
    if (result != GameData::kVideoRewarded) return;
    SongModel* next = data->getSongByID(nextSongId_);
    if (next == nullptr) return;
    // Stored even if the song is already unlocked; the unlock count below grows only when the song
    // changes from locked to unlocked, so it isn't counted twice.
    engine::SettingsStore::getInstance()->setBoolForKey(ozk_formatText("NewSongUnlock%d", nextSongId_), true);
    if (next->getSongIsGet() != 0) {
        next->setSongIsGet(0);
        data->setSongUnlockNum();
    }
    // Takes the same way as a tapped song, so a missing file is still downloaded first.
    onSongBtn(next);
}

void GameOver::onLike(engine::Ref* sender) {
    GameData* data = GameData::getInstance();
    data->playEffect("mp3/btn.mp3");
    SongModel* song = data->getSongByID(data->getCurSong());
    if (song == nullptr) return;
    // The member is flipped first; the model, the settings and the button's picture then all
    // follow it, so they can't disagree.
    isLike_ = !isLike_;
    song->setSongIsLike(isLike_);
    engine::SettingsStore::getInstance()->setBoolForKey(ozk_formatText("mSongIsLike%d", song->getSongId()),
                                                        isLike_);
    // The liked tab's order changed: it scrolls from its top next time.
    data->songListOffsetY[1] = GameData::kNoSavedOffset;
    if (auto* button = dynamic_cast<engine::Sprite*>(sender)) {
        button->setTexture(isLike_ ? "over/js_bt_4.png" : "over/js_bt_4_2.png");
    }
}

// ---------------------------------------------------------------------------
// Leaving

void GameOver::onSongBtn(SongModel* song) {
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    // The click is heard even when there is no song to open.
    if (song == nullptr) return;
    songToOpen_ = song->getSongId();
    openSong(songToOpen_);
}

// Opens the song at once if its file is there, otherwise through the download screen. In the
// download case the current song changes only after the finish callback, so an unfinished download
// leaves it as it was.
void GameOver::openSong(int songId) {
    if (closed_) return;
    GameData* data = GameData::getInstance();
    if (!data->IsNeedDownLoad(songId)) {
        data->setCurSong(songId);
        onContinueCallback(this);
        return;
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    DownLoadLayer* download = DownLoadLayer::create();
    SongModel* song = data->getSongByID(songId);
    if (scene == nullptr || download == nullptr || song == nullptr) return;
    // The file is named after the song's mp3 id, while the download itself is registered under the
    // song id; the two need not be equal.
    download->setSongStr(ozk_formatText("%d.mp3", song->getSongMp3Id()));
    download->setSongID(songId);
    // The callback holds a counted reference, so it can ask the screen whether it is still running
    // even after the scene has dropped it.
    engine::RefPtr<GameOver> self(this);
    // The download screen lives on the scene and may outlive this screen:
    // once it has left the stage there is nothing to continue.
    download->setFinishCallback([self](DownLoadLayer*) {
        if (!self->isRunning()) return;
        // Read when the download ends, so the song chosen last is the one that opens.
        GameData::getInstance()->setCurSong(self->songToOpen_);
        self->onContinueCallback(self.get());
    });
    scene->addChild(download, DownLoadLayer::kZOrder);
}

void GameOver::onContinueCallback(engine::Ref* sender) {
    close(continueCallback_, sender);
}

void GameOver::onHomeCallback(engine::Ref* sender) {
    // Tested here as well as in close(), so that a second tap doesn't send the event again.
    if (closed_) return;
    trackSongEvent("click_overpage_back");
    close(homeCallback_, sender);
}

// The single exit: it drops the view, runs the given callback and removes the screen. Later calls
// return at once.
void GameOver::close(const Callback& callback, engine::Ref* sender) {
    if (closed_) return;
    // Set before anything else, because the callback may lead back into this method.
    closed_ = true;
    // The removal at the end, or the callback itself, may release the last other reference while
    // this method is still running.
    engine::RefPtr<GameOver> keep(this);
    // The view goes before the callback runs, so from here on root() gives null.
    removeChildByName("overPrompt");
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    if (callback) {
        // The copy stays valid if the callback replaces or clears the member it was taken from.
        Callback run = callback;
        run(sender);
    }
    removeFromParent();
}

// ---------------------------------------------------------------------------
// The sweeping shine

engine::Sprite* createSlashOnNode(engine::Node* node, const std::string& stencilImage,
                                  const std::string& slashImage, float moveTime, float fadeTime, bool repeat,
                                  float pause, float startDelay, bool fitHeight) {
    // Adds a clipped child on top of the node and sends the slash picture across it. The result is
    // the slash sprite, or null without a node or when a picture can't be loaded; nothing has been
    // added to the node then.
    if (node == nullptr) return nullptr;
    engine::Sprite* stencil = engine::Sprite::create(stencilImage);
    engine::Sprite* slash = engine::Sprite::create(slashImage);
    if (stencil == nullptr || slash == nullptr) return nullptr;
    const engine::Size size = node->getContentSize();
    stencil->setPosition(size.width * 0.5f, size.height * 0.5f);
    engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
    // Stencil pixels with an alpha up to 0.05 count as empty, so the shine keeps to the picture's
    // visible shape and doesn't fill its whole rectangle.
    clipper->setAlphaThreshold(0.05f);
    node->addChild(clipper, 10, "mSlashClipper");

    const engine::Vec2 start(0.0f, size.height * 0.5f);
    slash->setPosition(start);
    slash->setOpacity(0);
    // For a node 100 high and a slash 50 high the scale is 2. The height test avoids a division by
    // zero.
    if (fitHeight && slash->getContentSize().height > 0.0f) {
        slash->setScale(size.height / slash->getContentSize().height);
    }
    clipper->addChild(slash, 1, "mSlash");
    // Measured after the scaling, because the way across needs the width as drawn: on a node 200
    // wide a slash 40 wide travels to x 240 and so clears the right edge.
    const float slashWidth = slash->getContentSize().width * slash->getScaleX();
    // The first move returns the slash to its start while it is still invisible, which a repeated
    // round needs. The start delay is part of the round and so recurs each time: with 1 second of
    // delay, the video button's round lasts 1 + 0.01 + 0.01 + 0.5 + 0.01 + 5 = 6.53 seconds.
    engine::FiniteTimeAction* round = engine::Sequence::create(
        engine::DelayTime::create(startDelay), engine::MoveTo::create(fadeTime, start),
        engine::FadeIn::create(fadeTime),
        engine::MoveTo::create(moveTime, engine::Vec2(size.width + slashWidth, size.height * 0.5f)),
        engine::FadeOut::create(fadeTime), engine::DelayTime::create(pause));
    if (repeat) {
        slash->runAction(engine::RepeatForever::create(round));
    } else {
        slash->runAction(round);
    }
    return slash;
}
