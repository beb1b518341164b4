/*
 * Shows a popup that offers gold for watching a rewarded video. The view is built when the node
 * first enters the stage. A tap on the video button starts a poll and then the video; the poll
 * takes the outcome from GameData and, on a reward, lays a CollectRewardDialog over the popup. The
 * close button runs the back callback and then removes the popup, and leaving the stage ends a
 * running poll.
 */
#include "Classes/results/RewardCoins.h"

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/results/CollectRewardDialog.h"
#include "Classes/results/TopBarManager.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr uint8_t kMaskOpacity = 204;
const engine::Color3B kTitleColor(161, 185, 245);
constexpr float kLineGap = 15.0f;
constexpr float kBreathSeconds = 0.3f;
// Share of a button's width, centred, that the pointing arrow leaves free.
constexpr float kArrowFreeShare = 0.64f;

}  // namespace

RewardCoins* RewardCoins::create() {
    return engine::Factory::create<RewardCoins>();
}

bool RewardCoins::init() {
    if (!Node::init()) return false;
    setContentSize(ozk_WinSize());
    return true;
}

void RewardCoins::onEnter() {
    Node::onEnter();
    // onEnter runs again if the node is taken off the stage and put back; the flag keeps a second
    // mask and panel from being stacked on the first.
    if (!viewBuilt_) {
        viewBuilt_ = true;
        initView();
    }
}

void RewardCoins::onExit() {
    // Stops the video poll too, and onEnter does not start it again.
    unscheduleAllCallbacks();
    Node::onExit();
}

void RewardCoins::initView() {
    if (engine::Scale9Sprite* mask = create_9scale_mask(this)) {
        mask->setOpacity(kMaskOpacity);
        // Keeps taps outside the panel from reaching whatever lies under the popup.
        ozk_SwallowAllTouches(mask);
    }

    engine::Sprite* panel = ozk_CreateSprite("zstc/zstc_bg_1.png");
    panel->setPosition(perVec(0.5f, 0.55f));
    addChild(panel, 1, "mDi");

    engine::Sprite* picBg = ozk_CreateSprite("zstc/zstc_bg_2.png");
    picBg->setPosition(perVec(0.5f, 0.5f, panel));
    panel->addChild(picBg, 1);
    engine::Sprite* pic = ozk_CreateSprite("zstc/zstc_pic_1.png");
    pic->setPosition(perVec(0.5f, 0.5f, panel));
    panel->addChild(pic, 2);

    // Title above the panel with its ornament on the left.
    if (MultiLangLabelTTF* title = MultiLangLabelTTF::create("No_Diamond", 40.0f, kTitleColor)) {
        title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        title->setPosition(perVec(0.5f, 1.0f, panel) + engine::Vec2(35.0f, 60.0f));
        panel->addChild(title, 2, "mTitle");
        engine::Sprite* icon = ozk_CreateSprite("ChooseGun/jswq_pic_1.png");
        icon->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_RIGHT);
        // The title is anchored at its middle, so x minus half its width is its left edge; the
        // icon, anchored at its right, ends 15 before that.
        icon->setPosition(title->getPositionX() - title->getContentSize().width * 0.5f - kLineGap,
                          title->getPositionY());
        panel->addChild(icon, 2);
    }

    // "watch_ads" and "+ 120", centred together.
    MultiLangLabelTTF* watch = MultiLangLabelTTF::create("watch_ads", 32.0f, engine::Color3B::WHITE);
    engine::LabelBMFont* amount =
        engine::LabelBMFont::create(ozk_formatText("+ %d", kRewardGold), "zstc/zsbz_t_1.fnt");
    // The two are centred as one line, so if either label can't be created, neither is added.
    if (watch != nullptr && amount != nullptr) {
        const float y = panel->getContentSize().height * 0.12f;
        watch->setPositionY(y);
        amount->setPositionY(y);
        panel->addChild(watch, 2, "mWatchAdsLabel");
        panel->addChild(amount, 2, "mRewardLabel");
        alignCenterOnlyPosX(panel, watch, amount, kLineGap);
    }

    // The video button, breathing, with the pointing arrow.
    MySprite* video = ozk_CreateMySprite(
        "fuhuo/fh_bt_1.png", [this](MySprite* sender) { onGameCallback(sender); }, ClickEffectGray);
    if (video != nullptr) {
        video->setPosition(perVec(0.5f, 0.0f, panel) + engine::Vec2(0.0f, -90.0f));
        panel->addChild(video, 3, "mVideoBtn");
        engine::Sprite* videoIcon = ozk_CreateSprite("fuhuo/fh_bt_1_2.png");
        video->addChild(videoIcon, 1);
        if (MultiLangLabelTTF* label =
                MultiLangLabelTTF::create("watch_video", 40.0f, engine::Color3B::WHITE)) {
            video->addChild(label, 1, "mVideoLabel");
            // Icon and text stay clear of the pointing arrow, whose tip moves
            // about 82 to 85 % of the way across the button.
            ozk_FitWidth(label, video->getContentSize().width * kArrowFreeShare - kLineGap -
                                    videoIcon->getContentSize().width);
            // With a button 400 wide and an icon of 60, the label may take 256 - 15 - 60 = 181, so
            // icon, gap and text fill at most 256, from 72 to 328, which is 18 to 82 % of the
            // width.
            alignCenterPosX(video, videoIcon, label, kLineGap);
        }
        video->runAction(ozk_PulseForeverAction(kBreathSeconds));
        GameData::getInstance()->addJianTouAnimation(video);
    }

    MySprite* close = ozk_CreateMySprite(
        "ChooseGun/jswq_bt_1.png", [this](MySprite* sender) { onQuitCallback(sender); }, ClickEffectScale);
    if (close != nullptr) {
        close->setPosition(perVec(1.0f, 1.0f, panel));
        panel->addChild(close, 3, "mCloseBtn");
    }
}

