// STAND-IN for the shop page of the home scene (guns and block skins to buy,
// unlock, level up and equip). It keeps the interface the home scene uses
// (create, setContinueCallback; the scene names it "mShopLayerDialog" and
// adds it at z 99) and, like the real page, covers the window and takes
// every touch on entering the stage, so nothing below it reacts; it shows
// and sells nothing and never runs the continue callback. The real shop
// replaces these files.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

class ShopLayerDialog : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static ShopLayerDialog* create();
    bool init() override;

    // The action that starts the play layer (run by the new-gun dialog's main
    // button in the real shop).
    void setContinueCallback(const Callback& callback) { continueCallback_ = callback; }
    const Callback& getContinueCallback() const { return continueCallback_; }

    // Base behaviour, then initView.
    void onEnter() override;
    // Unschedules every timer, then base behaviour.
    void onExit() override;
    // The touch-swallowing cover.
    void initView();

    ~ShopLayerDialog() override;

protected:
    ShopLayerDialog() = default;

private:
    Callback continueCallback_;
    bool viewBuilt_ = false;
};
