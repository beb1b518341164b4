// The settings page of the home scene ("mSettingLayer", z 99 over the song
// list): a dimmed page that takes every touch not meant for the tab bar, with
// a vertically scrolling list "mScrollView" of eleven rows, from the top:
//
//   "mCheckItem"        latency calibration   opens CheckDialog "mCheckLayer"
//   "mVibrationItem"    vibration switch      FunctionLibrary "EnableShake"
//   "mSongVoiceItem"    music volume slider   GameData::setBgmVolume
//   "mSoundItem"        sound switch          GameData::setIsVoiceEnable
//   "mGunVoiceItem"     gun volume slider     GameData::setGunMusicVolume
//   "mSensitivityItem"  aim sensitivity       opens SensitivityDialog "mSensitivityLayer"
//   "mLanguageItem"     language (arrow)      opens LanguageSetScene "mLanguageLayer"
//   "mRatingItem"       rating                opens EvaluationDialog "mEvaluationDialog"
//   "mPrivacyItem"      privacy policy        opens the web page
//   "mUserItem"         terms of service      opens the web page
//   "mVersionItem"      "Rhymblast 2" and the version text "mVersionLabel"
//
// Switch rows hold a Switcher "mSwitcher"; slider rows a bar "mSliderBar"
// with its knob "mSliderKnob". The dialogs open on the running scene at
// z 2001, each only while none of its name is there.
//
// The page keeps no state: each control shows the stored value when the page
// is built and writes every change through at once (a slider when the finger
// lifts).
#pragma once

#include "engine/base/Factory.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Node;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class SettingItem;

class SettingLayer : public engine::Layer {
public:
    static constexpr int kDialogZOrder = 2001;
    static constexpr float kContentHeight = 1575.0f;
    static constexpr float kRowSpacing = 117.0f;
    static constexpr float kTopRowY = 1517.0f;
    // The list's margins: above the tab bar, below the top bar.
    static constexpr float kListBottom = 150.0f;
    static constexpr float kListTopMargin = 130.0f;
    // A knob can be grabbed this far left and right of its picture.
    static constexpr float kKnobGrabMargin = 20.0f;

    static constexpr const char* kCheckLayerName = "mCheckLayer";
    static constexpr const char* kSensitivityLayerName = "mSensitivityLayer";
    static constexpr const char* kLanguageLayerName = "mLanguageLayer";
    static constexpr const char* kEvaluationDialogName = "mEvaluationDialog";

    static SettingLayer* create();

    // Base behaviour, then initView.
    void onEnter() override;
    void onExit() override;

    // The mask and the list (once).
    void initView();
    // The background and the list of rows.
    void addScrollView();

    void onPrivacyClick(engine::Ref* sender);
    void onUserClick(engine::Ref* sender);
    void onLanguageSetClick(engine::Ref* sender);
    void onRatingClick(engine::Ref* sender);
    void onSensitivityClick(engine::Ref* sender);
    void onCheckClick(engine::Ref* sender);
    void onVoiceChanged(bool on);
    void onVibrationChanged(bool on);

    ~SettingLayer() override;

protected:
    friend class engine::Factory;
    SettingLayer() = default;

private:
    enum class Volume { Song, Gun };

    // A row of the list at its place.
    SettingItem* addRow(engine::Node* container, int index, const char* name, const char* icon,
                        const char* titleKey, void (SettingLayer::*onClick)(engine::Ref*), bool hasArrow);
    void addSwitch(SettingItem* row, bool on, void (SettingLayer::*onChanged)(bool));
    void addSlider(SettingItem* row, float volume, Volume which);
    void onSliderReleased(engine::Node* knob, Volume which);

    bool built_ = false;
};
