/*
 * Asks the player for a star rating and branches on it. The panel "bg1" takes the stars; the full
 * count calls doRate and closes, a lower one opens the questionnaire "bg2", and submitting that
 * opens the thanks panel "bg4". Each new panel is added after the previous one is hidden, not
 * removed. The methods find panels, buttons and rows again by child name and tag, so a renamed
 * child must be changed everywhere. Text is only centred and shrunk by fitLabels, which therefore
 * runs after each panel is filled and after each new rating.
 */
#include "Classes/menus/EvaluationDialog.h"

#include <string>

#include "Classes/data/GameData.h"
#include "Classes/gui/MySprite.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/menus/DialogParts.h"
#include "Classes/platform/FunctionLibrary.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

namespace {

const char* const kButtonSound = "mp3/btn.mp3";
const char* const kStarOff = "Evaluation1/wjx1.png";
const char* const kStarOn = "Evaluation1/wjx2.png";
const char* const kTickOff = "Evaluation1/hp_gou2.png";
const char* const kTickOn = "Evaluation1/hp_gou1.png";

const engine::Color3B kTitleColor(161, 185, 245);
const engine::Color3B kButtonTextColor(238, 255, 254);
const engine::Color3B kInfoColor(167, 103, 207);
const engine::Color3B kReasonColor(146, 86, 202);
const engine::Color3B kTickedReasonColor(181, 255, 247);

constexpr float kTitleGap = 15.0f;
constexpr float kTitleAbove = 80.0f;
constexpr float kStarSpacing = 105.0f;
constexpr float kStarsBelowCentre = 25.0f;
// Text keeps this far from the sides of its panel, button or plate.
constexpr float kTextMargin = 20.0f;
constexpr float kRateButtonAboveWindowBottom = 260.0f;
constexpr float kReasonHeight = 48.0f;
constexpr float kReasonsBelowTop = 140.0f;
constexpr float kTickToText = 40.0f;
// These values are stored as the tag of a reason row, which is where the row's state is kept.
constexpr int kNotTicked = -1;
constexpr int kTicked = 1;

}  // namespace

EvaluationDialog::~EvaluationDialog() {
    unscheduleAllCallbacks();
}

EvaluationDialog* EvaluationDialog::create() {
    return engine::Factory::create<EvaluationDialog>();
}

bool EvaluationDialog::init() {
    if (!MenuDialog::init()) return false;
    coverWindow();
    return true;
}

void EvaluationDialog::buildView() {
    if (engine::Scale9Sprite* mask = addTouchMask()) mask->setName("mBgLayer");

    engine::Sprite* panel = addPanel("Evaluation1/pf_bg_1.png", "bg1", 30.0f);
    const engine::Size size = panel->getContentSize();
    addSubtitle(panel, "thank_for_title", 80.0f, size.width - 2.0f * kTextMargin);

    for (int tag = 1; tag <= kStarCount; ++tag) {
        MySprite* star = ozk_CreateMySprite(
            kStarOff, [this](MySprite* sender) { onGetFiveStarCallback(sender); }, ClickEffectScale);
        if (star == nullptr) continue;
        // The tag is the star's rating: the tap handler reads it back, and the loop there finds
        // the stars by the same number in their names.
        star->setTag(tag);
        // Tag 3 lands on the panel's centre line; tag 1 lies 210 to the left of it and tag 5 lies
        // 210 to the right.
        star->setPosition(size.width * 0.5f + static_cast<float>(tag - 3) * kStarSpacing,
                          size.height * 0.5f - kStarsBelowCentre);
        panel->addChild(star, 2, ozk_formatText("mStar%d", tag));
    }

    if (MySprite* rate = DialogParts::addCaptionedButton(
            panel, 10, "mEvaluationBtn", "Check/jswq_bt_3.png",
            [this](MySprite* sender) { onEvaluationCallback(sender); }, ClickEffectScale,
            {"rate_button", 40.0f, kButtonTextColor, "mEvaluationBtnLabel"})) {
        // 260 points above the window's bottom edge, whatever the panel's place.
        const float panelBottom = panel->getPositionY() - size.height * 0.5f;
        rate->setPosition(size.width * 0.5f, kRateButtonAboveWindowBottom - panelBottom);
        // Without a rating there is nothing to send, so the button appears with the first star.
        rate->setVisible(false);
    }
    fitLabels();
}

