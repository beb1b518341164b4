/*
 * Builds the bar's plates and keeps their count labels in step with GameData. Both notifications
 * and direct calls end in showCount, which finds a label by its child name and sets its text and
 * position. Child names are thus the link between initView and the later methods, which skip a
 * plate or icon they don't find. The star count first passes through shownStars, which takes off
 * the stars still in flight; holdBackStars redraws the label at once, while releaseStars leaves
 * that to the next refresh.
 */
#include "Classes/results/TopBarLayer.h"

#include <algorithm>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/results/RewardCoins.h"
#include "Classes/results/TopBarManager.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr float kBarHeight = 35.0f;
constexpr float kRightMargin = 15.0f;
constexpr float kPlateGap = 40.0f;
constexpr float kLabelShift = 5.0f;
constexpr float kLabelFontSize = 23.0f;
const engine::Color3B kLabelColor(253, 244, 255);

// The name given here is what showCount searches for. The label has no position until the first
// showCount places it.
MySelfLabelTTF* plateLabel(const std::string& name) {
    MySelfLabelTTF* label = MySelfLabelTTF::create("0", kLabelFontSize, kLabelColor);
    if (label != nullptr) {
        label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        label->setName(name);
    }
    return label;
}

// Sets the label of a plate to `value` at the plate's centre shifted by dx.
void showCount(engine::Node* plate, const std::string& labelName, int value, float dx) {
    if (plate == nullptr) return;
    // The cast gives null both for a missing child and for one that is not a label, so one test
    // covers the two cases.
    auto* label = dynamic_cast<engine::Label*>(plate->getChildByName(labelName));
    if (label == nullptr) return;
    label->setString(ozk_formatText("%d", value));
    label->setPosition(perVec(0.5f, 0.5f, plate) + engine::Vec2(dx, 0.0f));
}

}  // namespace

TopBarLayer::TopBarLayer() {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // The callbacks capture a raw `this`, so the destructor has to remove both observers before
    // the bar is gone.
    center->addObserver(
        this, [this](engine::Ref* sender) { onGoldUpdated(sender); }, kUpdateGold);
    center->addObserver(
        this, [this](engine::Ref* sender) { onUpdateStars(sender); }, kUpdateStars);
    TopBarManager::getInstance()->setTopBarLayer(this);
}

TopBarLayer::~TopBarLayer() {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->removeObserver(this, kUpdateGold);
    center->removeObserver(this, kUpdateStars);
    // A newer bar may have taken over; only this bar's own entry goes.
    TopBarManager* manager = TopBarManager::getInstance();
    // When a new bar is constructed before the old one is destroyed, the manager already points at
    // the new one, and clearing it here would lose that entry.
    if (manager->getTopBarLayer() == this) manager->setTopBarLayer(nullptr);
}

TopBarLayer* TopBarLayer::create() {
    return engine::Factory::create<TopBarLayer>();
}

bool TopBarLayer::init() {
    if (!Node::init()) return false;
    initView();
    return true;
}

void TopBarLayer::initView() {
    const float width = ozk_WinSize().width;
    // The size has to be set before the background is placed, as perVec takes the centre from this
    // node.
    setContentSize(engine::Size(width, kBarHeight));

    engine::Sprite* background = ozk_CreateSprite("home/sy_bg_8.png");
    background->setPosition(perVec(0.5f, 0.5f, this));
    addChild(background, 0, "mTopBarDi");

    // Gold plate, right-aligned at the bar's right end.
    MySprite* gold = ozk_CreateMySprite(
        "home/sy_bg_4.png", [this](MySprite*) { onDiamondPlateTapped(); }, ClickEffectScale);
    // Stays 0 when the gold plate cannot be created; the star plate then moves right into the free
    // space.
    float goldWidth = 0.0f;
    if (gold != nullptr) {
        gold->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_RIGHT);
        gold->setPosition(width - kRightMargin, kBarHeight * 0.5f);
        addChild(gold, 1, "mDiamondDi");
        goldWidth = gold->getContentSize().width;

        engine::Sprite* icon = ozk_CreateSprite("home/sy_ic_1.png");
        icon->setPosition(perVec(0.0f, 0.5f, gold));
        gold->addChild(icon, 1, "mDiamondIcon");
        if (MySelfLabelTTF* label = plateLabel("mDiamondLabel")) gold->addChild(label, 1);
        engine::Sprite* plus = ozk_CreateSprite("home/sy_bt_7.png");
        plus->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_RIGHT);
        plus->setPosition(perVec(1.0f, 0.5f, gold) - engine::Vec2(kLabelShift, 0.0f));
        gold->addChild(plus, 1);
    }

    // Star plate, left of the gold plate.
    engine::Sprite* stars = ozk_CreateSprite("home/sy_bg_3.png");
    stars->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_RIGHT);
    // Leaves a 40-point gap between the plates. With a bar 720 wide and a gold plate of 150, the
    // gold plate spans 555 to 705 and the star plate ends at 720 - (150 + 15 + 40) = 515.
    stars->setPosition(width - (goldWidth + kRightMargin + kPlateGap), kBarHeight * 0.5f);
    addChild(stars, 1, "mStarsDi");
    engine::Sprite* starIcon = ozk_CreateSprite("home/sy_ic_2.png");
    starIcon->setPosition(perVec(0.0f, 0.5f, stars));
    stars->addChild(starIcon, 1, "mStarsIcon");
    if (MySelfLabelTTF* label = plateLabel("mStarsLabel")) stars->addChild(label, 1);

    // Must come after both plates are added: it replaces the labels' starting "0" and gives them
    // their positions.
    updateView();
}

