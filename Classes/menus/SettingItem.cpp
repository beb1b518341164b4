/*
 * Makes a tappable settings row of an icon, a title and an optional arrow, and keeps a text title
 * inside its share of the row. Both create overloads run init for the picture and the click
 * handling, store the parts, and then call initView, which adds the stored parts as children. The
 * title is a label or a sprite, and the label wins if both are set. A new string key, a new limit
 * and a language change on the stage all lead to fitTitle.
 */
#include "Classes/menus/SettingItem.h"

#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "engine/base/Factory.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Label.h"

namespace {

// The three positions are shares of the row's width; the gap after them is a length in points.
constexpr float kIconX = 0.085f;
constexpr float kTitleX = 0.2f;
constexpr float kArrowX = 0.85f;
constexpr float kDescriptionGap = 15.0f;

}  // namespace

SettingItem::~SettingItem() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

SettingItem* SettingItem::create(const std::string& icon, const Callback& callback, engine::Label* titleLabel,
                                 bool hasArrow, const engine::Color3B& arrowColor) {
    return engine::Factory::create<SettingItem>([&](SettingItem& item) {
        if (!item.init(callback)) return false;
        item.icon_.reset(ozk_CreateSprite(icon));
        item.titleTTF_.reset(titleLabel);
        item.hasArraw_ = hasArrow;
        item.arrawColor_ = arrowColor;
        item.initView();
        return true;
    });
}

SettingItem* SettingItem::create(const std::string& icon, const Callback& callback,
                                 engine::Sprite* titleSprite, bool hasArrow,
                                 const engine::Color3B& arrowColor) {
    return engine::Factory::create<SettingItem>([&](SettingItem& item) {
        if (!item.init(callback)) return false;
        item.icon_.reset(ozk_CreateSprite(icon));
        item.title_.reset(titleSprite);
        item.hasArraw_ = hasArrow;
        item.arrawColor_ = arrowColor;
        item.initView();
        return true;
    });
}

// Changes just the member, as do the two setters below. Parts become children in initView, so they
// have to be set before it runs to be shown.
void SettingItem::setIcon(engine::Sprite* icon) {
    icon_.reset(icon);
}

void SettingItem::setTitle(engine::Sprite* title) {
    title_.reset(title);
}

void SettingItem::setTitleTTF(engine::Label* title) {
    titleTTF_.reset(title);
}

bool SettingItem::init(const Callback& callback) {
    if (!MySprite::initWithFile(kPicture)) return false;
    setUp(callback, ClickEffectNone);
    // Touches are not swallowed, so what lies behind the row, such as a scrolling list, can
    // receive them too.
    setIsSwallowTouch(false);
    return true;
}

void SettingItem::initView() {
    const engine::Size size = getContentSize();
    if (icon_) {
        icon_->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        icon_->setPosition(size.width * kIconX, size.height * 0.5f);
        addChild(icon_.get(), 1);
    }
    engine::Node* title = titleTTF_ ? static_cast<engine::Node*>(titleTTF_.get()) : title_.get();
    if (title != nullptr) {
        title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
        title->setPosition(size.width * kTitleX, size.height * 0.5f);
        title->setColor(engine::Color3B::WHITE);
        addChild(title, 1);
    }
    fitTitle();
    if (hasArraw_) {
        engine::Sprite* arrow = ozk_CreateSprite(kArrowPicture);
        arrow->setPosition(size.width * kArrowX, size.height * 0.5f);
        addChild(arrow, 1, "mArrow");
    }
}

void SettingItem::addDescription(engine::Sprite* sprite) {
    if (sprite == nullptr) return;
    const engine::Size size = getContentSize();
    float x = size.width * 0.5f;
    engine::Node* title = titleTTF_ ? static_cast<engine::Node*>(titleTTF_.get()) : title_.get();
    if (title != nullptr) {
        // The content size ignores scaling, so the width is multiplied by the scale fitTitle may
        // have set. A title at x = 120, 200 wide at scale 0.5, puts the description at 120 + 100 +
        // 15 = 235. This is worked out once, so the title should have its text and limit by then.
        x = title->getPositionX() + title->getContentSize().width * title->getScaleX() + kDescriptionGap;
    }
    sprite->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
    sprite->setPosition(x, size.height * 0.5f);
    addChild(sprite, 1);
}

void SettingItem::updateIcon(const std::string& frame) {
    if (icon_) ozk_SetPicture(icon_.get(), frame);
}

void SettingItem::updateTitle(const std::string& frame) {
    if (title_) ozk_SetPicture(title_.get(), frame);
}

void SettingItem::updateTitleStringKey(const std::string& key) {
    // Other kinds of label have no string key, so they and sprite titles are left as they are.
    if (auto* label = dynamic_cast<MultiLangLabelTTF*>(titleTTF_.get())) {
        label->updateView(key);
        fitTitle();
    }
}

void SettingItem::setTitleEnd(float share) {
    titleEnd_ = share;
    fitTitle();
}

void SettingItem::fitTitle() {
    // The limit is a share of the whole row, measured from its left edge: with titleEnd_ at 0.8
    // and a row 600 wide, the title gets 600 * (0.8 - 0.2) = 360. A sprite title is not fitted.
    if (titleTTF_) ozk_FitWidth(titleTTF_.get(), getContentSize().width * (titleEnd_ - kTitleX));
}

void SettingItem::onEnter() {
    MySprite::onEnter();
    // The label takes its new text on the same notification; taking it here
    // as well makes the fit independent of the order of the observers.
    engine::NotificationCenter::getInstance()->addObserver(
        this,
        [this](engine::Ref*) {
            if (auto* label = dynamic_cast<MultiLangLabelTTF*>(titleTTF_.get())) {
                updateTitleStringKey(label->getLocalStringKey());
            }
        },
        MultiLanguageManager::kNotifyLanguage);
}

void SettingItem::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    MySprite::onExit();
}

bool SettingItem::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    // A row scrolled out of its list's visible part still has its touch area, so a touch there is
    // refused before the base class can claim it.
    if (!ozk_IsInVisibleList(this, touch->getLocation())) return false;
    return MySprite::onTouchBegan(touch, event);
}
