// STAND-IN for the settings page of the home scene (sound, vibration,
// volumes, sensitivity, latency, language, rating, web pages). It keeps the
// interface the home scene uses (create; the scene names it "mSettingLayer"
// and adds it at z 99 over the song list) and, like the real page, covers
// the window and takes every touch on entering the stage; it shows and
// changes nothing. The real page replaces these files.
#pragma once

#include "engine/scene/Layer.h"

class SettingLayer : public engine::Layer {
public:
    static SettingLayer* create();
    bool init() override;

    // Base behaviour, then initView.
    void onEnter() override;
    // The touch-swallowing cover.
    void initView();

    ~SettingLayer() override;

protected:
    SettingLayer() = default;

private:
    bool viewBuilt_ = false;
};
