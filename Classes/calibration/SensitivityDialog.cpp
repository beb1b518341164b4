/*
 * Lets the player pick a sensitivity step with three preset buttons or by dragging a knob along a
 * track. buildView makes the node tree and the other methods find its nodes by name, so renaming
 * or re-parenting a node affects them too. step_ is the value they share: onPresetBtn and
 * onTouchMoved change it and pass on to onSensitivityBtn, which clamps it, places the knob where
 * needed, writes the factor text and has onXianBar fill the track. The step goes back to GameData
 * when onQuitCallback closes the dialog.
 */
#include "Classes/calibration/SensitivityDialog.h"

#include <algorithm>
#include <cstdio>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/gui/ozkUIProgressBar.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/menus/DialogParts.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kPresetCount = 3;
// Presets start at step 0 and lie ten apart: buttons 0, 1 and 2 stand for steps 0, 10 and 20.
constexpr int kStepsPerPreset = 10;
constexpr float kPresetSpacing = 200.0f;
const engine::Color3B kPaleCyan(190, 231, 231);
constexpr float kTitleGap = 10.0f;
// Texts keep this much of their box free (half on each side).
constexpr float kTextMargin = 20.0f;

// Indexed by button tag, so the order here is the order of the buttons from left to right.
const char* const kPresetKeys[kPresetCount] = {"adjust_low", "adjust_medium", "adjust_high"};

// Searches depth first and returns the first match, going through a child's whole subtree before
// its next sibling. The start node itself is not tested. Where several nodes share a name, as the
// preset buttons do, just the first is found.
engine::Node* findByName(engine::Node* node, const std::string& name) {
    if (node == nullptr) return nullptr;
    for (engine::Node* child : node->getChildren()) {
        if (child->getName() == name) return child;
        if (engine::Node* found = findByName(child, name)) return found;
    }
    return nullptr;
}

int clampStep(int step) {
    return step < SensitivityDialog::kMinStep   ? SensitivityDialog::kMinStep
           : step > SensitivityDialog::kMaxStep ? SensitivityDialog::kMaxStep
                                                : step;
}

// The preset whose step this is, or kNoPreset.
int presetOfStep(int step) {
    // The step must match exactly: 10 gives preset 1, while 7 belongs to no preset.
    for (int i = 0; i < kPresetCount; ++i) {
        if (step == i * kStepsPerPreset) return i;
    }
    return SensitivityDialog::kNoPreset;
}

}  // namespace

SensitivityDialog* SensitivityDialog::create() {
    return engine::Factory::create<SensitivityDialog>();
}

void SensitivityDialog::onExit() {
    unscheduleAllCallbacks();
    // A drag cut off by leaving the scene may get no touch end, so the flag is cleared here.
    dragging_ = false;
    MenuDialog::onExit();
}

engine::Node* SensitivityDialog::findNode(const char* name) const {
    // findByName hands out nodes that callers may change, so it takes a non-const start node; the
    // cast lets const methods such as cursor use it.
    return findByName(const_cast<SensitivityDialog*>(this), name);
}

engine::Node* SensitivityDialog::track() const {
    return findNode("mXian");
}

engine::Node* SensitivityDialog::cursor() const {
    // Both lookups give null until buildView has added the track and the knob, so callers have to
    // test the result.
    engine::Node* bar = track();
    return bar ? bar->getChildByName("mGuangBiao") : nullptr;
}

float SensitivityDialog::cursorXForStep(int step) const {
    engine::Node* bar = track();
    const float width = bar ? bar->getContentSize().width : 0.0f;
    // A straight line from 0 at kMinStep to the full track width at kMaxStep; a step halfway
    // between them lands on the middle of the track.
    return width * static_cast<float>(step - kMinStep) / static_cast<float>(kMaxStep - kMinStep);
}

