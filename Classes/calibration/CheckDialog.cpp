/*
 * Runs a looping rhythm demo by which the player tunes a time offset by ear. buildView reads the
 * stored offset and the current song's chart and schedules updateStar, which fills blocks_ through
 * showGame and starts updateBlock; that one moves the blocks, fires those that arrive and, once
 * blocks_ is empty, schedules updateStar again. The arrows go through stepOffset, which changes
 * offset_ and shifts the blocks already falling by the same time, so the running round and the
 * next one agree. GameData receives the offset on confirming.
 */
#include "Classes/calibration/CheckDialog.h"

#include <cmath>

#include "Classes/data/BlockAttribute.h"
#include "Classes/data/GameData.h"
#include "Classes/data/GunModel.h"
#include "Classes/data/SongModel.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/menus/DialogParts.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/assets/FileUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/StringFormat.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

namespace {

const char* const kButtonSound = "mp3/btn.mp3";
const char* const kUpdateKey = "CheckDialog.updateBlock";
const char* const kRoundKey = "CheckDialog.updateStar";
const char* const kDefaultCrosshair = "rhymblast2/nzuxin_1.png";
const char* const kDefaultShot = "rhymblast2/Glock.mp3";
const char* const kBurstFile = "rhymblast2/wf_kuai_1_1.plist";
const char* const kBurstTexture = "rhymblast2/wf_kuai_1_1.png";

const engine::Color3B kTitleColor(161, 185, 245);
const engine::Color3B kButtonTextColor(238, 255, 254);
constexpr float kTitleBelowTop = 150.0f;
constexpr float kTitleGap = 15.0f;
constexpr float kHintGap = 50.0f;
constexpr float kTextMargin = 40.0f;
constexpr float kArrowsBelowLine = 190.0f;
constexpr float kArrowSpacing = 200.0f;
constexpr float kConfirmBelowLine = 360.0f;
// Upper limit on the random draws for one crosshair move, so that setTurn ends even if no draw
// fits.
constexpr int kWanderTries = 100;

}  // namespace

CheckDialog* CheckDialog::create() {
    return engine::Factory::create<CheckDialog>();
}

// The timer lambdas capture this, and updateStar and updateBlock schedule one another, so both are
// stopped before the base exit.
void CheckDialog::onExit() {
    unscheduleAllCallbacks();
    MenuDialog::onExit();
}