void RewardCoins::onGameCallback(engine::Ref* /*sender*/) {
    GameData* data = GameData::getInstance();
    data->playEffect("mp3/btn.mp3");
    // On false neither the poll nor the video starts, and the popup stays as it was.
    if (!data->addVideoMc()) return;
    // The outcome is fetched from GameData rather than handed to a callback here, hence the poll.
    // It is set up before showVideo, and kPollKey is the handle updateVideoCallback needs to stop
    // it.
    schedule([this](float dt) { updateVideoCallback(dt); }, kPollSeconds, kPollKey);
    data->showVideo("SHOW_DIAMOND", "gaindiamond", "homepage");
}

void RewardCoins::updateVideoCallback(float /*dt*/) {
    const int result = GameData::getInstance()->takeVideoResult();
    if (result == GameData::kVideoPending) return;
    // Any final outcome ends the poll before the reward is handled, so one poll opens at most one
    // collect dialog. Without a reward the popup just stays open.
    unschedule(kPollKey);
    if (result != GameData::kVideoRewarded) return;
    CollectRewardDialog* collect = CollectRewardDialog::create(LOTTERY_REWARD_GOLD, kRewardGold);
    if (collect == nullptr) return;
    // As a child of the popup, the dialog leaves the stage with it.
    addChild(collect, kCollectZOrder);
    collect->setInitPos(perVec(0.5f, 0.5f));
    collect->setEndPos(TopBarManager::getInstance()->getGoldIconGlobalPos());
    collect->initView();
}

void RewardCoins::onQuitCallback(engine::Ref* /*sender*/) {
    // A second tap, or a callback that calls back in here, must not run the back callback twice.
    // The flag is not reset here, so the popup closes once.
    if (closing_) return;
    closing_ = true;
    // The callback may drop the last other reference to the popup; this one keeps it alive until
    // the function returns.
    engine::RefPtr<RewardCoins> keep(this);
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    if (backCallback_) {
        // Calling a copy keeps the running function intact even if the callback replaces
        // backCallback_.
        Callback callback = backCallback_;
        callback(this);
    }
    removeFromParent();
}
