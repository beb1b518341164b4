/*
 * Hands position requests on to the current bar, which works them out afresh on each call.
 */
#include "Classes/results/TopBarManager.h"

#include "Classes/results/TopBarLayer.h"

TopBarManager* TopBarManager::getInstance() {
    static TopBarManager* instance = new TopBarManager();
    return instance;
}

engine::Vec2 TopBarManager::getGoldIconGlobalPos() const {
    return topBarLayer_ != nullptr ? topBarLayer_->getIconPos() : engine::Vec2::ZERO;
}
