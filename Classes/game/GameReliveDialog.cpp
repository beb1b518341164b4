/*
 * Offers a revive while a countdown runs, then reports the answer through one of two callbacks and
 * takes itself off the screen. initView builds the picture and starts the countdown, which lowers
 * remainingTime_, moves the bar and puts out the marks. The free button confirms at once; the
 * video button halts the countdown and polls for a result, which either confirms or lets the
 * countdown go on. Declining and running out of time both end in onCancelClick, and closed_ lets
 * just the first outcome through.
 */
#include "Classes/game/GameReliveDialog.h"

#include <cstdio>

#include "Classes/data/GameData.h"
#include "Classes/data/SongModel.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/gui/ozkUIProgressBar.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Timing.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

// These keys double as state: isCountingDown and isWaitingForVideo ask the scheduler for them, so
// no separate flag has to be kept in step.
constexpr const char* kCountdownKey = "onCountingDown";
constexpr const char* kVideoPollKey = "updateVideoCallback";

// Remaining-time thresholds of the plain ticks, by the ticks left before the
// tick; the last mark (1 left) goes at 0.75 s with its own sound. Each is met
// within the engine's time tolerance, as it compares durations.
struct TickRule {
    int ticksLeft;
    double below;
};
// Each row hands over to the next: with 6 left and under 5.75 s remaining a mark goes out, the
// count becomes 5, and the row for 4.75 s is then the one that can match.
constexpr TickRule kTickRules[] = {{6, 5.75}, {5, 4.75}, {4, 3.75}, {3, 2.75}, {2, 1.75}};
constexpr double kLastTickBelow = 0.75;

// Width of the title with its heart at most.
constexpr float kTitleRoom = 380.0f;
// Room a button's text leaves free (half on each side).
constexpr float kButtonMargin = 70.0f;
// The pointing arrow's tip moves about 82 to 85 % of the way across its
// button: a centred text within this share of the width stays clear of it.
constexpr float kArrowFreeShare = 0.64f;

// The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold
// it.
std::string intText(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

}  // namespace

GameReliveDialog* GameReliveDialog::create() {
    return engine::Factory::create<GameReliveDialog>();
}

// Both scheduled lambdas capture this, so neither may outlive the dialog's time on screen.
void GameReliveDialog::onExit() {
    unscheduleAllCallbacks();
    engine::Node::onExit();
}

bool GameReliveDialog::isCountingDown() const {
    return isScheduled(kCountdownKey);
}

bool GameReliveDialog::isWaitingForVideo() const {
    return isScheduled(kVideoPollKey);
}

