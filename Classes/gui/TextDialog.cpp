/*
 * Builds a bubble in one call, then leaves it to actions and a keyed one-shot timer. Panel and
 * label get separate fades of equal timing, while only the panel is moved, since the label is its
 * child. The panel must have its final size before the label is placed, because the label's
 * position is worked out from it.
 */
#include "Classes/gui/TextDialog.h"

#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Factory.h"
#include "engine/base/Log.h"
#include "engine/scene/Scale9Sprite.h"

namespace {

const char* const kRemoveKey = "TextDialog.remove";

}  // namespace

TextDialog* TextDialog::create() {
    return engine::Factory::create<TextDialog>();
}

void TextDialog::setNodeString(const std::string& background, const std::string& key, float rise,
                               float fontSize, float fade, float stay, const engine::Rect& capInsets,
                               float padWidth, float padHeight, int align) {
    if (panel_ != nullptr) {
        // The label goes with its parent panel, so both pointers are cleared together before the
        // new bubble is built.
        panel_->removeFromParent();
        panel_ = nullptr;
        label_ = nullptr;
    }

    engine::Node* panel = engine::Scale9Sprite::create(background, capInsets);
    if (panel == nullptr) {
        // The text still shows without its background.
        engine::log("TextDialog: no background '%s'", background.c_str());
        panel = engine::Node::create();
        panel->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    }
    // The first move ends at the window centre and the second goes on upwards: with rise 40 the
    // panel starts 40 below the centre, stays on it and ends 40 above.
    panel->setPosition(perVec(0.5f, 0.5f) - engine::Vec2(0.0f, rise));
    addChild(panel);
    panel_ = panel;

    label_ =
        MultiLangLabelTTF::create(key, fontSize, engine::Size(kTextWidth, 0.0f),
                                  align == 1 ? engine::TextHAlignment::LEFT : engine::TextHAlignment::CENTER,
                                  engine::TextVAlignment::CENTER);
    engine::Size textSize;
    if (label_ != nullptr) {
        label_->setColor(engine::Color3B::WHITE);
        textSize = label_->getContentSize();
    }
    // A text of 200 x 30 with padding 40 and 20 gives a panel of 240 x 50, and the label then
    // lands at (120, 25).
    panel->setContentSize(engine::Size(textSize.width + padWidth, textSize.height + padHeight));
    if (label_ != nullptr) {
        label_->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        label_->setPosition(perVec(0.5f, 0.5f, panel));
        panel->addChild(label_);
    }

    panel->setOpacity(0);
    panel->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeIn::create(fade),
                              engine::MoveBy::create(fade, engine::Vec2(0.0f, rise))),
        engine::DelayTime::create(stay),
        engine::Spawn::create(engine::FadeOut::create(fade),
                              engine::MoveBy::create(fade, engine::Vec2(0.0f, rise)))));
    if (label_ != nullptr) {
        label_->setOpacity(0);
        label_->runAction(engine::Sequence::create(
            engine::FadeIn::create(fade), engine::DelayTime::create(stay), engine::FadeOut::create(fade)));
    }

    // The delay counts fade and not stay: a fade of 0.5 removes the dialog after 1.5 s.
    scheduleOnce([this](float) { removeFromParent(); }, 3.0f * fade, kRemoveKey);
}