// Shared frame of all three panels, raised by `raise` from the window's centre. The title row is
// not centred yet when this returns, so the caller has to run fitLabels once its own children are
// added.
engine::Sprite* EvaluationDialog::addPanel(const char* picture, const char* name, float raise) {
    const engine::Size win = ozk_WinSize();
    engine::Sprite* panel = ozk_CreateSprite(picture);
    panel->setPosition(win.width * 0.5f, win.height * 0.5f + raise);
    addChild(panel, 1, name);
    const engine::Size size = panel->getContentSize();

    DialogParts::addTitleRow(panel, "rate_button", 48.0f, kTitleColor, size.height + kTitleAbove, "title", 2);
    DialogParts::addCloseButton(panel, 3, [this](MySprite* sender) { onQuitCallback(sender); });
    ozk_PopIn(panel);
    return panel;
}

void EvaluationDialog::addSubtitle(engine::Node* panel, const char* key, float belowTop, float boxWidth) {
    MultiLangLabelTTF* label =
        MultiLangLabelTTF::create(key, 33.0f, engine::Size(boxWidth, 0.0f), engine::TextHAlignment::CENTER,
                                  engine::TextVAlignment::TOP);
    if (label == nullptr) return;
    label->setColor(engine::Color3B::WHITE);
    // Anchored at the top, so `belowTop` measures down to the text's upper edge and longer text
    // grows downwards. The questionnaire changes this anchor afterwards.
    label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
    label->setPosition(panel->getContentSize().width * 0.5f, panel->getContentSize().height - belowTop);
    panel->addChild(label, 2, "psLabel");
}

