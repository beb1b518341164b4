#include "Classes/menus/DownLoadLayer.h"

#include "Classes/data/GameData.h"
#include "Classes/gui/ozkHelpers.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"

DownLoadLayer* DownLoadLayer::create() {
    auto* layer = new DownLoadLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool DownLoadLayer::init() {
    if (!Node::init()) return false;
    setContentSize(engine::Director::getInstance()->getWinSize());
    return true;
}

void DownLoadLayer::onEnter() {
    Node::onEnter();
    ozk_SwallowAllTouches(this);
    scheduleOnce([this](float) { finish(); }, 0.0f, "DownLoadLayer.finish");
}

void DownLoadLayer::onExit() {
    unscheduleAllCallbacks();
    Node::onExit();
}

void DownLoadLayer::finish() {
    if (done_) return;
    done_ = true;
    engine::RefPtr<DownLoadLayer> keep(this);
    if (!GameData::getInstance()->IsNeedDownLoad(songId_)) {
        if (finishCallback_) {
            Callback callback = finishCallback_;
            callback(this);
        }
    } else {
        engine::log("DownLoadLayer: cannot fetch %s for song %d yet", songStr_.c_str(), songId_);
    }
    removeFromParent();
}
