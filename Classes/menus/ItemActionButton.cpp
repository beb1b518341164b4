/*
 * Builds the pictures, labels and icons of item buttons through static helpers that keep no state
 * of their own. The composite builders start from create or createPlate and centre a label through
 * centreOn. Where there is an icon, addIcon then narrows that label and sets the two side by side,
 * so the label has to exist before the icon is added. The star plate and the equip action attach
 * their result to the parent, while the video button is returned for its caller to place.
 */
#include "Classes/menus/ItemActionButton.h"

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace {

// Puts a label in the middle of its button, fitted inside it.
engine::Label* centreOn(engine::Node* button, engine::Label* label) {
    // A null label comes back as null, so the result of a create call can be passed straight in.
    // With a null button the label is returned without a parent.
    if (button == nullptr || label == nullptr) return label;
    label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    label->setPosition(perVec(0.5f, 0.5f, button));
    // The margin is taken off at both ends: a button 200 wide leaves 200 - 28 = 172 for the label.
    ozk_FitWidth(label, button->getContentSize().width - 2.0f * ItemActionButton::kSideMargin);
    button->addChild(label, 2);
    return label;
}

}  // namespace

MySprite* ItemActionButton::create(const std::string& picture, int tag, const Action& action, bool swallow) {
    // The handler holds its own copy of action, so the caller's function object may go away after
    // this call.
    MySprite* button = ozk_CreateMySprite(
        picture,
        [action](MySprite* sender) {
            GameData::getInstance()->playEffect(kClickSound);
            // Calling an empty std::function would throw, so a button made without an action just
            // plays the sound.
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
        // The label was fitted to the whole width earlier and now has to share it. With a button
        // 300 wide, a gap of 12 and an icon 40 wide at scale 0.5, it gets 300 - 28 - 12 - 20 =
        // 240.
        const float room = button->getContentSize().width - 2.0f * kSideMargin - gap -
                           icon->getContentSize().width * iconScale;
        ozk_FitWidth(label, room);
    }
    alignCenterPosX(button, icon, label, gap);
    // With no label to pair with, the icon takes the middle of the button.
    if (label == nullptr) icon->setPosition(perVec(0.5f, 0.5f, button));
    // Added last, on top of the height set above; the label stays where it is.
    icon->setPositionY(icon->getPositionY() + raise);
    return icon;
}

engine::Sprite* ItemActionButton::addStarPlate(engine::Node* parent, int z, const engine::Vec2& at,
                                               const std::string& picture, int needStars, float fontSize,
                                               const IconLook& icon) {
    engine::Sprite* plate = createPlate(picture);
    plate->setPosition(at);
    // The star count is read once and the text is fixed, so a plate already made does not follow
    // later gains.
    engine::Label* label = addTextLabel(
        plate,
        ozk_formatText("%d/", GameData::getInstance()->getStarsNum()) + ozk_formatText("%d", needStars),
        fontSize);
    if (label != nullptr) label->setName("mNeedStarlabel");
    addIcon(plate, label, "home/sy_ic_2.png", "mNeedStarIcon", icon.gap, icon.scale, icon.raise);
    // Without a parent the plate is returned unattached, unlike addEquipAction, which makes
    // nothing in that case.
    if (parent != nullptr) parent->addChild(plate, z, "mNeedStarNumBtn");
    return plate;
}

engine::Sprite* ItemActionButton::addEquipAction(engine::Node* parent, int z, const engine::Vec2& at,
                                                 bool equipped, const std::string& markPicture,
                                                 const std::string& buttonPicture, int id, float fontSize,
                                                 const Action& equip, bool swallow) {
    if (parent == nullptr) return nullptr;
    // The mark gets no tag and no click handler; id, equip and swallow matter just for the button
    // below.
    if (equipped) {
        engine::Sprite* mark = createPlate(markPicture);
        mark->setPosition(at);
        parent->addChild(mark, z, "mEquippedSp");
        return mark;
    }
    MySprite* button = create(buttonPicture, id, equip, swallow);
    if (button == nullptr) return nullptr;
    button->setPosition(at);
    addKeyLabel(button, "Equip", fontSize);
    parent->addChild(button, z, "mEquipBtn");
    return button;
}

MySprite* ItemActionButton::createVideoButton(const std::string& picture, int id, const Action& watch,
                                              bool swallow, float fontSize, const std::string& videoIcon,
                                              const IconLook& icon) {
    MySprite* button = create(picture, id, watch, swallow);
    if (button == nullptr) return nullptr;
    engine::Label* label = addKeyLabel(button, "Equip", fontSize);
    addIcon(button, label, videoIcon, "mVideoIcon", icon.gap, icon.scale, icon.raise);
    return button;
}
