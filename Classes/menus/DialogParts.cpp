/*
 * Builds and places the pieces that menu dialogs share. The title row takes two steps: addTitleRow
 * puts ornament and title on the same point, and fitTitleRow later finds both by name and spreads
 * them into a centred pair, so it must be given the name used at creation. The buttons are added
 * to their parent in one call, and the caller gets the pointer back for further adjustment.
 */
#include "Classes/menus/DialogParts.h"

#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

MultiLangLabelTTF* DialogParts::addTitleRow(engine::Node* parent, const std::string& key, float fontSize,
                                            const engine::Color3B& color, float y,
                                            const std::string& titleName, int z) {
    if (parent == nullptr) return nullptr;
    const float middle = parent->getContentSize().width * 0.5f;
    engine::Sprite* icon = ozk_CreateSprite(kTitleIconPicture);
    icon->setPosition(middle, y);
    parent->addChild(icon, z, kTitleIconName);
    MultiLangLabelTTF* title = MultiLangLabelTTF::create(key, fontSize, color);
    if (title == nullptr) return nullptr;
    title->setPosition(middle, y);
    parent->addChild(title, z, titleName);
    return title;
}

void DialogParts::fitTitleRow(engine::Node* parent, const std::string& titleName, float room, float gap) {
    if (parent == nullptr) return;
    engine::Node* title = parent->getChildByName(titleName);
    engine::Node* icon = parent->getChildByName(kTitleIconName);
    if (title == nullptr || icon == nullptr) return;
    // The text is refreshed before it is measured, since a new language changes its width. With a
    // room of 560, an ornament 60 wide and a gap of 15, the title may take 485.
    ozk_FitWidth(ozk_RefreshText(title), room - icon->getContentSize().width - gap);
    alignCenterOnlyPosX(parent, icon, title, gap);
}

MySprite* DialogParts::addCaptionedButton(engine::Node* parent, int z, const std::string& name,
                                          const std::string& picture, const MySprite::Callback& onTap,
                                          EClickEffect effect, const Caption& caption) {
    if (parent == nullptr) return nullptr;
    MySprite* button = ozk_CreateMySprite(picture, onTap, effect);
    if (button == nullptr) return nullptr;
    if (!name.empty()) button->setName(name);
    parent->addChild(button, z);
    // A caption that cannot be made does not fail the button, which is then returned without one.
    if (MultiLangLabelTTF* label = MultiLangLabelTTF::create(caption.key, caption.fontSize, caption.color)) {
        label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        label->setPosition(perVec(0.5f, 0.5f, button));
        button->addChild(label, caption.z, caption.name);
    }
    return button;
}

MySprite* DialogParts::addCloseButton(engine::Node* panel, int z, const MySprite::Callback& onTap) {
    if (panel == nullptr) return nullptr;
    MySprite* close = ozk_CreateMySprite(kClosePicture, onTap, ClickEffectScale);
    if (close == nullptr) return nullptr;
    const engine::Size size = panel->getContentSize();
    // On a panel 600 by 800 with a button 80 wide this gives (560, 950).
    close->setPosition(size.width - close->getContentSize().width * 0.5f, size.height + kCloseAboveTop);
    panel->addChild(close, z, kCloseName);
    return close;
}
