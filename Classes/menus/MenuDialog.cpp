/*
 * Runs a dialog's life around two flags: built_ has the view made once, before Node::onEnter, and
 * closed_ lets a single close request through.
 */
#include "Classes/menus/MenuDialog.h"

#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scale9Sprite.h"

MenuDialog::~MenuDialog() {
    engine::NotificationCenter::getInstance()->removeObserver(this, MultiLanguageManager::kNotifyLanguage);
}

void MenuDialog::onEnter() {
    if (!built_) {
        built_ = true;
        buildView();
    }
    Node::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref*) { fitLabels(); }, MultiLanguageManager::kNotifyLanguage);
}

void MenuDialog::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(this, MultiLanguageManager::kNotifyLanguage);
    Node::onExit();
}

void MenuDialog::closeOnce(const std::function<void()>& last) {
    if (closed_) return;
    // Set before last runs, so a close request made from inside it is ignored.
    closed_ = true;
    // Removal from the parent may drop the last other reference, so this one holds until the
    // function ends.
    engine::RefPtr<MenuDialog> keep(this);
    if (last) last();
    removeFromParent();
}

engine::Scale9Sprite* MenuDialog::addTouchMask() {
    engine::Scale9Sprite* mask = create_9scale_mask(this);
    if (mask != nullptr) ozk_SwallowAllTouches(mask);
    return mask;
}
