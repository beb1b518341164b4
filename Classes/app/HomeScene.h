// Stand-in for the home scene: only the hand-over target of the loading
// scene, until the real home scene (tab bar, song list, shop, settings, play
// layer) replaces this file. It shows one empty node named
// "mHomeSceneStandIn".
#pragma once

#include "Classes/app/CSceneEx.h"

class HomeScene : public CSceneEx {
public:
    static constexpr const char* kStandInName = "mHomeSceneStandIn";

    static HomeScene* create();
    bool init() override;

protected:
    HomeScene() = default;
};
