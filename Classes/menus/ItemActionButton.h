// The action buttons of the shop cells and the gun and skin pickers: a
// picture (clickable or plain) with a label, or an icon and a label centred
// side by side on it. A clickable one has no press effect, is tagged with its
// item's ID and plays the click sound before its action. Labels that would
// not fit on their picture are scaled down so that they stay inside it.
//
// The actions every item list offers are made here too: the star
// requirement plate, the equip button or equipped mark, and the button that
// unlocks an item by rewarded video.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

class MySprite;

class ItemActionButton {
public:
    using Action = std::function<void(MySprite*)>;

    static constexpr const char* kClickSound = "mp3/btn.mp3";
    // Room left free at each end of a picture for its content.
    static constexpr float kSideMargin = 14.0f;

    // A clickable `picture` tagged `tag`, not swallowing touches when
    // `swallow` is false. Null when the picture cannot be loaded.
    static MySprite* create(const std::string& picture, int tag, const Action& action, bool swallow);
    // A plain picture (a mark or a plate that is not pressed).
    static engine::Sprite* createPlate(const std::string& picture);

    // The translation of `key` (a label that follows language changes)
    // centred on `button`.
    static engine::Label* addKeyLabel(engine::Node* button, const std::string& key, float fontSize,
                                      const engine::Color3B& color = engine::Color3B::WHITE);
    // A fixed text centred on `button`.
    static engine::Label* addTextLabel(engine::Node* button, const std::string& text, float fontSize,
                                       const engine::Color3B& color = engine::Color3B::WHITE);
    // The icon `picture` (named `iconName`, scaled `iconScale`, raised by
    // `raise`) on the left of `label`, both centred on `button` with `gap`
    // between them. Returns the icon.
    static engine::Sprite* addIcon(engine::Node* button, engine::Label* label, const std::string& picture,
                                   const std::string& iconName, float gap, float iconScale = 1.0f,
                                   float raise = 0.0f);

    // How an icon sits beside its label (see addIcon).
    struct IconLook {
        float gap = 12.0f;
        float scale = 1.0f;
        float raise = 0.0f;
    };

    // The plate "mNeedStarNumBtn" of an item that unlocks with stars: the
    // stars gained and needed ("mNeedStarlabel", "12/30") and the star icon
    // "mNeedStarIcon"; centred at `at` on `parent` at `z`.
    static engine::Sprite* addStarPlate(engine::Node* parent, int z, const engine::Vec2& at,
                                        const std::string& picture, int needStars, float fontSize,
                                        const IconLook& icon);
    // The equipped mark "mEquippedSp" (`markPicture`) when `equipped`, else
    // the equip button "mEquipBtn" (`buttonPicture` tagged `id`, "Equip" at
    // `fontSize`) that runs `equip`; centred at `at` on `parent` at `z`.
    // Returns the mark or the button (null when the button cannot be made).
    static engine::Sprite* addEquipAction(engine::Node* parent, int z, const engine::Vec2& at, bool equipped,
                                          const std::string& markPicture, const std::string& buttonPicture,
                                          int id, float fontSize, const Action& equip, bool swallow);
    // The button that unlocks an item by rewarded video: `picture` tagged
    // `id` showing "Equip" at `fontSize` with the video icon `videoIcon`
    // ("mVideoIcon") beside it; not added anywhere.
    static MySprite* createVideoButton(const std::string& picture, int id, const Action& watch, bool swallow,
                                       float fontSize, const std::string& videoIcon, const IconLook& icon);
};
