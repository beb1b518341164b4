#include "Classes/app/HomeScene.h"

HomeScene* HomeScene::create() {
    auto* scene = new HomeScene();
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool HomeScene::init() {
    if (!CSceneEx::init()) return false;
    auto* node = engine::Node::create();
    node->setContentSize(getContentSize());
    addChild(node, 0, kStandInName);
    return true;
}
