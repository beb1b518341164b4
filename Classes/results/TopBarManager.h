// Where the top bar is: the process-wide pointer to the current TopBarLayer
// (not retained; the bar clears it when it is destroyed) and the screen
// positions of its icons, where flying coins land.
//
// Main thread only.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

class TopBarLayer;

class TopBarManager : public engine::Ref {
public:
    // Created on first use, never destroyed.
    static TopBarManager* getInstance();

    virtual TopBarLayer* getTopBarLayer() const { return topBarLayer_; }
    virtual void setTopBarLayer(TopBarLayer* layer) { topBarLayer_ = layer; }

    // World centre of the bar's gold icon; (0, 0) without a bar.
    engine::Vec2 getGoldIconGlobalPos() const;
    // The bar has none of these: always (0, 0).
    engine::Vec2 getDiamondIconGlobalPos() const { return engine::Vec2::ZERO; }
    engine::Vec2 getPsIconGlobalPos() const { return engine::Vec2::ZERO; }
    engine::Vec2 getExpIconGlobalPos() const { return engine::Vec2::ZERO; }

private:
    TopBarManager() = default;
    ~TopBarManager() override = default;

    TopBarLayer* topBarLayer_ = nullptr;
};