void SensitivityDialog::buildView() {
    GameData* data = GameData::getInstance();
    // A stored step outside the range is corrected by the onSensitivityBtn call that ends this
    // method, which then also moves the knob to that end.
    step_ = data->getSensitivityNum();

    engine::Director* director = engine::Director::getInstance();
    const engine::Size win = director->getWinSize();

    // The mask is the root of the view and keeps every touch from the game.
    engine::Scale9Sprite* mask = engine::Scale9Sprite::create("mask9.png");
    // The other nodes hang below the mask. Without it nothing more is built, and the methods that
    // look nodes up by name find null and skip their work.
    if (mask == nullptr) return;
    mask->setInsets(2, 2, 2, 2);
    mask->setContentSize(win);
    mask->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    mask->setPosition(engine::Vec2(win.width * 0.5f, win.height * 0.5f));
    // 204 of 255 is 80 % opaque, so the game still shows through faintly.
    mask->setOpacity(204);
    addChild(mask, 9999, "mSensitivityLayer");
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    // A cancelled touch takes the same path as a lifted finger, so dragging_ does not stay set.
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, mask);

    engine::Sprite* panel = ozk_CreateSprite("Sensitivity/sylmd_bg_1.png");
    panel->setName("bg1");
    panel->setPosition(perVec(0.5f, 0.5f, mask));
    mask->addChild(panel);
    const engine::Size panelSize = panel->getContentSize();
    const engine::Vec2 middle(panelSize.width * 0.5f, panelSize.height * 0.5f);

    DialogParts::addTitleRow(panel, "Sensitivity", 40, engine::Color3B::WHITE, panelSize.height - 60,
                             "mTitleLabel", 0);
    // Named after its picture.
    if (MySprite* confirm = DialogParts::addCaptionedButton(
            panel, 0, "", "Check/jswq_bt_3.png", [this](MySprite* sender) { onQuitCallback(sender); },
            ClickEffectScale, {"confirm", 37, engine::Color3B::WHITE, "mConfirmLabel", 0})) {
        confirm->setPosition(engine::Vec2(middle.x, 62));
    }

    for (int tag = 0; tag < kPresetCount; ++tag) {
        char file[64];
        std::snprintf(file, sizeof file, "Sensitivity/sylmd_bt_%d.png", tag + 1);
        MySprite* button = DialogParts::addCaptionedButton(
            panel, 0, "mSongBtn", file, [this](MySprite* sender) { onPresetBtn(sender); }, ClickEffectScale,
            {kPresetKeys[tag], 37, engine::Color3B::WHITE, "mPresetLabel", 0});
        if (button == nullptr) continue;
        // The three buttons share one name and are told apart by this tag: setBtn compares it, and
        // onPresetBtn turns it into a step.
        button->setTag(tag);
        // Tags 0, 1 and 2 give offsets of -200, 0 and 200 points from the panel's middle.
        button->setPosition(middle + engine::Vec2((tag - 1) * kPresetSpacing, 50));
        const engine::Vec2 centre = perVec(0.5f, 0.5f, button);
        engine::Sprite* frame = ozk_CreateSprite("Sensitivity/sylmd_bt_5.png");
        frame->setName("kuang");
        frame->setPosition(centre);
        button->addChild(frame);
        if (tag == 0) {
            engine::Sprite* badge = ozk_CreateSprite("Sensitivity/sylmd_pic_2.png");
            badge->setName("dikuang");
            badge->setPosition(engine::Vec2(centre.x, button->getContentSize().height + 10));
            button->addChild(badge);
            if (MultiLangLabelTTF* label = MultiLangLabelTTF::create("adjust_default", 28, kPaleCyan)) {
                label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                label->setPosition(perVec(0.5f, 0.5f, badge));
                badge->addChild(label, 0, "mDefaultLabel");
            }
        }
    }
    setBtn(presetOfStep(step_));
    fitLabels();

    engine::Sprite* bar = ozk_CreateSprite("Sensitivity/lmd_4.png");
    bar->setName("mXian");
    // High enough that the factor plate under the cursor clears the confirm
    // button wherever the cursor is.
    bar->setPosition(middle - engine::Vec2(0, 50));
    panel->addChild(bar);
    const engine::Size trackSize = bar->getContentSize();
    if (ozkUIProgressBar* fill = ozkUIProgressBar::create("Sensitivity/lmd_2.png", "Sensitivity/lmd_4.png")) {
        fill->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        fill->setPosition(engine::Vec2(trackSize.width * 0.5f, trackSize.height * 0.5f));
        // The fill at z-order 1 stays below the knob, which is added to the same track at 2.
        bar->addChild(fill, 1, "mXianBar");
    }
    engine::Sprite* knob = ozk_CreateSprite("Sensitivity/lmd_1.png");
    knob->setName("mGuangBiao");
    knob->setPosition(engine::Vec2(cursorXForStep(step_), trackSize.height * 0.5f));
    bar->addChild(knob, 2);
    const engine::Vec2 knobCentre = perVec(0.5f, 0.5f, knob);
    // The plate and the value text are children of the knob, so they travel with it without being
    // moved themselves.
    engine::Sprite* plate = ozk_CreateSprite("Sensitivity/sylmd_pic_1_4.png");
    plate->setName("mDiLabel");
    plate->setPosition(knobCentre - engine::Vec2(0, 71));
    knob->addChild(plate);
    if (MySelfLabelTTF* value = MySelfLabelTTF::create("", 28, kPaleCyan)) {
        value->setName("mLabel");
        value->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        value->setPosition(knobCentre - engine::Vec2(0, 75));
        knob->addChild(value);
    }
    // This first pass writes the value text, which was created empty, and sets the fill to match
    // the knob.
    onSensitivityBtn(knob);
}

