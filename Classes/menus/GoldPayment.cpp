/*
 * Settles a gold purchase in one call, so a caller hands out the item only after true.
 */
#include "Classes/menus/GoldPayment.h"

#include "Classes/data/GameData.h"
#include "Classes/results/RewardCoins.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"

bool GoldPayment::pay(int price) {
    GameData* data = GameData::getInstance();
    const int gold = data->getGoldNum();
    // A balance equal to the price is enough: 300 gold pays 300 and leaves 0.
    if (gold >= price) {
        data->setGoldNum(gold - price);
        engine::NotificationCenter::getInstance()->postNotification("UpdateGold");
        return true;
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The child name keeps repeated taps from stacking offers.
    if (scene != nullptr && scene->getChildByName(kRewardCoinsName) == nullptr) {
        if (RewardCoins* offer = RewardCoins::create())
            scene->addChild(offer, kRewardCoinsZOrder, kRewardCoinsName);
    }
    return false;
}
