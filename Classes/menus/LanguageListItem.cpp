/*
 * Shows one language as a tappable row and keeps its look in step with the game's current
 * language. create stores the language before init, because init and initView already choose
 * pictures by it. A language notification and the reuse of the row through updateView both end in
 * refresh, which redoes the pictures, the places and the width of the name. Whether the row is
 * current is asked of MultiLanguageManager each time and not stored.
 */
#include "Classes/menus/LanguageListItem.h"

#include <cmath>

#include "Classes/data/GameData.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "engine/runtime/NotificationCenter.h"

namespace {

constexpr float kNameX = 0.1f;
constexpr float kCheckFromRight = 100.0f;
constexpr float kNameFontSize = 40.0f;
// Space kept between the name and the check mark.
constexpr float kNameGap = 16.0f;

}  // namespace

LanguageListItem::LanguageListItem() : TapSprite(/*swallowTouches=*/false) {
    // The observer holds a raw this, so the destructor has to remove it. A notification may come
    // before the children exist, which is why refresh tests for them.
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* sender) { onLanguageNotified(sender); },
        MultiLanguageManager::kNotifyLanguage);
}

LanguageListItem::~LanguageListItem() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

LanguageListItem* LanguageListItem::create(int32_t type, const std::string& displayName) {
    return engine::Factory::create<LanguageListItem>([&](LanguageListItem& item) {
        item.languageType_ = type;
        item.languageDisplayName_ = displayName;
        return item.init();
    });
}

bool LanguageListItem::isCurrent() const {
    return languageType_ == MultiLanguageManager::getInstance()->getCurLanguageType();
}

bool LanguageListItem::init() {
    if (!Sprite::init()) return false;
    if (!ozk_SetPicture(this, isCurrent() ? kCurrentRowPicture : kRowPicture)) return false;
    initView();
    return true;
}

void LanguageListItem::initView() {
    if (MySelfLabelTTF* name =
            MySelfLabelTTF::create(languageDisplayName_, kNameFontSize, engine::Color3B::WHITE)) {
        name->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
        addChild(name, 1, "mDisplayNameLabel");
    }
    checkMark_.reset(ozk_CreateSprite(isCurrent() ? kCurrentCheckPicture : kCheckPicture));
    checkMark_->setName("mCheckMark");
    addChild(checkMark_.get(), 1);
    refresh();
}

void LanguageListItem::refresh() {
    const bool current = isCurrent();
    // The row picture is set first, because both places below derive from the size read after it.
    ozk_SetPicture(this, current ? kCurrentRowPicture : kRowPicture);
    const engine::Size size = getContentSize();
    if (checkMark_) {
        ozk_SetPicture(checkMark_.get(), current ? kCurrentCheckPicture : kCheckPicture);
        checkMark_->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        checkMark_->setPosition(size.width - kCheckFromRight, size.height * 0.5f);
    }
    if (engine::Node* name = getChildByName("mDisplayNameLabel")) {
        name->setPosition(size.width * kNameX, size.height * 0.5f);
        // A long name is shrunk so that it ends before the check mark.
        const float checkLeft =
            size.width - kCheckFromRight - (checkMark_ ? checkMark_->getContentSize().width * 0.5f : 0.0f);
        // For a row 700 wide and a check mark 40 wide, the mark begins at 700 - 100 - 20 = 580,
        // and the name gets 580 - 16 - 70 = 494.
        ozk_FitWidth(name, checkLeft - kNameGap - size.width * kNameX);
    }
}

void LanguageListItem::updateView(int32_t type, const std::string& displayName) {
    languageType_ = type;
    languageDisplayName_ = displayName;
    if (auto* name = dynamic_cast<MySelfLabelTTF*>(getChildByName("mDisplayNameLabel"))) {
        name->updateView(displayName);
    }
    // Comes after the new type and text are in place, since it compares the type and measures the
    // name.
    refresh();
}

void LanguageListItem::onLanguageNotified(engine::Ref* /*sender*/) {
    refresh();
}

// Only the vertical distance counts, up or down. A move of 5.0005 points is still a tap, one of
// 5.002 is a scroll.
bool LanguageListItem::tapMovedTooFar(const engine::Vec2& start, const engine::Vec2& at) const {
    // A thousandth of a point of slack: a 5-point wobble converted through
    // the view's scale must not read as a scroll.
    return std::fabs(at.y - start.y) > kScrollDistance + 1e-3f;
}

void LanguageListItem::onTap() {
    GameData* data = GameData::getInstance();
    data->playEffect("mp3/btn.mp3");
    if (isCurrent()) return;
    // No picture is changed here; the rows redraw themselves through their observers of
    // kNotifyLanguage.
    MultiLanguageManager::getInstance()->changeLanguage(languageType_);
    data->setIsSetLanguageLabel(true);
}