void SensitivityDialog::fitLabels() {
    engine::Node* panel = findNode("bg1");
    if (panel == nullptr) return;
    // Every text in its own language, shrunk to stay inside its button,
    // badge or panel.
    auto fit = [](engine::Node* node, float width) { ozk_FitWidth(ozk_RefreshText(node), width); };
    DialogParts::fitTitleRow(panel, "mTitleLabel", panel->getContentSize().width - 2 * kTextMargin,
                             kTitleGap);
    // Labels are found by name under the panel's children, so a child without one of them, such as
    // the track, passes through unchanged. The badge is one level deeper and is fitted to its own
    // width, not the button's.
    for (engine::Node* child : panel->getChildren()) {
        const float width = child->getContentSize().width - kTextMargin;
        if (engine::Node* label = child->getChildByName("mConfirmLabel")) fit(label, width);
        if (engine::Node* label = child->getChildByName("mPresetLabel")) fit(label, width);
        if (engine::Node* badge = child->getChildByName("dikuang")) {
            fit(badge->getChildByName("mDefaultLabel"), badge->getContentSize().width - kTextMargin);
        }
    }
}

void SensitivityDialog::setBtn(int index) {
    engine::Node* panel = findNode("bg1");
    if (panel == nullptr) return;
    for (engine::Node* child : panel->getChildren()) {
        if (child->getName() != "mSongBtn") continue;
        // The name test above comes first because other children of the panel carry tags that mean
        // nothing here. An index that is no button's tag hides the frames of all three.
        if (engine::Node* frame = child->getChildByName("kuang")) frame->setVisible(child->getTag() == index);
    }
}

void SensitivityDialog::onPresetBtn(engine::Node* button) {
    if (button == nullptr) return;
    GameData::getInstance()->playEffect("mp3/btn.mp3");
    const int preset = button->getTag();
    // A tag outside the presets leaves step_ as it was. Otherwise tag 2, for example, sets step
    // 20.
    if (preset >= 0 && preset < kPresetCount) step_ = preset * kStepsPerPreset;
    setBtn(preset);
    onSensitivityBtn(button);
}

void SensitivityDialog::onSensitivityBtn(engine::Node* sender) {
    const std::string name = sender ? sender->getName() : std::string();
    if (name == "mLeft") --step_;
    if (name == "mRight") ++step_;
    // Callers may hand over a step beyond the range, as a drag past the track's end does. Clamping
    // comes before the end test, the knob position and the text, which rely on a valid step.
    step_ = clampStep(step_);

    const bool stepped = name == "mLeft" || name == "mRight";
    const bool atEnd = step_ == kMinStep || step_ == kMaxStep;
    const bool onPreset = name == "mSongBtn" && presetOfStep(step_) != kNoPreset;
    engine::Node* knob = cursor();
    // A preset makes the knob jump to its step. During a drag the sender is the knob itself, which
    // stays under the finger between the ends and is set exactly onto the end once an end step is
    // reached, undoing any overshoot.
    if (knob && (stepped || atEnd || onPreset)) knob->setPositionX(cursorXForStep(step_));

    if (auto* label = dynamic_cast<MySelfLabelTTF*>(findNode("mLabel"))) {
        char text[16];
        // The text shows the factor GameData derives from the step, not the step number.
        std::snprintf(text, sizeof text, "%.2f", GameData::getInstance()->getMovePosSc(step_));
        label->setString(text);
    }
    onXianBar();
}

