// Base of the game's scenes (the loading scene and the home scene): routes
// the back and menu keys to onkeyBack/onKeyMenu through a keyboard listener
// that lives while the scene is on stage, optionally claims touches for the
// scene, and can put a plain colour layer behind the content.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Color4B.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Scene.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class LayerColor;
class Touch;
}  // namespace engine

class CSceneEx : public engine::Scene {
public:
    // When true, every scene made afterwards gets a white colour layer
    // behind its content. The launch hook switches it off.
    static bool m_isEnableBgColor;
    static void setEnableBgColor(bool enable) { m_isEnableBgColor = enable; }

    bool init() override;
    // Enter: the node's enter, the active flag, the keyboard listener and the
    // optional touch listeners. Exit: the listeners go, then the node's exit,
    // then the active flag.
    void onEnter() override;
    void onExit() override;

    virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
    // The back key calls onkeyBack, the menu key onKeyMenu; others are ignored.
    virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);
    virtual bool TouchBegin(engine::Touch* touch, engine::Event* event);
    virtual void TouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void TouchEnded(engine::Touch* touch, engine::Event* event);
    virtual bool top_touchBegin(engine::Touch* touch, engine::Event* event);
    virtual void top_touchMoved(engine::Touch* touch, engine::Event* event);
    virtual void top_touchEnded(engine::Touch* touch, engine::Event* event);
    virtual void initUI();
    virtual const std::vector<std::string>& getResources() const { return m_resources; }
    // Ends the engine's main loop: the game quits.
    virtual void end();
    // True between enter and exit.
    virtual bool getIsActive() const { return m_isActive; }
    virtual void setIsActive(bool active) { m_isActive = active; }
    virtual void onkeyBack();
    virtual void onKeyMenu();

    // Recolours the colour layer (RGB only), or adds one of that colour at
    // z-order -2.
    void setSceneBgColor(const engine::Color4B& color);
    void removeBgColor();
    engine::LayerColor* getBgColorLayer() const { return m_bgColorLayer.get(); }

protected:
    CSceneEx();
    ~CSceneEx() override;

    // When set before the scene enters, a swallowing one-touch listener is
    // registered for TouchBegin/Moved/Ended (on the scene) or for
    // top_touchBegin/Moved/Ended (on an empty child at the lowest z-order).
    bool m_isSceneTouch = false;
    bool m_isTopTouch = false;
    std::vector<std::string> m_resources;

private:
    void removeListeners();

    engine::RefPtr<engine::LayerColor> m_bgColorLayer;
    engine::RefPtr<engine::EventListenerKeyboard> m_keyboardListener;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_sceneTouchListener;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_topTouchListener;
    engine::RefPtr<engine::Node> m_topTouchNode;
    bool m_isActive = false;
};