// Goes over the panels that exist so far, hidden ones included, and picks the width limit of a
// text by its child name. A new text that may run long needs its own branch here, since the others
// are refreshed but not shrunk.
void EvaluationDialog::fitLabels() {
    for (const char* name : {"bg1", "bg2", "bg4"}) {
        engine::Node* panel = getChildByName(name);
        if (panel == nullptr) continue;
        const engine::Size size = panel->getContentSize();
        DialogParts::fitTitleRow(panel, "title", size.width - 2.0f * kTextMargin, kTitleGap);
        for (engine::Node* child : panel->getChildren()) {
            ozk_RefreshText(child);
            const std::string& childName = child->getName();
            if (childName == "mInfo") {
                // The info text is a sibling of its plate, not a child, so the plate has to be
                // looked up to learn the width.
                if (engine::Node* plate = panel->getChildByName("mInfoBg")) {
                    ozk_FitWidth(child, plate->getContentSize().width - 2.0f * kTextMargin);
                }
            } else if (childName == "mThanksLabel") {
                ozk_FitWidth(child, size.width - 2.0f * kTextMargin);
            } else if (childName == "mEvaluationBtn") {
                // Both the rate button of "bg1" and the submit button of "bg2" carry this name, so
                // one branch serves the two.
                ozk_FitWidth(ozk_RefreshText(child->getChildByName("mEvaluationBtnLabel")),
                             child->getContentSize().width - 2.0f * kTextMargin);
            } else if (childName.rfind("mReason", 0) == 0) {
                // The name test before this is a prefix match, so it takes "mReason0", "mReason1"
                // and so on. The text starts at its x and runs right: in a row 480 wide with the
                // text at 88, it may take 480 - 88 - 10 = 382.
                auto* text = dynamic_cast<MultiLangLabelTTF*>(child->getChildByName("getLabel"));
                if (text == nullptr) continue;
                ozk_FitWidth(ozk_RefreshText(text),
                             child->getContentSize().width - text->getPositionX() - kTextMargin * 0.5f);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Stars

void EvaluationDialog::onGetFiveStarCallback(engine::Node* star) {
    engine::Node* panel = getChildByName("bg1");
    if (star == nullptr || panel == nullptr) return;
    GameData::getInstance()->playEffect(kButtonSound);
    const int n = star->getTag();
    if (n < 1 || n > kStarCount) return;
    const engine::Size size = panel->getContentSize();

    // Zero means no star was tapped yet, so the plate and its text are added once. The test has to
    // come before stars_ is set below.
    if (stars_ == 0) {
        engine::Sprite* plate = ozk_CreateSprite("Evaluation1/pf_bg_1_2.png");
        plate->setPosition(size.width * 0.5f, 62.0f + plate->getContentSize().height * 0.5f);
        panel->addChild(plate, 2, "mInfoBg");
        // The key given here is only a start value: updateView below replaces it with the feedback
        // text before this method returns.
        if (MultiLangLabelTTF* info = MultiLangLabelTTF::create("shop_turntable", 26.0f, kInfoColor)) {
            info->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            info->setPosition(plate->getPosition());
            panel->addChild(info, 3, "mInfo");
        }
        if (engine::Node* rate = panel->getChildByName("mEvaluationBtn")) rate->setVisible(true);
    }

    stars_ = n;
    // The whole row is redrawn, so a lower second choice also turns stars off. A tap on star 3
    // lights tags 1 to 3, clears the higher ones and shows "feedback_3".
    for (int tag = 1; tag <= kStarCount; ++tag) {
        ozk_SetPicture(panel->getChildByName(ozk_formatText("mStar%d", tag)), tag <= n ? kStarOn : kStarOff);
    }
    if (auto* info = dynamic_cast<MultiLangLabelTTF*>(panel->getChildByName("mInfo"))) {
        info->updateView(ozk_formatText("feedback_%d", n));
    }
    fitLabels();
}

void EvaluationDialog::onEvaluationCallback(engine::Node* /*button*/) {
    // Once the panel is hidden the choice is final: the full star count goes on to doRate,
    // anything less to the questionnaire.
    if (stars_ == 0 || isClosed()) return;
    GameData::getInstance()->playEffect(kButtonSound);
    if (engine::Node* panel = getChildByName("bg1")) panel->setVisible(false);
    if (stars_ == kStarCount) {
        onGooglePlayCallback(this);
    } else {
        onCreateQuestionnaire(this);
    }
}

void EvaluationDialog::onGooglePlayCallback(engine::Node* /*sender*/) {
    GameData* data = GameData::getInstance();
    // Both flags are set on this path alone; a lower rating or the close button leaves them as
    // they were.
    data->setEvaluationState(false);
    data->setIsRate(true);
    FunctionLibrary::getInstance()->doRate();
    close();
}

// ---------------------------------------------------------------------------
// Questionnaire

void EvaluationDialog::onCreateQuestionnaire(engine::Node* /*sender*/) {
    // A second call would otherwise stack another panel of the same name on the first.
    if (getChildByName("bg2") != nullptr) return;
    engine::Sprite* panel = addPanel("Evaluation1/pf_bg_2.png", "bg2", 10.0f);
    const engine::Size size = panel->getContentSize();
    addSubtitle(panel, "rate_feedback", 41.0f, size.width - 2.0f * kTextMargin);
    if (engine::Node* subtitle = panel->getChildByName("psLabel")) {
        // Centred 41 below the panel top.
        subtitle->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    }

    const engine::Size rowSize(size.width * 0.8f, kReasonHeight);
    for (int i = 0; i < kReasonCount; ++i) {
        MySprite* row = ozk_CreateMySprite(
            "Evaluation1/hp_di.png", [this](MySprite* sender) { onClickChangeBtn(sender); }, ClickEffectNone);
        if (row == nullptr) continue;
        // The picture is resized to the row and made fully transparent, so it only serves to catch
        // taps across the whole row, over tick and text alike.
        row->setContentSize(rowSize);
        row->setTouchAreaSize(rowSize);
        row->setOpacity(0);
        row->setTag(kNotTicked);
        // The first row lies 140 below the panel's top and each next one 48 lower, so row 2 is at
        // 236.
        row->setPosition(size.width * 0.5f,
                         size.height - kReasonsBelowTop - kReasonHeight * static_cast<float>(i));
        panel->addChild(row, 2, ozk_formatText("mReason%d", i));

        engine::Sprite* tick = ozk_CreateSprite(kTickOff);
        tick->setName("getIdel");
        // In a panel 600 wide the row is 480, which puts the tick at 48 and the text at 88.
        tick->setPosition(rowSize.width * 0.1f, rowSize.height * 0.5f);
        row->addChild(tick, 1);
        // Row names count from 0 but the text keys from 1: "mReason0" shows "rate_text_1".
        if (MultiLangLabelTTF* text =
                MultiLangLabelTTF::create(ozk_formatText("rate_text_%d", i + 1), 28.0f, kReasonColor)) {
            text->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_LEFT);
            text->setPosition(tick->getPositionX() + kTickToText, rowSize.height * 0.5f);
            row->addChild(text, 1, "getLabel");
        }
    }

    if (MySprite* submit = DialogParts::addCaptionedButton(
            panel, 10, "mEvaluationBtn", "Evaluation1/pf_bt_1.png",
            [this](MySprite* sender) { onSubmitCallback(sender); }, ClickEffectScale,
            {"determine_button", 40.0f, kButtonTextColor, "mEvaluationBtnLabel"})) {
        submit->setPosition(size.width * 0.5f, -100.0f);
        // Dimmed and disabled until a reason is ticked. The caption's opacity is set separately
        // here and in onClickChangeBtn, so both have to be changed together.
        submit->setOpacity(kDimmedOpacity);
        submit->setEnabled(false);
        if (engine::Node* label = submit->getChildByName("mEvaluationBtnLabel"))
            label->setOpacity(kDimmedOpacity);
    }
    fitLabels();
}

void EvaluationDialog::onClickChangeBtn(engine::Node* row) {
    engine::Node* panel = getChildByName("bg2");
    if (row == nullptr || panel == nullptr) return;
    GameData::getInstance()->playEffect(kButtonSound);
    engine::Node* tick = row->getChildByName("getIdel");
    engine::Node* text = row->getChildByName("getLabel");
    // The row's tag and tickedReasons_ change together in both branches; if one were changed
    // alone, the submit button would no longer match the ticks.
    if (row->getTag() == kNotTicked) {
        ozk_SetPicture(tick, kTickOn);
        if (text != nullptr) text->setColor(kTickedReasonColor);
        row->setTag(kTicked);
        ++tickedReasons_;
    } else {
        ozk_SetPicture(tick, kTickOff);
        if (text != nullptr) text->setColor(kReasonColor);
        row->setTag(kNotTicked);
        --tickedReasons_;
    }

    auto* submit = dynamic_cast<MySprite*>(panel->getChildByName("mEvaluationBtn"));
    if (submit == nullptr) return;
    engine::Node* label = submit->getChildByName("mEvaluationBtnLabel");
    // The button's opacity doubles as its state, 255 meaning enabled, so it is touched only when
    // the count leaves or reaches zero. Going from one tick to two changes nothing. kDimmedOpacity
    // must therefore differ from 255, or the button would never be enabled.
    if (tickedReasons_ > 0 && submit->getOpacity() != 255) {
        submit->setEnabled(true);
        submit->setOpacity(255);
        if (label != nullptr) label->setOpacity(255);
    } else if (tickedReasons_ <= 0 && submit->getOpacity() == 255) {
        submit->setEnabled(false);
        submit->setOpacity(kDimmedOpacity);
        if (label != nullptr) label->setOpacity(kDimmedOpacity);
    }
}

void EvaluationDialog::onSubmitCallback(engine::Node* /*sender*/) {
    // An existing thanks panel or a closed dialog ends the call before any sound or new panel.
    if (getChildByName("bg4") != nullptr || isClosed()) return;
    GameData::getInstance()->playEffect(kButtonSound);
    if (engine::Node* questions = getChildByName("bg2")) questions->setVisible(false);
    engine::Sprite* panel = addPanel("Evaluation1/pf_bg_3.png", "bg4", 10.0f);
    if (MultiLangLabelTTF* thanks =
            MultiLangLabelTTF::create("thanks_for_feedback", 49.0f, engine::Color3B::WHITE)) {
        thanks->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        thanks->setPosition(perVec(0.5f, 0.5f, panel));
        panel->addChild(thanks, 2, "mThanksLabel");
    }
    fitLabels();
}

void EvaluationDialog::onQuitCallback(engine::Node* /*sender*/) {
    // Checked here as well as in closeOnce, so that a tap on a closed dialog makes no sound.
    if (isClosed()) return;
    GameData::getInstance()->playEffect(kButtonSound);
    close();
}

void EvaluationDialog::close() {
    // Both the rating path and the close buttons end here, so the finish callback runs whether or
    // not the player rated.
    closeOnce([this] {
        if (finishCallback_) {
            // The copy keeps the running function alive even if the callback sets a new one on the
            // dialog.
            Callback callback = finishCallback_;
            callback(this);
        }
    });
}
