/*
 * Shows the loading screen and leaves it for HomeScene once two independent conditions hold: the
 * bar is full and the check list has reported a final status. The constructor subscribes to the
 * check-list notification, onEnter sends the request and builds the screen, and updateProgress
 * then tests both conditions frame by frame. The notification handler loads the song catalog and
 * sets m_isCheckListAnswered but does not switch scenes itself, so the change happens in a frame
 * update and not inside a notification. The bar counts frames; it does not measure the preloading.
 */
#include "Classes/app/SplashScene.h"

#include <cstdio>

#include "Classes/app/HomeScene.h"
#include "Classes/data/GameData.h"
#include "Classes/gui/ozkHelpers.h"
#include "Classes/gui/ozkUIProgressBar.h"
#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "Classes/net/AdData.h"
#include "Classes/net/IntBox.h"
#include "Classes/net/UpdateCheckManager.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "Classes/platform/FunctionLibrary.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Factory.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace {

const char* const kHotUpdateNotification = "HotUpdate_CheckList";
const char* const kUpdateKey = "updateProgress";

// Each gun folder has a "c1" and a "d1" shot sound.
const char* const kGunEffects[] = {
    "cv/gun-ak/c1.mp3",      "cv/gun-ak/d1.mp3",      "cv/gun-m4/c1.mp3",    "cv/gun-m4/d1.mp3",
    "cv/gun-pistol/c1.mp3",  "cv/gun-pistol/d1.mp3",  "cv/gun-scar/c1.mp3",  "cv/gun-scar/d1.mp3",
    "cv/gun-sniper1/c1.mp3", "cv/gun-sniper1/d1.mp3", "cv/gun-sweet/c1.mp3", "cv/gun-sweet/d1.mp3",
    "cv/gun-uzi/c1.mp3",     "cv/gun-uzi/d1.mp3",
};
const char* const kMenuMusic[] = {"cv/88001.mp3", "cv/88902.mp3", "cv/88316.mp3", "cv/88916.mp3"};

}  // namespace

SplashScene* SplashScene::create() {
    return engine::Factory::create<SplashScene>();
}

// The observer is registered during construction, before onEnter sends the check-list request, so
// an answer posted while that request is still being made already finds its listener.
SplashScene::SplashScene() {
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* object) { onHotUpdateCallBack(object); }, kHotUpdateNotification);
}

// The observer's lambda captures this, so it has to be removed before the object is gone; a later
// notification would otherwise call into a destroyed scene.
SplashScene::~SplashScene() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kHotUpdateNotification);
    unscheduleAllCallbacks();
}

bool SplashScene::init() {
    return CSceneEx::init();
}

void SplashScene::onEnter() {
    CSceneEx::onEnter();

    // Both tables come before anything that depends on the language: the choice of check list just
    // below reads the current language, and addDialog creates a label by its text key.
    MultiLanguageManager::getInstance()->init("data/language_support.json");
    MultiLanguageManagerLabel::getInstance()->init("data/language.json");
    // The server keeps check lists for Vietnamese and, for every other
    // language, English.
    const std::string language = MultiLanguageManager::getInstance()->getCurLanguageString() == "vietnamese"
                                     ? "vietnamese"
                                     : "english";
    UpdateCheckManager::getInstance()->onServerConfiguration("checkList.html", language, "", "");

    addDialog();
}

void SplashScene::onKeyReleased(engine::KeyCode, engine::Event*) {}

void SplashScene::onKeyBack() {}