void SensitivityDialog::onXianBar() {
    engine::Node* bar = track();
    engine::Node* knob = cursor();
    auto* fill = dynamic_cast<ozkUIProgressBar*>(findNode("mXianBar"));
    if (bar == nullptr || knob == nullptr || fill == nullptr) return;
    const float width = bar->getContentSize().width;
    // The fill is taken from the knob's position and not from step_, so the knob has to be moved
    // first. A knob at 100 on a track 400 wide gives 25 %. The width test avoids a division by
    // zero.
    if (width > 0) fill->setPercentage(knob->getPositionX() / width * 100.0f);
}

void SensitivityDialog::onQuitCallback(engine::Node* /*sender*/) {
    // The step is stored before finishCallback_ runs, so a callback that reads it from GameData
    // gets the new value. Until then, changes live in step_ alone.
    closeOnce([this] {
        GameData* data = GameData::getInstance();
        data->playEffect("mp3/btn.mp3");
        if (step_ != data->getSensitivityNum()) data->setSensitivityNum(step_);
        if (finishCallback_) finishCallback_(this);
    });
}

bool SensitivityDialog::onTouchBegan(engine::Touch* touch, engine::Event* /*event*/) {
    dragging_ = false;
    engine::Node* bar = track();
    engine::Node* knob = cursor();
    if (bar && knob && !isClosed()) {
        // The box is in the coordinates of the knob's parent, the track, which is why the touch is
        // converted to the track's space. Moving the origin by one margin and growing the size by
        // two keeps the area centred: a margin of 10 would turn a 40 wide knob into a 60 wide
        // target.
        engine::Rect grab = knob->getBoundingBox();
        grab.origin = grab.origin - engine::Vec2(kCursorGrabMargin, kCursorGrabMargin);
        grab.size.width += 2 * kCursorGrabMargin;
        grab.size.height += 2 * kCursorGrabMargin;
        dragging_ = grab.containsPoint(bar->convertToNodeSpace(touch->getLocation()));
    }
    return true;  // the mask claims every touch
}

void SensitivityDialog::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    if (!dragging_) return;
    engine::Node* bar = track();
    engine::Node* knob = cursor();
    if (bar == nullptr || knob == nullptr) return;
    // Working with the difference between two touches keeps the knob from jumping to a finger that
    // took it off centre. Converting both points expresses the distance in track units even if the
    // panel is scaled.
    const float dx = bar->convertToNodeSpace(touch->getLocation()).x -
                     bar->convertToNodeSpace(touch->getPreviousLocation()).x;
    // At an end step, movement further outwards is ignored, while movement back inwards goes on.
    if (dx < 0 && step_ <= kMinStep) return;
    if (dx > 0 && step_ >= kMaxStep) return;
    const float x = knob->getPositionX() + dx;
    knob->setPositionX(x);
    // Bounded before the conversion: a wild drag far off the track stays a
    // representable step, clamped by onSensitivityBtn.
    const float units = std::max(-1000.0f, std::min(1000.0f, x / kTrackUnitsPerStep));
    // The fraction is cut off, so with a kMinStep of 0 a knob 2.6 steps along counts as step 2.
    // This matches cursorXForStep when the track is kTrackUnitsPerStep x (kMaxStep - kMinStep)
    // wide, so a track picture of another width needs that constant changed as well.
    const int step = static_cast<int>(units + kMinStep);
    // Small moves within one step shift the knob alone; the text and the fill are refreshed when
    // the step changes.
    if (step != step_) {
        step_ = step;
        onSensitivityBtn(knob);
    }
}

void SensitivityDialog::onTouchEnded(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    dragging_ = false;
}