void CheckDialog::buildView() {
    GameData* data = GameData::getInstance();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    // Read before showOffset prints it and before the first round uses it to place its blocks.
    offset_ = data->getCheckTime();
    engine::NotificationCenter::getInstance()->postNotification("restoreBlocksPosY");

    const engine::Size win = ozk_WinSize();
    setContentSize(win);
    addTouchMask();
    engine::Sprite* bg = ozk_CreateSprite("download/gqjz_bg_1.jpg");
    bg->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(bg, 0);

    const float titleY = win.height - kTitleBelowTop;
    DialogParts::addTitleRow(this, "delay_Adjustment", 48.0f, kTitleColor, titleY, "mTitleLabel", 3);
    if (MultiLangLabelTTF* hint =
            MultiLangLabelTTF::create("lag", 30.0f, engine::Size(win.width - 2.0f * kTextMargin, 0.0f),
                                      engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP)) {
        hint->setColor(engine::Color3B::WHITE);
        hint->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
        hint->setPosition(win.width * 0.5f, titleY - kHintGap);
        addChild(hint, 3, "mHintLabel");
    }

    // The rest of the demo's layout hangs on this point. In a window 1280 high it lies at 512, the
    // arrows and the time plate at 512 - 190 = 322 and the confirm button at 512 - 360 = 152.
    const engine::Vec2 hit(win.width * 0.5f, win.height * kHitLine);
    if (engine::ParticleSystem* glow = engine::ParticleSystem::create("Check/zjm_guang2.plist")) {
        glow->setPosition(hit);
        addChild(glow, 3, "mGlow");
    }
    engine::Sprite* line = ozk_CreateSprite("Check/xinshou_xuxian.png");
    line->setPosition(hit);
    addChild(line, 2, "mGuidexian");
    // The hit line blinks: it fades out, stays away a moment and comes back.
    line->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0.8f), engine::FadeOut::create(0.5f), engine::DelayTime::create(0.4f),
        engine::CallFunc::create([line] { line->setOpacity(255); }))));

    // The defaults stay when the gun is not found or its own string is empty. The gun's sound
    // string is a prefix to which the file name is added, so "cv/gun-ak/" would give
    // "cv/gun-ak/d1.mp3".
    std::string crosshairPicture = kDefaultCrosshair;
    shotSound_ = kDefaultShot;
    if (const GunModel* gun = data->getGunByID(data->getCurGun())) {
        if (!gun->getGunZhunxinPng().empty()) crosshairPicture = gun->getGunZhunxinPng();
        if (!gun->getGunMusicStr().empty()) shotSound_ = gun->getGunMusicStr() + "d1.mp3";
    }
    engine::Sprite* crosshair = ozk_CreateSprite(crosshairPicture);
    // Set before the first setTurn, which measures the allowed range from it.
    crosshairHome_ = hit;
    crosshair->setPosition(hit);
    addChild(crosshair, 5, "mCrosshair");
    setTurn(crosshair);

    const float arrowsY = hit.y - kArrowsBelowLine;
    MySprite* left = ozk_CreateMySprite(
        "Check/jzjz_bt_1.png", [this](MySprite* sender) { onLeftCallback(sender); }, ClickEffectScale);
    if (left != nullptr) {
        // Both arrows use the same picture; flipping it makes the left one.
        left->setFlippedX(true);
        left->setPosition(hit.x - kArrowSpacing, arrowsY);
        addChild(left, 6, "mLeftBtn");
    }
    MySprite* right = ozk_CreateMySprite(
        "Check/jzjz_bt_1.png", [this](MySprite* sender) { onRightCallback(sender); }, ClickEffectScale);
    if (right != nullptr) {
        right->setPosition(hit.x + kArrowSpacing, arrowsY);
        addChild(right, 6, "mRightBtn");
    }
    engine::Sprite* plate = ozk_CreateSprite("Check/szyc_pic_4.png");
    plate->setPosition(hit.x, arrowsY);
    addChild(plate, 6, "timeSp");
    if (MySelfLabelTTF* time = MySelfLabelTTF::create("", 40.0f, engine::Color3B::WHITE)) {
        time->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        time->setPosition(perVec(0.5f, 0.5f, plate));
        plate->addChild(time, 1, "timeLabel");
    }
    showOffset();

    if (MySprite* confirm = DialogParts::addCaptionedButton(
            this, 6, "mOKBtn", "Check/jswq_bt_3.png", [this](MySprite* sender) { onOKCallback(sender); },
            ClickEffectScale, {"confirm", 40.0f, kButtonTextColor, "mOKLabel"})) {
        confirm->setPosition(hit.x, hit.y - kConfirmBelowLine);
    }
    // Comes after the title, the hint and the confirm button have been added, because it finds
    // them by name.
    fitLabels();

    blockCounter_ = 0;
    songId_ = data->getCurSong();
    bpm_ = 120.0f;
    speed_ = 1200.0f;
    chart_.clear();
    // Without a song the chart stays empty and musicId_ keeps its 0, so showGame adds no blocks
    // and leaves before the music, and updateStar starts no frame updates.
    if (const SongModel* song = data->getSongByID(songId_)) {
        musicId_ = song->getSongMp3Id();
        bpm_ = static_cast<float>(song->getSongBpm());
        // A song of 90 BPM gives 900 points per second, one of 120 BPM the default 1200.
        speed_ = bpm_ * 1200.0f / 120.0f;
        // chart_ holds its own references, as later rounds read the entries again.
        for (BlockAttribute* entry : data->getBlockAttributeMap(ozk_formatText("%d", song->getSongCsvId()))) {
            chart_.emplace_back(entry);
        }
    }
    scheduleOnce([this](float dt) { updateStar(dt); }, kRoundPause, kRoundKey);
}

