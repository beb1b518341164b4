#include "Classes/menus/ItemActionButton.h"

#include <algorithm>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace {

// Puts a label in the middle of its button, fitted inside it.
engine::Label* centreOn(engine::Node* button, engine::Label* label) {
    if (button == nullptr || label == nullptr) return label;
    label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    label->setPosition(perVec(0.5f, 0.5f, button));
    ItemActionButton::fitWidth(label, button->getContentSize().width - 2.0f * ItemActionButton::kSideMargin);
    button->addChild(label, 2);
    return label;
}

}  // namespace

MySprite* ItemActionButton::create(const std::string& picture, int tag, const Action& action, bool swallow) {
    MySprite* button = ozk_CreateMySprite(
        picture,
        [action](MySprite* sender) {
            GameData::getInstance()->playEffect(kClickSound);
            if (action) action(sender);
        },
        ClickEffectNone);
    if (button == nullptr) return nullptr;
    button->setTag(tag);
    button->setIsSwallowTouch(swallow);
    return button;
}

engine::Sprite* ItemActionButton::createPlate(const std::string& picture) {
    return ozk_CreateSprite(picture);
}

engine::Label* ItemActionButton::addKeyLabel(engine::Node* button, const std::string& key, float fontSize,
                                             const engine::Color3B& color) {
    return centreOn(button, MultiLangLabelTTF::create(key, fontSize, color));
}

engine::Label* ItemActionButton::addTextLabel(engine::Node* button, const std::string& text, float fontSize,
                                              const engine::Color3B& color) {
    return centreOn(button, MySelfLabelTTF::create(text, fontSize, color));
}

engine::Sprite* ItemActionButton::addIcon(engine::Node* button, engine::Label* label,
                                          const std::string& picture, const std::string& iconName, float gap,
                                          float iconScale, float raise) {
    if (button == nullptr) return nullptr;
    engine::Sprite* icon = ozk_CreateSprite(picture);
    icon->setName(iconName);
    icon->setScale(iconScale);
    button->addChild(icon, 2);
    if (label != nullptr) {
        const float room = button->getContentSize().width - 2.0f * kSideMargin - gap -
                           icon->getContentSize().width * iconScale;
        label->setScale(1.0f);
        fitWidth(label, room);
    }
    alignCenterPosX(button, icon, label, gap);
    if (label == nullptr) icon->setPosition(perVec(0.5f, 0.5f, button));
    icon->setPositionY(icon->getPositionY() + raise);
    return icon;
}

void ItemActionButton::fitWidth(engine::Label* label, float width) {
    if (label == nullptr) return;
    const float natural = label->getContentSize().width;
    if (natural <= 0.0f || width <= 0.0f) return;
    const float scale = std::min(1.0f, width / natural);
    label->setScale(scale);
}