void SplashScene::addDialog() {
    // Next reminder at 12:01 or 19:01, whichever comes first.
    FunctionLibrary::getInstance()->addDailyNotice();

    m_isHomeStarted = false;

    GameData* data = GameData::getInstance();
    // The flag is cleared together with sending the event, so running addDialog again does not
    // send it twice.
    if (data->getNewUser()) {
        track_firebase_event("first_loading");
        data->setNewUser(false);
    }

    const engine::Size win = ozk_WinSize();

    engine::Sprite* background = ozk_CreateSprite("home/dljz_pic_5_2.jpg");
    background->setPosition(perVec(0.5f, 0.5f));
    addChild(background, -1);

    engine::Sprite* title = ozk_CreateSprite("home/dljz_pic_5.png");
    title->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
    title->setPosition(perVec(0.5f, 1.0f));
    addChild(title);

    engine::Sprite* headphone = ozk_CreateSprite("home/dljz_pic_1.png");
    headphone->setPosition(perVec(0.5f, 0.22f, background));
    background->addChild(headphone);

    MultiLangLabelTTF* hint =
        MultiLangLabelTTF::create("please_Headphone", 27.0f, engine::Size::ZERO,
                                  engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (hint != nullptr) {
        hint->setColor(engine::Color3B(132, 152, 252));
        const engine::Vec2 at = perVec(0.5f, 0.22f, background);
        hint->setPosition(at.x, at.y - 3.0f);
        background->addChild(hint);
    }

    m_progressBar.reset(ozkUIProgressBar::create("home/dljz_pic_4.png", "home/dljz_pic_4_2.png"));
    if (m_progressBar) {
        m_progressBar->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        m_progressBar->setPosition(win.width * 0.5f, win.height * 0.4f);
        m_progressBar->setPercentage(0.0f);
        addChild(m_progressBar.get());
    }

    MySelfLabelTTF* label = MySelfLabelTTF::create("Loading...0%", 28.0f, engine::Color3B::WHITE);
    if (label != nullptr) {
        label->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE_TOP);
        // Without a bar the label falls back to the same 0.4 of the window height with no
        // half-height to clear, so it sits 10 points under that line.
        const float barY = m_progressBar ? m_progressBar->getPositionY() : win.height * 0.4f;
        const float barHalf = m_progressBar ? m_progressBar->getContentSize().height * 0.5f : 0.0f;
        label->setPosition(win.width * 0.5f, barY - barHalf - 10.0f);
        addChild(label, 0, kLoadingLabelName);
    }

    initView();
}

void SplashScene::initView() {
    schedule([this](float dt) { updateProgress(dt); }, kUpdateKey);
}

// The time step is ignored: 50 calls of 2 % fill the bar, and the 51st is the first that can start
// the game, a little under a second at 60 frames per second. From then on the full bar waits for
// m_isCheckListAnswered.
void SplashScene::updateProgress(float) {
    if (m_loadingProgress < 100.0f) {
        if (!m_isLoadingStarted) {
            m_isLoadingStarted = true;
            loadedCallback();
        }
        m_loadingProgress += kProgressStep;
        if (auto* label = dynamic_cast<engine::Label*>(getChildByName(kLoadingLabelName))) {
            char text[32];
            std::snprintf(text, sizeof(text), "Loading...%d%%", static_cast<int>(m_loadingProgress));
            label->setString(text);
        }
        if (m_progressBar) m_progressBar->setPercentage(m_loadingProgress);
    } else if (m_isLoadingStarted && m_isCheckListAnswered) {
        startGame();
    }
}

void SplashScene::loadedCallback() {
    AdData::getInstance()->onServerConfiguration("Rhymblast2_ServerConfig.json", "", "");
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (const char* effect : kGunEffects) audio->preloadEffect(effect);
    for (const char* music : kMenuMusic) audio->preloadBackgroundMusic(music);
}

void SplashScene::startGame() {
    // updateProgress stays scheduled after the hand-over and could get here again in a later
    // frame. The flag is set before HomeScene is created, so no second one is built.
    if (m_isHomeStarted) return;
    m_isHomeStarted = true;
    if (HomeScene* home = HomeScene::create()) engine::Director::getInstance()->replaceScene(home);
}

void SplashScene::onHotUpdateCallBack(engine::Ref* object) {
    // The cast gives null both for a null object and for one that is not an IntBox, so either is
    // dropped here. The second test keeps a later status from loading the catalog again.
    auto* box = dynamic_cast<IntBox*>(object);
    if (box == nullptr || m_isCheckListAnswered) return;
    const int32_t status = box->getValue();
    // Still working: the list was requested, or downloads are running.
    if (status == 1 || status == 2) return;
    // Any value but 1 and 2 counts as final, so the wait ends whatever the result of the check
    // was.
    m_isCheckListAnswered = true;
    // The song list reader prefers the copy the check list downloaded into
    // its language folder.
    GameData* data = GameData::getInstance();
    // Installed before addSongList runs, so the read can already ask for the folder. The lambda
    // captures nothing and may therefore outlive this scene.
    data->setCheckListLanguageGetter([] { return UpdateCheckManager::getInstance()->getLanguageString(); });
    data->addSongList(false);
}