void GameReliveDialog::initView(bool free) {
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->removeChildByName("mBgLayer");

    GameData* data = GameData::getInstance();
    // With no song found the name keeps its earlier value; while it is empty, the enter event and
    // the video events are not sent.
    if (const SongModel* song = data->getSongByID(data->getCurSong())) songName_ = song->getSongName();
    if (!songName_.empty()) track_firebase_event("enter_revive", "SONG_NAME", songName_);

    // The game below gets no touch while the dialog is up.
    ozk_SwallowAllTouches(this);

    const engine::Size win = ozk_WinSize();
    const engine::Vec2 centre(win.width * 0.5f, win.height * 0.5f);

    if (engine::Scale9Sprite* dim = ozk_CreateWindowMask(178)) {
        dim->setName("topPNG");
        addChild(dim);
    }

    engine::Sprite* panel = ozk_CreateSprite("fuhuo/fh_bg_1.png");
    panel->setPosition(centre + engine::Vec2(0, 360));
    addChild(panel);
    const engine::Size panelSize = panel->getContentSize();
    const engine::Vec2 titlePos(panelSize.width * 0.5f, panelSize.height + 47);
    engine::Sprite* titlePicture = ozk_CreateSprite("fuhuo/fh_bg_3.png");
    titlePicture->setPosition(titlePos);
    panel->addChild(titlePicture, 0, "mTitleHeart");
    if (MultiLangLabelTTF* title =
            MultiLangLabelTTF::create("not_giveup", 61, engine::Color3B(161, 185, 245))) {
        title->setPosition(titlePos);
        panel->addChild(title, 0, "mTitle");
        // Title and heart keep to the middle of the screen, clear of the
        // play screen's hearts at the right.
        ozk_FitWidth(title, kTitleRoom - 10 - titlePicture->getContentSize().width);
        // The 10 is the gap already taken off the title's room: beside a heart 60 wide the text
        // gets 380 - 10 - 60 = 310. Fitting comes first because centring depends on the final
        // width.
        alignCenterOnlyPosX(panel, title, titlePicture, 10);
    }

    // Tags rise from left to right, and addTimeArmature is later given the mark with the highest
    // remaining tag, so the row goes out from the right. Mark 0 stands 119.25 points left of the
    // centre, mark 1 13.25 left.
    for (int i = 0; i < ticksLeft_; ++i) {
        engine::Sprite* mark = ozk_CreateSprite("fuhuo/fh_pic_2.png");
        mark->setPosition(centre + engine::Vec2(106.0f * (i - 1.125f), 80));
        addChild(mark, 0, kTickTagBase + i);
    }

    // onCountingDown finds the bar by this name on each call; without a bar the countdown still
    // runs.
    if (ozkUIProgressBar* bar = ozkUIProgressBar::create("fuhuo/fh_pic_1.png", "fuhuo/fh_pic_1_2.png")) {
        bar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        bar->setPosition(centre - engine::Vec2(0, 20));
        bar->setPercentage(100);
        addChild(bar, 30, "mCounterProgress");
    }
    engine::Sprite* clock = ozk_CreateSprite("fuhuo/fh_pic_1_3.png");
    clock->setPosition(centre + engine::Vec2(-162, -20));
    addChild(clock, 30);

    // The free variant has no decline button: it ends by confirming or by the time running out.
    if (free) {
        MySprite* button = ozk_CreateMySprite(
            "fuhuo/fh_bt_1.png", [this](MySprite*) { onFreeBtnCallback(); }, ClickEffectScale);
        if (button) {
            button->setPosition(engine::Vec2(centre.x, 260));
            addChild(button);
            if (MultiLangLabelTTF* label =
                    MultiLangLabelTTF::create("Free_revival", 52, engine::Color3B::WHITE)) {
                label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                label->setPosition(perVec(0.5f, 0.5f, button));
                button->addChild(label);
                // On a button 300 wide the text gets 300 x 0.64 = 192.
                ozk_FitWidth(label, button->getContentSize().width * kArrowFreeShare);
            }
            data->addJianTouAnimation(button);
        }
    } else {
        // Grey feedback: the shrink effect would stop the breathing.
        MySprite* button = ozk_CreateMySprite(
            "fuhuo/fh_bt_1.png", [this](MySprite* sender) { onVideoBtnCallback(sender); }, ClickEffectGray);
        if (button) {
            button->setName("videoBtn");
            button->setPosition(engine::Vec2(centre.x, 260));
            button->setScale(0);
            button->runAction(ozk_PulseForeverAction(0.3f));
            addChild(button);
            engine::Sprite* icon = ozk_CreateSprite("fuhuo/fh_bt_1_2.png");
            button->addChild(icon);
            if (MultiLangLabelTTF* label =
                    MultiLangLabelTTF::create("Free_revival", 52, engine::Color3B::WHITE)) {
                button->addChild(label);
                // Margin, gap and icon come off the width first: a button 400 wide with an icon 60
                // wide leaves 400 - 70 - 15 - 60 = 255 for the text.
                ozk_FitWidth(label, button->getContentSize().width - kButtonMargin - 15 -
                                        icon->getContentSize().width);
                alignCenterPosX(button, icon, label, 15);
            }
        }

        MySprite* decline = MySprite::createEmpty(
            engine::Size(170, 40), [this](MySprite* sender) { noBtnCallback(sender); }, ClickEffectNone);
        if (decline) {
            decline->setName("noBtn");
            decline->setPosition(engine::Vec2(centre.x, 260 - 110));
            ozk_PopInAfter(decline, 1.5f);
            addChild(decline);
            const engine::Vec2 middle = perVec(0.5f, 0.5f, decline);
            if (MultiLangLabelTTF* label =
                    MultiLangLabelTTF::create("no_revival", 36, engine::Color3B(128, 116, 182))) {
                label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                label->setPosition(middle);
                decline->addChild(label);
                ozk_FitWidth(label, decline->getContentSize().width);
            }
            engine::Sprite* underline = ozk_CreateSprite("fuhuo/fh_bg_2.png");
            // The touch area is 40 high, so its lower edge is 20 below the middle and the line
            // sits 8 points under it.
            underline->setPosition(middle - engine::Vec2(0, 28));
            decline->addChild(underline);
        }
    }

    startCountdown();
}

// Also used to resume after a video without reward: remainingTime_ and ticksLeft_ are left alone,
// so the count goes on from where it stopped.
void GameReliveDialog::startCountdown() {
    schedule([this](float dt) { onCountingDown(dt); }, kCountdownKey);
}

void GameReliveDialog::stopCountdown() {
    unschedule(kCountdownKey);
}

