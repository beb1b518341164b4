// The loading scene: on entering it loads the language tables, starts the
// hot-update check and schedules the daily reminder, then shows the loading
// screen whose bar rises 2 % per frame. In its first frame it fetches the
// server configuration and preloads the gun sounds and menu music. When the
// bar is full and the check list has reported a final status (the song
// catalog is loaded then, so downloaded song lists count) it hands over to
// HomeScene, once. Keys are ignored while loading.
#pragma once

#include "Classes/app/CSceneEx.h"
#include "engine/base/RefPtr.h"

namespace engine {
class Factory;
class Ref;
}  // namespace engine

class ozkUIProgressBar;

class SplashScene : public CSceneEx {
public:
    static constexpr const char* kLoadingLabelName = "loadingLabel";
    // Percent per frame.
    static constexpr float kProgressStep = 2.0f;

    static SplashScene* create();
    bool init() override;
    void onEnter() override;

    // Keys are ignored while loading.
    void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
    virtual void onKeyBack();

    // The reminder, the first-start event and the loading screen; then
    // initView.
    void addDialog();
    // Schedules updateProgress on every frame.
    void initView();
    void updateProgress(float dt);
    // The server configuration request and the sound preloads.
    void loadedCallback();
    // Replaces the running scene with HomeScene, at most once.
    void startGame();
    // "HotUpdate_CheckList": the first status other than 1 and 2 loads the
    // song catalog and lets the hand-over happen; a null object, a status
    // 1 or 2 and everything after that first one are ignored.
    void onHotUpdateCallBack(engine::Ref* object);

    float getLoadingProgress() const { return m_loadingProgress; }
    bool getIsLoadingStarted() const { return m_isLoadingStarted; }
    bool getIsCheckListAnswered() const { return m_isCheckListAnswered; }
    bool getIsHomeStarted() const { return m_isHomeStarted; }
    ozkUIProgressBar* getProgressBar() const { return m_progressBar.get(); }

protected:
    friend class engine::Factory;
    SplashScene();
    ~SplashScene() override;

private:
    float m_loadingProgress = 0.0f;
    bool m_isLoadingStarted = false;
    bool m_isCheckListAnswered = false;
    bool m_isHomeStarted = false;
    engine::RefPtr<ozkUIProgressBar> m_progressBar;
};
