/*
 * Builds the settings page once, on the first enter, and ties its controls to the stored settings.
 * initView lays a mask that swallows touches and calls addScrollView, which fills a scrolling list
 * through addRow and then hangs a switch or a slider on the rows that need one. The controls start
 * from values read from GameData and FunctionLibrary. A change travels back through the member
 * function handed over with the switch, or through onSliderReleased when the finger lifts. Row
 * taps open a web page or a dialog; before a dialog is made, openDialog checks that none of its
 * name is there.
 */
#include "Classes/menus/SettingLayer.h"

#include <algorithm>

#include "Classes/app/AppSettings.h"
#include "Classes/calibration/CheckDialog.h"
#include "Classes/calibration/SensitivityDialog.h"
#include "Classes/data/GameData.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/menus/EvaluationDialog.h"
#include "Classes/menus/LanguageSetScene.h"
#include "Classes/menus/SettingItem.h"
#include "Classes/menus/Switcher.h"
#include "Classes/platform/FunctionLibrary.h"
#include "engine/audio/AudioEngine.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

namespace {

const char* const kButtonSound = "mp3/btn.mp3";
constexpr uint8_t kMaskOpacity = 100;
constexpr float kTitleFontSize = 40.0f;
constexpr float kVersionFontSize = 30.0f;
// The centre of a switch and of the version text, as a share of the row width: on a row 700 wide
// it is x 616, right of the title limit of 546 that kTitleEndWithControl (0.78) gives.
constexpr float kControlX = 0.88f;
// The slider bar ends this far before the row's right edge.
constexpr float kBarRightMargin = 35.0f;
const engine::Color3B kArrowColor(252, 115, 161);

// The running scene's child of that name, or null.
engine::Node* openDialog(const char* name) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene != nullptr ? scene->getChildByName(name) : nullptr;
}

// Adds a dialog to the running scene under its name.
void showDialog(engine::Node* dialog, const char* name) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr || dialog == nullptr) return;
    scene->addChild(dialog, SettingLayer::kDialogZOrder, name);
}

void playClick() {
    GameData::getInstance()->playEffect(kButtonSound);
}

}  // namespace

SettingLayer::~SettingLayer() = default;

SettingLayer* SettingLayer::create() {
    return engine::Factory::create<SettingLayer>();
}

void SettingLayer::onEnter() {
    Layer::onEnter();
    initView();
}

void SettingLayer::onExit() {
    Layer::onExit();
}

void SettingLayer::initView() {
    // Leaving and entering the stage again keeps the rows already built. Without this guard a
    // second set of rows and touch listeners would be laid over the first.
    if (built_) return;
    built_ = true;
    if (engine::Scale9Sprite* mask = create_9scale_mask(this)) {
        mask->setOpacity(kMaskOpacity);
        ozk_SwallowAllTouches(mask);
    }
    addScrollView();
}