// Each text is refreshed before it is shrunk, because another language gives it another width to
// fit.
void CheckDialog::fitLabels() {
    DialogParts::fitTitleRow(this, "mTitleLabel", getContentSize().width - 2.0f * kTextMargin, kTitleGap);
    ozk_RefreshText(getChildByName("mHintLabel"));
    if (engine::Node* confirm = getChildByName("mOKBtn")) {
        ozk_FitWidth(ozk_RefreshText(confirm->getChildByName("mOKLabel")),
                     confirm->getContentSize().width - kTextMargin);
    }
}

// ---------------------------------------------------------------------------
// The offset

void CheckDialog::showOffset() {
    engine::Node* plate = getChildByName("timeSp");
    auto* label =
        plate != nullptr ? dynamic_cast<MySelfLabelTTF*>(plate->getChildByName("timeLabel")) : nullptr;
    if (label != nullptr) label->setString(engine::formatString("%.2fS", static_cast<double>(offset_)));
}

void CheckDialog::stepOffset(float delta) {
    const float before = offset_;
    // Whole hundredths, so that repeated steps land exactly on 0 and on the
    // ends of the range rather than a rounding error beside them.
    float next = std::round((before + delta) * 100.0f) / 100.0f;
    // After the rounding only a zero can be this small. A tiny negative sum rounds to minus zero,
    // which would be shown as "-0.00S"; this makes it a plain 0.
    if (std::fabs(next) < kOffsetStep * 0.5f) next = 0.0f;
    offset_ = next;
    // The argument is old minus new, so a larger offset lifts the blocks. From 0.12 to 0.13 at
    // speed 1200 it is -0.01, and each falling block rises 12 points and arrives 0.01 s later,
    // just as if it had started with the new offset.
    setBlockPos(before - next);
    showOffset();
}

void CheckDialog::onLeftCallback(engine::Node* /*sender*/) {
    GameData::getInstance()->playEffect(kButtonSound);
    // The test looks at the value before the step. As steps land on whole hundredths, -0.99 goes
    // to exactly -1.00, and a further press plays the sound without moving anything.
    if (offset_ > kMinOffset) stepOffset(-kOffsetStep);
}

void CheckDialog::onRightCallback(engine::Node* /*sender*/) {
    GameData::getInstance()->playEffect(kButtonSound);
    if (offset_ < kMaxOffset) stepOffset(kOffsetStep);
}

void CheckDialog::onOKCallback(engine::Node* sender) {
    if (isClosed()) return;
    GameData* data = GameData::getInstance();
    data->playEffect(kButtonSound);
    // An exact comparison works here: offset_ was copied from this value, so it is still equal if
    // no arrow changed it.
    if (offset_ != data->getCheckTime()) data->setCheckTime(offset_);
    onQuitCallback(sender);
}

void CheckDialog::onQuitCallback(engine::Node* /*sender*/) {
    closeOnce([] {
        GameData::getInstance()->playEffect(kButtonSound);
        engine::AudioEngine::getInstance()->stopBackgroundMusic();
    });
}

// ---------------------------------------------------------------------------
// The demo

void CheckDialog::setTurn(engine::Node* node) {
    if (node == nullptr) return;
    engine::Random* random = engine::Random::getInstance();
    float dx = 0.0f;
    float dy = 0.0f;
    // A draw is accepted if it keeps both axes in range. At 18 points right of home, +5 would give
    // 23 and is refused, while -10 gives 8 and passes. If no draw fits, dx and dy stay 0 and the
    // crosshair rests for this second.
    for (int i = 0; i < kWanderTries; ++i) {
        const float x = static_cast<float>(random->real(-kWanderStep, kWanderStep));
        const float y = static_cast<float>(random->real(-kWanderStep, kWanderStep));
        if (std::fabs(node->getPositionX() + x - crosshairHome_.x) <= kWanderRange &&
            std::fabs(node->getPositionY() + y - crosshairHome_.y) <= kWanderRange) {
            dx = x;
            dy = y;
            break;
        }
    }
    // Chaining through a callback, instead of repeating one action, lets the next move be drawn
    // from where this one ended.
    node->runAction(engine::Sequence::create(engine::MoveBy::create(1.0f, engine::Vec2(dx, dy)),
                                             engine::CallFunc::create([this, node] { setTurn(node); })));
}

