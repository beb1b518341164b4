// The top bar: its labels, where its icons are, the single coin offer, and
// the manager's pointer to the current bar.
#include "Classes/results/RewardCoins.h"
#include "Classes/results/TopBarManager.h"
#include "ResultsTestEnv.h"

namespace resultstest {
namespace {

class TopBarTest : public ResultsTest {
protected:
    TopBarLayer* addBar() {
        TopBarLayer* bar = TopBarLayer::create();
        bar->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_BOTTOM);
        bar->setPosition(360.0f, 1280.0f - bar->getContentSize().height - 7.0f);
        scene_->addChild(bar, 200, "mTopBarLayer");
        return bar;
    }
};

TEST_F(TopBarTest, LabelsFollowTheNotifications) {
    store()->setIntegerForKey("Gold", 40);
    store()->setIntegerForKey("mSongStar88306", 2);
    start();
    TopBarLayer* bar = addBar();
    engine::Node* gold = find(bar, "mDiamondDi/mDiamondLabel");
    engine::Node* stars = find(bar, "mStarsDi/mStarsLabel");
    EXPECT_EQ(textOf(gold), "40");
    EXPECT_EQ(textOf(stars), "2");

    data()->setGoldNum(250);
    EXPECT_EQ(textOf(gold), "40");  // until told
    engine::NotificationCenter::getInstance()->postNotification("UpdateGold");
    EXPECT_EQ(textOf(gold), "250");

    data()->setStarsNum(5);
    engine::NotificationCenter::getInstance()->postNotification("UpdateStars");
    EXPECT_EQ(textOf(stars), "5");
    // The icon and the label pulse: 1.3 after 0.2 s, back to 1.0 after 0.3 s more.
    engine::Node* icon = find(bar, "mStarsDi/mStarsIcon");
    stepSeconds(0.2);
    EXPECT_FLOAT_EQ(icon->getScale(), 1.3f);
    EXPECT_FLOAT_EQ(stars->getScale(), 1.3f);
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(icon->getScale(), 1.0f);

    // Labels sit 5 off their plates' centres: gold to the left, stars to the right.
    engine::Node* goldPlate = find(bar, "mDiamondDi");
    engine::Node* starPlate = find(bar, "mStarsDi");
    EXPECT_FLOAT_EQ(gold->getPositionX(), goldPlate->getContentSize().width * 0.5f - 5.0f);
    EXPECT_FLOAT_EQ(stars->getPositionX(), starPlate->getContentSize().width * 0.5f + 5.0f);
}

TEST_F(TopBarTest, PlatesAndIconsSitAtTheRightEnd) {
    start();
    TopBarLayer* bar = addBar();
    EXPECT_EQ(bar->getContentSize().width, 720.0f);
    EXPECT_EQ(bar->getContentSize().height, 35.0f);
    engine::Node* goldPlate = find(bar, "mDiamondDi");
    engine::Node* starPlate = find(bar, "mStarsDi");
    // Both plates are anchored at their right middle.
    EXPECT_FLOAT_EQ(goldPlate->getPositionX(), 705.0f);
    EXPECT_FLOAT_EQ(starPlate->getPositionX(), 720.0f - (goldPlate->getContentSize().width + 55.0f));
    EXPECT_FLOAT_EQ(goldPlate->getPositionY(), 17.5f);

    // The gold icon's world centre is the plate's left end at the bar's middle.
    const engine::Vec2 barOrigin(0.0f, 1280.0f - 35.0f - 7.0f);
    const engine::Vec2 goldIcon = bar->getIconPos();
    EXPECT_NEAR(goldIcon.x, 705.0f - goldPlate->getContentSize().width, 1e-3f);
    EXPECT_NEAR(goldIcon.y, barOrigin.y + 17.5f, 1e-3f);
    EXPECT_EQ(TopBarManager::getInstance()->getGoldIconGlobalPos(), goldIcon);

    bar->onStarsIconPos();
    const engine::Vec2 starIcon = data()->getStarsIconPos();
    EXPECT_NEAR(starIcon.x, starPlate->getPositionX() - starPlate->getContentSize().width, 1e-3f);
    EXPECT_NEAR(starIcon.y, barOrigin.y + 17.5f, 1e-3f);

    const TopBarManager* manager = TopBarManager::getInstance();
    EXPECT_EQ(manager->getDiamondIconGlobalPos(), engine::Vec2::ZERO);
    EXPECT_EQ(manager->getPsIconGlobalPos(), engine::Vec2::ZERO);
    EXPECT_EQ(manager->getExpIconGlobalPos(), engine::Vec2::ZERO);
}

TEST_F(TopBarTest, TappingTheGoldPlateOpensOneCoinOffer) {
    start();
    TopBarLayer* bar = addBar();
    step();
    const engine::Vec2 plate = centreOf(find(bar, "mDiamondDi"));
    tap(plate);
    step(2);
    ASSERT_NE(scene_->getChildByName("mRewardCoins"), nullptr);
    EXPECT_EQ(scene_->getChildByName("mRewardCoins")->getLocalZOrder(), 2001);
    EXPECT_EQ(countOf(takeEffects(), "mp3/btn.mp3"), 1);

    // A second tap, even straight at the plate, opens nothing more.
    bar->setLocalZOrder(3000);
    tap(plate);
    step(2);
    int offers = 0;
    for (engine::Node* child : scene_->getChildren()) offers += child->getName() == "mRewardCoins";
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(countOf(takeEffects(), "mp3/btn.mp3"), 0);
}

TEST_F(TopBarTest, HidingTheBarHidesTheGoldPlate) {
    start();
    TopBarLayer* bar = addBar();
    bar->setNodeVisible(false);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(find(bar, "mDiamondDi")->isVisible());
    bar->setNodeVisible(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(find(bar, "mDiamondDi")->isVisible());
}

TEST_F(TopBarTest, ManagerFollowsTheNewestBarUntilItIsDestroyed) {
    start();
    TopBarManager* manager = TopBarManager::getInstance();
    TopBarLayer* first = addBar();
    EXPECT_EQ(manager->getTopBarLayer(), first);
    TopBarLayer* second = addBar();
    EXPECT_EQ(manager->getTopBarLayer(), second);

    // The older bar going does not take the newer one's place away.
    first->removeFromParent();
    step();
    EXPECT_EQ(manager->getTopBarLayer(), second);

    second->removeFromParent();
    step();
    EXPECT_EQ(manager->getTopBarLayer(), nullptr);
    EXPECT_EQ(manager->getGoldIconGlobalPos(), engine::Vec2::ZERO);

    // A destroyed bar no longer hears the notifications.
    data()->setGoldNum(10);
    engine::NotificationCenter::getInstance()->postNotification("UpdateGold");
    engine::NotificationCenter::getInstance()->postNotification("UpdateStars");
}

}  // namespace
}  // namespace resultstest