void GameReliveDialog::onCountingDown(float dt) {
    remainingTime_ -= dt;
    if (auto* bar = dynamic_cast<ozkUIProgressBar*>(getChildByName("mCounterProgress"))) {
        bar->setPercentage(static_cast<float>(remainingTime_ / totalTime_ * 100.0));
    }

    for (const TickRule& rule : kTickRules) {
        if (ticksLeft_ == rule.ticksLeft && remainingTime_ < rule.below + engine::kTimeTolerance) {
            GameData::getInstance()->playEffect("mp3/daojishi1.mp3");
            // The old count picks the mark: with 6 left the tag is kTickTagBase + 5, the last one
            // made. The break then keeps the next row from matching the lowered count in the same
            // call, so a long frame puts out one mark here, not several.
            const int old = ticksLeft_--;
            addTimeArmature(getChildByTag(kTickTagBase - 1 + old));
            break;
        }
    }
    // Tested after the loop, so a long frame can end the last two marks together: with 2 left and
    // 0.70 s remaining, the loop lowers the count to 1 and this test takes it to 0.
    if (ticksLeft_ == 1 && remainingTime_ < kLastTickBelow + engine::kTimeTolerance) {
        GameData::getInstance()->playEffect("mp3/daojishi5.mp3");
        ticksLeft_ = 0;
        addTimeArmature(getChildByTag(kTickTagBase));
    }

    // A long last frame can push remainingTime_ below zero and the percentage with it, hence the
    // explicit 0. The countdown is stopped here because onCancelClick ends just the video poll.
    if (remainingTime_ <= engine::kTimeTolerance) {
        if (auto* bar = dynamic_cast<ozkUIProgressBar*>(getChildByName("mCounterProgress")))
            bar->setPercentage(0);
        stopCountdown();
        onCancelClick(this);
    }
}

// Hides the mark instead of removing it, since the effect becomes its child and is centred on it.
// A missing mark is skipped, and if the armature can't be made the mark stays hidden without an
// effect.
void GameReliveDialog::addTimeArmature(engine::Node* mark) {
    if (mark == nullptr) return;
    mark->setOpacity(0);
    const bool first = engine::Random::getInstance()->integer(0, 1) == 0;
    const char* name = first ? "fh_1_1" : "fh_2_1";
    // The file is registered before create, which looks the armature up by name.
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(first ? "game/fh_1_1.ExportJson"
                                                                          : "game/fh_2_1.ExportJson");
    engine::Armature* armature = engine::Armature::create(name);
    if (armature == nullptr) return;
    armature->setName("mTimeArmature");
    armature->setPosition(perVec(0.5f, 0.5f, mark));
    mark->addChild(armature);
    armature->getAnimation()->play("Animation1", -1, 1.5f);
}

// The order must match the key list in sendVideoEvent: song "Abc" with two ticks gone and percent_
// 40 gives "Abc;2;40".
std::string GameReliveDialog::videoEventValues() const {
    return songName_ + ";" + intText(kTickCount - ticksLeft_) + ";" + intText(percent_);
}

void GameReliveDialog::sendVideoEvent(const char* name) const {
    if (!songName_.empty()) track_firebase_event_list(name, "SONG_NAME;timer;percent", videoEventValues());
}

void GameReliveDialog::onFreeBtnCallback() {
    if (closed_) return;
    // The callback or removeFromParent may release the last other reference, so this one keeps the
    // dialog alive until the method returns. Setting closed_ before the callback turns away a
    // press or cancel that arrives from inside it.
    engine::RefPtr<GameReliveDialog> keep(this);
    closed_ = true;
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    track_firebase_event("rookie_freeerevive", "timer", intText(6 - ticksLeft_));
    stopCountdown();
    if (confirmCallback_) confirmCallback_(this);
    removeFromParent();
}

void GameReliveDialog::onVideoBtnCallback(engine::Node* /*sender*/) {
    // A running poll means a video was already requested, so a second press is ignored.
    if (closed_ || isWaitingForVideo()) return;
    sendVideoEvent("click_revive_adrevive");
    GameData* data = GameData::getInstance();
    data->playEffect("mp3/btn.mp3");
    stopCountdown();
    if (!data->addVideoMc()) return;
    // The poll is in place before the video is requested, so isWaitingForVideo is already true
    // during showVideo.
    schedule([this](float dt) { updateVideoCallback(dt); }, kVideoPollInterval, kVideoPollKey);
    data->showVideo("INTERPAGE_REVIVE", "revive", "gamepage");
}

// Runs at each poll interval until a result arrives; a pending one leaves the schedule as it is.
// No reward returns the player to the countdown, while other results confirm the revive as the
// free button does.
void GameReliveDialog::updateVideoCallback(float /*dt*/) {
    const int result = GameData::getInstance()->takeVideoResult();
    if (result == GameData::kVideoPending) return;
    engine::RefPtr<GameReliveDialog> keep(this);
    unschedule(kVideoPollKey);
    if (result == GameData::kVideoNoReward) {
        if (!closed_) startCountdown();
        return;
    }
    if (closed_) return;
    closed_ = true;
    sendVideoEvent("click_revive_adrevive_success");
    if (confirmCallback_) confirmCallback_(this);
    removeFromParent();
}

void GameReliveDialog::noBtnCallback(engine::Node* sender) {
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    stopCountdown();
    onCancelClick(sender);
}

// Ending the poll here means that a video result arriving after a cancel no longer reaches this
// dialog. The closed_ test keeps the dismiss callback from following a confirm, or from running
// twice.
void GameReliveDialog::onCancelClick(engine::Node* /*sender*/) {
    if (closed_) return;
    engine::RefPtr<GameReliveDialog> keep(this);
    closed_ = true;
    unschedule(kVideoPollKey);
    if (dismissCallback_) dismissCallback_(this);
    removeFromParent();
}