void SettingLayer::addScrollView() {
    const engine::Size win = ozk_WinSize();
    engine::Sprite* bg = ozk_CreateSprite("home/sy_bg_1.jpg");
    bg->setName("SongBg");
    bg->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(bg, -1);

    // The height left between the top margin (100 + 30, the same as kListTopMargin) and the bottom
    // one (150): a window 1280 high gives a list of 1000.
    const engine::Size viewSize(win.width, win.height - 100.0f - 30.0f - kListBottom);
    engine::ScrollView* list = engine::ScrollView::create(viewSize);
    if (list == nullptr) return;
    list->setDirection(engine::ScrollView::Direction::VERTICAL);
    list->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    list->setPosition(0.0f, kListBottom);
    addChild(list, 10, "mScrollView");
    engine::Node* container = list->getContainer();

    GameData* data = GameData::getInstance();
    FunctionLibrary* device = FunctionLibrary::getInstance();

    // The index alone decides where a row stands: row 0 at 1517, row 3 at 1517 - 3 * 117 = 1166.
    // Inserting a row means renumbering those below it, including the 10 of the version row, and
    // checking that kContentHeight still holds them.
    addRow(container, 0, "mCheckItem", "setting/sz_ic_1.png", "delay_Adjustment", &SettingLayer::onCheckClick,
           false);
    // With a null handler the row itself claims no touches, so a tap beside the switch does
    // nothing.
    if (SettingItem* row =
            addRow(container, 1, "mVibrationItem", "setting/sz_ic_3.png", "Vibration", nullptr, false)) {
        addSwitch(row, device->getEnableShake(), &SettingLayer::onVibrationChanged);
    }
    if (SettingItem* row =
            addRow(container, 2, "mSongVoiceItem", "setting/sz_ic_4.png", "song_voice", nullptr, false)) {
        addSlider(row, data->getBgmVolume(), Volume::Song);
    }
    if (SettingItem* row =
            addRow(container, 3, "mSoundItem", "setting/sz_ic_5.png", "setting_sound", nullptr, false)) {
        addSwitch(row, data->getIsVoiceEnable(), &SettingLayer::onVoiceChanged);
    }
    if (SettingItem* row =
            addRow(container, 4, "mGunVoiceItem", "setting/sz_ic_6.png", "gun_voice", nullptr, false)) {
        addSlider(row, data->getGunMusicVolume(), Volume::Gun);
    }
    addRow(container, 5, "mSensitivityItem", "setting/sz_ic_7.png", "Sensitivity",
           &SettingLayer::onSensitivityClick, false);
    addRow(container, 6, "mLanguageItem", "setting/sz_ic_8.png", "language",
           &SettingLayer::onLanguageSetClick, true);
    addRow(container, 7, "mRatingItem", "setting/sz_ic_9.png", "setting_rating", &SettingLayer::onRatingClick,
           false);
    addRow(container, 8, "mPrivacyItem", "setting/yinsi.png", "setting_privacy",
           &SettingLayer::onPrivacyClick, false);
    addRow(container, 9, "mUserItem", "setting/iconfont.png", "user_Agreement", &SettingLayer::onUserClick,
           false);

    // The title row: the game's name (not translated) and the version.
    MySelfLabelTTF* name = MySelfLabelTTF::create("Rhymblast 2", kTitleFontSize, engine::Color3B::WHITE);
    // addRow would treat the title as a translation key, so this row is put together by hand.
    SettingItem* version = SettingItem::create("setting/sz_ic_10.png", SettingItem::Callback(), name, false,
                                               engine::Color3B::WHITE);
    if (version != nullptr) {
        version->setTitleEnd(SettingItem::kTitleEndWithControl);
        version->setPosition(win.width * 0.5f, kTopRowY - 10 * kRowSpacing);
        container->addChild(version, 1, "mVersionItem");
        const engine::Size rowSize = version->getContentSize();
        if (MySelfLabelTTF* text =
                MySelfLabelTTF::create(device->getVersionName(), kVersionFontSize, engine::Color3B::WHITE)) {
            text->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
            // On a row 700 wide the text may be 2 * (84 - 8) = 152 wide, which is from x 540 to
            // 692.
            text->setPosition(rowSize.width * kControlX, rowSize.height * 0.5f);
            // Centred at 0.88 of the row: as wide as twice the room to the
            // row's right edge, less a margin.
            ozk_FitWidth(text, 2.0f * (rowSize.width * (1.0f - kControlX) - 8.0f));
            version->addChild(text, 1, "mVersionLabel");
        }
    }

    // With a list 1000 high the offset set below is 1000 - 1575 = -575, which brings the content's
    // top edge to the top of the view.
    list->setContentSize(engine::Size(win.width, kContentHeight));
    // The list starts at its top row.
    list->setContentOffset(engine::Vec2(0.0f, viewSize.height - kContentHeight));
}

SettingItem* SettingLayer::addRow(engine::Node* container, int index, const char* name, const char* icon,
                                  const char* titleKey, void (SettingLayer::*onClick)(engine::Ref*),
                                  bool hasArrow) {
    SettingItem::Callback callback;
    // An empty callback is what makes a row passive, so the lambda is made just for a real
    // handler; calling through a null member pointer would be undefined.
    if (onClick != nullptr) {
        callback = [this, onClick](MySprite* sender) { (this->*onClick)(sender); };
    }
    MultiLangLabelTTF* title = MultiLangLabelTTF::create(titleKey, kTitleFontSize, engine::Color3B::WHITE);
    SettingItem* row = SettingItem::create(icon, callback, title, hasArrow, kArrowColor);
    if (row == nullptr) return nullptr;
    row->setTitleEnd(hasArrow ? SettingItem::kTitleEndWithControl : 0.95f);
    row->setPosition(ozk_WinSize().width * 0.5f, kTopRowY - static_cast<float>(index) * kRowSpacing);
    container->addChild(row, 1, name);
    return row;
}

void SettingLayer::addSwitch(SettingItem* row, bool on, void (SettingLayer::*onChanged)(bool)) {
    Switcher* switcher = Switcher::create(on ? SWITCHER_ON : SWITCHER_OFF);
    if (switcher == nullptr) return;
    const engine::Size rowSize = row->getContentSize();
    switcher->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    switcher->setPosition(rowSize.width * kControlX, rowSize.height * 0.5f);
    switcher->setChangedCallback([this, onChanged](bool value) { (this->*onChanged)(value); });
    row->addChild(switcher, 2, "mSwitcher");
    row->setTitleEnd(SettingItem::kTitleEndWithControl);
}

