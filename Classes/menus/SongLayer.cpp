#include "Classes/menus/SongLayer.h"

#include "Classes/data/GameData.h"
#include "Classes/gui/ozkFormat.h"
#include "Classes/menus/DownLoadLayer.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

SongLayer::~SongLayer() = default;

SongLayer* SongLayer::create() {
    auto* layer = new SongLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SongLayer::init() {
    return Layer::init();
}

void SongLayer::initView(bool homeMode, int listHeight) {
    if (viewBuilt_) return;
    viewBuilt_ = true;
    homeMode_ = homeMode;
    const float winHeight = engine::Director::getInstance()->getWinSize().height;
    listHeight_ = homeMode ? winHeight - 825.0f : static_cast<float>(listHeight);
    highlightedSongId_ = homeMode ? -1 : 0;
}

void SongLayer::onExit() {
    unscheduleAllCallbacks();
    Layer::onExit();
}

void SongLayer::onUnlockClick(engine::Node* button) {
    if (button == nullptr || tapLock_) return;
    GameData* data = GameData::getInstance();
    data->playEffect("mp3/btn.mp3");
    tapLock_ = true;
    scheduleOnce([this](float) { tapLock_ = false; }, kTapLockSeconds, "SongLayer.updateTouchBtn");

    SongModel* song = data->getSongByID(button->getTag());
    if (song == nullptr) return;
    chosenSongId_ = song->getSongId();
    chosenSongMp3Id_ = song->getSongMp3Id();
    if (button->getName() == "Start") onStartGameLayer();
}

void SongLayer::onStartGameLayer() {
    GameData* data = GameData::getInstance();
    auto start = [this] {
        // The callback usually removes this layer.
        engine::RefPtr<SongLayer> keep(this);
        GameData* gameData = GameData::getInstance();
        if (chosenSongId_ == highlightedSongId_) gameData->setIsRecplay(true);
        gameData->setCurSong(chosenSongId_);
        if (startGameCallback_) {
            Callback callback = startGameCallback_;
            callback(this);
        }
    };
    if (!data->IsNeedDownLoad(chosenSongId_)) {
        start();
        return;
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    DownLoadLayer* download = DownLoadLayer::create();
    if (scene == nullptr || download == nullptr) return;
    download->setSongStr(ozk_formatText("%d.mp3", chosenSongMp3Id_));
    download->setSongID(chosenSongId_);
    engine::RefPtr<SongLayer> self(this);
    download->setFinishCallback([self, start](DownLoadLayer*) { start(); });
    scene->addChild(download, DownLoadLayer::kZOrder);
}
