/*
 * Ties input listeners to a scene's time on stage. onEnter builds them and onExit takes them down,
 * both through removeListeners, so one stay's listeners do not leak into the next. The listeners
 * forward to virtual handlers, which a subclass overrides after setting the touch flags it wants.
 * The background colour layer is independent of this cycle: init or setSceneBgColor makes it, and
 * it stays through exit and enter.
 */
#include "Classes/app/CSceneEx.h"

#include <limits>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"

using engine::Director;

bool CSceneEx::m_isEnableBgColor = true;

CSceneEx::CSceneEx() = default;

CSceneEx::~CSceneEx() = default;

bool CSceneEx::init() {
    if (!Scene::init()) return false;
    if (m_isEnableBgColor) setSceneBgColor(engine::Color4B::WHITE);
    return true;
}

void CSceneEx::onEnter() {
    Scene::onEnter();
    m_isActive = true;
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();

    // Listeners of an earlier stay on stage are gone already; this guards
    // against an enter without an exit.
    removeListeners();
    // The member keeps hold of the listener so that removeListeners can hand the same pointer back
    // to the dispatcher. The lambdas capture a bare this, which is why the listeners have to be
    // gone once the scene leaves the stage.
    m_keyboardListener.reset(engine::EventListenerKeyboard::create());
    m_keyboardListener->onKeyPressed = [this](engine::KeyCode key, engine::Event* event) {
        onKeyPressed(key, event);
    };
    m_keyboardListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
        onKeyReleased(key, event);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(m_keyboardListener.get(), this);

    // The touch flags are read at this point only; changing one while the scene is on stage takes
    // effect at the next enter.
    if (m_isSceneTouch) {
        m_sceneTouchListener.reset(engine::EventListenerTouchOneByOne::create());
        m_sceneTouchListener->setSwallowTouches(true);
        m_sceneTouchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
            return TouchBegin(t, e);
        };
        m_sceneTouchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { TouchMoved(t, e); };
        m_sceneTouchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { TouchEnded(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(m_sceneTouchListener.get(), this);
    }
    if (m_isTopTouch) {
        m_topTouchNode.reset(engine::Node::create());
        // The smallest int puts this node below even the colour layer at -2. The listener below is
        // tied to this node instead of the scene, so it takes its priority from the node's place
        // in the scene graph.
        addChild(m_topTouchNode.get(), std::numeric_limits<int>::min());
        m_topTouchListener.reset(engine::EventListenerTouchOneByOne::create());
        m_topTouchListener->setSwallowTouches(true);
        m_topTouchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
            return top_touchBegin(t, e);
        };
        m_topTouchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) {
            top_touchMoved(t, e);
        };
        m_topTouchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) {
            top_touchEnded(t, e);
        };
        dispatcher->addEventListenerWithSceneGraphPriority(m_topTouchListener.get(), m_topTouchNode.get());
    }
}

// Listeners go first, so no input handler runs on a scene that is already leaving. The active flag
// drops last: code run by Scene::onExit still sees getIsActive() as true.
void CSceneEx::onExit() {
    removeListeners();
    Scene::onExit();
    m_isActive = false;
}

// May be called with nothing registered, as on the first enter, since null members are skipped.
// Each listener leaves the dispatcher before its reference is dropped. The touch node goes too, or
// the next enter would add a second one.
void CSceneEx::removeListeners() {
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (m_keyboardListener) dispatcher->removeEventListener(m_keyboardListener.get());
    if (m_sceneTouchListener) dispatcher->removeEventListener(m_sceneTouchListener.get());
    if (m_topTouchListener) dispatcher->removeEventListener(m_topTouchListener.get());
    m_keyboardListener.reset();
    m_sceneTouchListener.reset();
    m_topTouchListener.reset();
    if (m_topTouchNode) {
        m_topTouchNode->removeFromParent();
        m_topTouchNode.reset();
    }
}

void CSceneEx::onKeyPressed(engine::KeyCode, engine::Event*) {}

// An override that does not call this base version cuts off onkeyBack and onKeyMenu.
void CSceneEx::onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (key == engine::KeyCode::BACK) {
        onkeyBack();
    } else if (key == engine::KeyCode::MENU) {
        onKeyMenu();
    }
}

// Declines the touch, so setting m_isSceneTouch without overriding this claims nothing.
bool CSceneEx::TouchBegin(engine::Touch*, engine::Event*) {
    return false;
}

void CSceneEx::TouchMoved(engine::Touch*, engine::Event*) {}

void CSceneEx::TouchEnded(engine::Touch*, engine::Event*) {}

bool CSceneEx::top_touchBegin(engine::Touch*, engine::Event*) {
    return false;
}

void CSceneEx::top_touchMoved(engine::Touch*, engine::Event*) {}

void CSceneEx::top_touchEnded(engine::Touch*, engine::Event*) {}

void CSceneEx::initUI() {}

void CSceneEx::end() {
    Director::getInstance()->end();
}

void CSceneEx::onkeyBack() {}

void CSceneEx::onKeyMenu() {}

void CSceneEx::setSceneBgColor(const engine::Color4B& color) {
    // The layer is reused only while it still hangs under this scene; one that was detached
    // elsewhere is replaced by a new one. Reuse changes RGB and keeps the old alpha, whereas a new
    // layer takes the alpha of the given colour.
    if (m_bgColorLayer && m_bgColorLayer->getParent() == this) {
        m_bgColorLayer->setColor(color.rgb());
        return;
    }
    m_bgColorLayer.reset(engine::LayerColor::create(color));
    if (m_bgColorLayer) addChild(m_bgColorLayer.get(), -2);
}

void CSceneEx::removeBgColor() {
    if (!m_bgColorLayer) return;
    m_bgColorLayer->removeFromParent();
    m_bgColorLayer.reset();
}