void CheckDialog::updateStar(float /*dt*/) {
    showGame(this);
    // A chart with nothing in its first 20 s gives no round to repeat: the
    // song is not started over and over.
    if (!blocks_.empty()) schedule([this](float dt) { updateBlock(dt); }, kUpdateKey);
}

void CheckDialog::showGame(engine::Node* /*sender*/) {
    const engine::Size win = getContentSize();
    GameData* data = GameData::getInstance();
    const std::string picture = data->getCurSkinImage(1);
    for (const engine::RefPtr<BlockAttribute>& entry : chart_) {
        // Counted before the time test, so the entry that ends the loop uses up a number too. The
        // counter runs on across rounds: after 30 blocks and one late entry, the next round starts
        // with "mBlock32".
        ++blockCounter_;
        const float t = entry->getBlockNewTime();
        // Leaving at the first late entry relies on the chart being in time order.
        if (t > kDemoSeconds) break;
        engine::Sprite* block = ozk_CreateSprite(picture);
        // The last term equals speed x t. At 120 BPM, with offset 0.12 and t = 2, it is 2 / 0.25 x
        // 300 = 2400, plus 1200 x 0.12 = 144, so the block starts 2544 points above the hit line.
        // It fires 100 points above that line, after 2444 / 1200, about 2.04 s.
        block->setPosition(win.width * 0.5f,
                           win.height * kHitLine + speed_ * offset_ + (t / (30.0f / bpm_)) * 300.0f);
        addChild(block, 1, ozk_formatText("mBlock%d", blockCounter_));
        blocks_.emplace_back(block);
    }
    if (blocks_.empty() || musicId_ == 0) return;

    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const std::string music = ozk_formatText("%d.mp3", musicId_);
    if (data->isDownLoaDingSongString(music)) {
        audio->playBackgroundMusic(engine::FileUtils::getInstance()->getWritablePath() + "mp3/" + music,
                                   false);
    } else {
        data->onShowSongMp3(musicId_);
    }
    audio->setBackgroundMusicVolume(data->getBgmVolume());
}

// A block that starts at or below the firing height goes off in the first frame. With offset -1
// and speed 1200, an entry at 0.5 s starts 600 points below the hit line, so several early entries
// can fire together.
void CheckDialog::updateBlock(float dt) {
    const float fireAt = getContentSize().height * kHitLine + kFireAbove;
    std::vector<engine::RefPtr<engine::Sprite>> falling;
    falling.reserve(blocks_.size());
    for (engine::RefPtr<engine::Sprite>& block : blocks_) {
        block->setPositionY(block->getPositionY() - dt * speed_);
        if (block->getPositionY() <= fireAt) {
            showTx();
            block->removeFromParent();
        } else {
            falling.push_back(std::move(block));
        }
    }
    // Survivors were moved into a second list, which avoids erasing from blocks_ while walking
    // through it. After the swap the references to fired blocks are dropped when the old list goes
    // out of scope.
    blocks_.swap(falling);
    if (!blocks_.empty()) return;
    // Frame updates end for the length of the pause; updateStar schedules them afresh if the new
    // round has blocks.
    unschedule(kUpdateKey);
    scheduleOnce([this](float step) { updateStar(step); }, kRoundPause, kRoundKey);
}

void CheckDialog::setBlockPos(float d) {
    for (engine::RefPtr<engine::Sprite>& block : blocks_) {
        block->setPositionY(block->getPositionY() - d * speed_);
    }
}

void CheckDialog::showTx() {
    // The sound comes before the particle check, so the shot is still played when the burst cannot
    // be created.
    GameData::getInstance()->playGunEffect(shotSound_.c_str());
    engine::ParticleSystem* burst = engine::ParticleSystem::create(kBurstFile);
    if (burst == nullptr) return;
    burst->setTexture(kBurstTexture);
    burst->setScale(1.3f);
    // This is the fixed hit point, which the wandering crosshair may have left by up to 20 points
    // on each axis.
    burst->setPosition(perVec(0.5f, kHitLine));
    // One burst is added per fired block, so finished ones must remove themselves or they would
    // pile up round after round.
    burst->setAutoRemoveOnFinish(true);
    addChild(burst, 4);
}