void TopBarLayer::updateView() {
    GameData* data = GameData::getInstance();
    showCount(getChildByName("mDiamondDi"), "mDiamondLabel", data->getGoldNum(), -kLabelShift);
    showCount(getChildByName("mStarsDi"), "mStarsLabel", shownStars(), kLabelShift);
    showCount(getChildByName("mAidkitDi"), "mAidkitLabel", data->getAidkitNum(), 0.0f);
}

int TopBarLayer::shownStars() const {
    // With 10 stars in total and 3 held back the label shows 7. Holding back more than the total
    // shows 0, not a negative count.
    return std::max(0, GameData::getInstance()->getStarsNum() - heldBackStars_);
}

void TopBarLayer::holdBackStars(int count) {
    if (count <= 0) return;
    heldBackStars_ += count;
    showCount(getChildByName("mStarsDi"), "mStarsLabel", shownStars(), kLabelShift);
}

void TopBarLayer::releaseStars(int count) {
    // Releasing more than is held ends at 0, and a negative count releases nothing. The label is
    // not redrawn here, so release a star before posting "UpdateStars", or the landing still shows
    // the old count.
    heldBackStars_ = std::max(0, heldBackStars_ - std::max(0, count));
}

void TopBarLayer::onGoldUpdated(engine::Ref* /*sender*/) {
    // Redraws the star count too, still without the held-back stars.
    updateView();
}

void TopBarLayer::onUpdateStars(engine::Ref* /*sender*/) {
    engine::Node* plate = getChildByName("mStarsDi");
    if (plate == nullptr) return;
    pulse(plate->getChildByName("mStarsIcon"));
    showCount(plate, "mStarsLabel", shownStars(), kLabelShift);
    pulse(plate->getChildByName("mStarsLabel"));
}

void TopBarLayer::pulse(engine::Node* node) {
    if (node == nullptr) return;
    // Stars landing in quick succession can restart a pulse before the last one ends. Stopping it
    // and going back to scale 1 keeps pulses from overlapping or starting from a half-grown size.
    // This ends every action on the node, not just the pulse.
    node->stopAllActions();
    node->setScale(1.0f);
    node->runAction(ozk_PulseAction(1.3f, 0.2f, 0.3f));
}

void TopBarLayer::onStarsIconPos() {
    engine::Node* plate = getChildByName("mStarsDi");
    engine::Node* icon = plate != nullptr ? plate->getChildByName("mStarsIcon") : nullptr;
    if (icon == nullptr) return;
    // Stores a snapshot, so call this again if the bar has moved since.
    GameData::getInstance()->setStarsIconPos(icon->convertToWorldSpace(perVec(0.5f, 0.5f, icon)));
}

engine::Vec2 TopBarLayer::getIconPos() const {
    engine::Node* plate = getChildByName("mDiamondDi");
    engine::Node* icon = plate != nullptr ? plate->getChildByName("mDiamondIcon") : nullptr;
    if (icon == nullptr) return engine::Vec2::ZERO;
    return icon->convertToWorldSpace(perVec(0.5f, 0.5f, icon));
}

void TopBarLayer::setBtnEnabled(bool enabled) {
    if (engine::Node* aidkit = getChildByName("mAidkitDi")) aidkit->setVisible(enabled);
    if (engine::Node* gold = getChildByName("mDiamondDi")) gold->setVisible(enabled);
}

void TopBarLayer::setNodeVisible(bool visible) {
    // Showing the bar also shows the gold plate again, even if setBtnEnabled(false) had hidden it
    // before.
    setBtnEnabled(visible);
    setVisible(visible);
}

void TopBarLayer::onGoldCallback(engine::Ref* /*sender*/) {}

void TopBarLayer::onDiamondPlateTapped() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The offer is found by the name it gets in addChild below; while it is on the scene, further
    // taps do nothing and make no sound.
    if (scene == nullptr || scene->getChildByName(kRewardCoinsName) != nullptr) return;
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    RewardCoins* coins = RewardCoins::create();
    if (coins == nullptr) return;
    // The parent is the scene, not the bar, so hiding the bar leaves an open offer visible.
    scene->addChild(coins, kRewardCoinsZOrder, kRewardCoinsName);
}