void SettingLayer::addSlider(SettingItem* row, float volume, Volume which) {
    const engine::Size rowSize = row->getContentSize();
    engine::Sprite* bar = ozk_CreateSprite("setting/sz_pic_1.png");
    bar->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_RIGHT);
    bar->setPosition(rowSize.width - kBarRightMargin, rowSize.height * 0.5f);
    row->addChild(bar, 2, "mSliderBar");
    row->setTitleEnd(SettingItem::kTitleEndWithSlider);

    engine::Sprite* knob = ozk_CreateSprite("setting/sz_pic_1_2.png");
    knob->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    // A stored volume outside 0 to 1 is drawn at the nearer end. On a bar 400 wide, 0.25 puts the
    // knob at x 100, and onSliderReleased turns 100 / 400 back into 0.25.
    knob->setPosition(perVec(std::clamp(volume, 0.0f, 1.0f), 0.5f, bar));
    bar->addChild(knob, 1, "mSliderKnob");

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // A claimed touch goes no further, so dragging the knob does not scroll the list as well. When
    // onTouchBegan returns false, the touch is left to the list.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [knob](engine::Touch* touch, engine::Event*) {
        if (!ozk_IsVisibleUpToRoot(knob) || !ozk_IsInVisibleList(knob, touch->getLocation())) return false;
        const engine::Vec2 local = knob->convertToNodeSpace(touch->getLocation());
        const engine::Size size = knob->getContentSize();
        // The margin widens the grab area sideways only: a knob 40 wide is caught from x -20 to
        // 60, but not above or below its picture.
        return local.x >= -kKnobGrabMargin && local.x <= size.width + kKnobGrabMargin && local.y >= 0.0f &&
               local.y <= size.height;
    };
    listener->onTouchMoved = [knob](engine::Touch* touch, engine::Event*) {
        engine::Node* track = knob->getParent();
        if (track == nullptr) return;
        // Both points are converted to the bar's space, so the step stays right when the bar is
        // scaled. The knob moves by the finger's step instead of jumping under it: at x 390 on a
        // bar 400 wide, a step of +30 stops at 400, and a step of -10 then brings it back to 390.
        const float dx = track->convertToNodeSpace(touch->getLocation()).x -
                         track->convertToNodeSpace(touch->getPreviousLocation()).x;
        const float width = track->getContentSize().width;
        knob->setPosition(std::clamp(knob->getPositionX() + dx, 0.0f, width),
                          track->getContentSize().height * 0.5f);
    };
    listener->onTouchEnded = [this, knob, which](engine::Touch*, engine::Event*) {
        onSliderReleased(knob, which);
    };
    // Copied after onTouchEnded is set, since an earlier copy would be empty. An interrupted drag
    // thus stores the knob's place too.
    listener->onTouchCancelled = listener->onTouchEnded;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  knob);
}

void SettingLayer::onSliderReleased(engine::Node* knob, Volume which) {
    engine::Node* track = knob->getParent();
    const float width = track != nullptr ? track->getContentSize().width : 0.0f;
    // Without a bar, or with one of no width, there is no share to compute and the stored volume
    // stays as it was.
    if (width <= 0.0f) return;
    const float value = knob->getPositionX() / width;
    GameData* data = GameData::getInstance();
    if (which == Volume::Song) {
        data->setBgmVolume(value);
    } else {
        data->setGunMusicVolume(value);
        // Read back from GameData, so the audio engine gets the volume as it was stored.
        engine::AudioEngine::getInstance()->setEffectsVolume(data->getGunMusicVolume());
    }
}

// ---------------------------------------------------------------------------
// Rows

void SettingLayer::onPrivacyClick(engine::Ref* /*sender*/) {
    playClick();
    FunctionLibrary::getInstance()->openWebUrl(AppSettings::getInstance()->getPrivacyPageUrl());
}

void SettingLayer::onUserClick(engine::Ref* /*sender*/) {
    playClick();
    FunctionLibrary::getInstance()->openWebUrl(AppSettings::getInstance()->getTermsPageUrl());
}

void SettingLayer::onLanguageSetClick(engine::Ref* /*sender*/) {
    // The click comes before the check, so a tap while the dialog is already open is still heard.
    // onSensitivityClick and onCheckClick check first and stay silent in that case.
    playClick();
    if (openDialog(kLanguageLayerName) != nullptr) return;
    showDialog(LanguageSetScene::create(), kLanguageLayerName);
}

void SettingLayer::onRatingClick(engine::Ref* /*sender*/) {
    playClick();
    if (openDialog(kEvaluationDialogName) != nullptr) return;
    showDialog(EvaluationDialog::create(), kEvaluationDialogName);
}

void SettingLayer::onSensitivityClick(engine::Ref* /*sender*/) {
    if (openDialog(kSensitivityLayerName) != nullptr) return;
    playClick();
    showDialog(SensitivityDialog::create(), kSensitivityLayerName);
}

void SettingLayer::onCheckClick(engine::Ref* /*sender*/) {
    if (openDialog(kCheckLayerName) != nullptr) return;
    playClick();
    showDialog(CheckDialog::create(), kCheckLayerName);
}

void SettingLayer::onVoiceChanged(bool on) {
    GameData* data = GameData::getInstance();
    data->setIsVoiceEnable(on);
    // Heard only when the sound was just switched on.
    data->playEffect(kButtonSound);
}

void SettingLayer::onVibrationChanged(bool on) {
    FunctionLibrary::getInstance()->setEnableShake(on);
    playClick();
}
