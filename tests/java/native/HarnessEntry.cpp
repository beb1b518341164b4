// The test-only native entry of the Java harness (class
// rhymblast2.harness.NativeEntry): starts the game headless inside the JVM,
// runs frames, and reaches into the module where the harness needs a handle
// (a button press, a read-out, a bridge call). It lives in its own library,
// librhymblast2_harness.so, which the harness loads after librhymblast2.so;
// the module itself never carries it.
#include <jni.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/app/AppFactory.h"
#include "Classes/app/AppSettings.h"
#include "Classes/data/GameData.h"
#include "Classes/platform/DeviceManager.h"
#include "Classes/platform/FirebaseAnalyticsService.h"
#include "Classes/platform/FunctionLibrary.h"
#include "Classes/platform/MobileAdsLibrary.h"
#include "Classes/platform/MultiplayerMessage.h"
#include "Classes/platform/MultiplayerServicePlatform.h"
#include "Classes/results/RewardCoins.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Clock.h"
#include "engine/base/Device.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JniJava.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"

namespace {

// 2024-01-07T12:00:00Z: the daily reminder is 25 260 s ahead (TZ=UTC).
constexpr double kStartClock = 1704628800.0;
// Passed as the length of every frame whatever the wall clock says, so 60 frames make one second
// of game time.
constexpr float kFrameSeconds = 1.0f / 60.0f;
// Nothing listens there: every request fails at once.
constexpr const char* kUnreachable = "http://127.0.0.1:9/";

// State shared by the entry functions for the life of the process. Only log has a lock; battle has
// none, so recording an event and taking the events must not overlap on two threads.
struct Harness {
    // Null until start() creates the application; a non-null value is what makes a later start()
    // refuse.
    std::unique_ptr<engine::Application> app;
    std::mutex logMutex;  // lines may come from worker threads
    std::vector<std::string> log;
    std::vector<std::string> battle;
};

// Allocated at the first call and never deleted, so a log line or callback that arrives while the
// process is shutting down still finds a live object.
Harness& harness() {
    static Harness* h = new Harness();
    return *h;
}

// The result of toUtf8 is not looked at: if it writes nothing, the caller gets an empty string and
// no error.
std::string text(JNIEnv* env, jstring s) {
    std::string out;
    engine::JniJava::toUtf8(env, s, &out);
    return out;
}

// Copies the lines into a new Java String[]. An empty vector gives an array of length 0, not null.
jobjectArray stringArray(JNIEnv* env, const std::vector<std::string>& lines) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    // On null an OutOfMemoryError is already pending, and returning at once lets Java throw it.
    if (!array) return nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        jstring line = engine::JniJava::newString(env, lines[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), line);
        // The array keeps its own reference to the string. Without this release each line would
        // hold a local reference until the native call returns, and a long log could exhaust the
        // table, of which JNI promises only 16 entries.
        env->DeleteLocalRef(line);
    }
    env->DeleteLocalRef(stringClass);
    return array;
}

// Appends without locking, in the order in which the callbacks fire.
void recordBattle(const std::string& event) {
    harness().battle.push_back(event);
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_rhymblast2_harness_NativeEntry_start(JNIEnv* env, jclass, jstring resources,
                                                                     jstring data) {
    Harness& h = harness();
    // One application per process: a second start changes nothing and answers false.
    if (h.app) return JNI_FALSE;
    engine::setLogEcho(false);
    // Installed before the set-up below so that its log lines are captured too. The lambda
    // captures nothing and finds the state through harness(), so it does not depend on this call's
    // stack frame.
    engine::setLogSink([](const std::string& line) {
        std::lock_guard<std::mutex> lock(harness().logMutex);
        harness().log.push_back(line);
    });
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({text(env, resources)});
    const std::string dataDir = text(env, data);
    // This exit comes before the application exists, so start() may be called again with another
    // directory.
    if (!files->createDirectory(dataDir)) return JNI_FALSE;
    files->setWritablePath(dataDir);
    engine::Device::setLanguageCode("en");
    // Language, random seed and clock are fixed before the application is created, so its start-up
    // code already sees the repeatable values.
    engine::Random::getInstance()->seed(1);
    engine::Clock::setFixedStart(kStartClock);
    engine::Director::getInstance()->setView(
        engine::View::createWithFrameSize("Rhymblast 2", engine::Size(720, 1280)));
    // Both addresses are replaced before launch; set later, start-up code could already have read
    // the real ones.
    AppSettings::getInstance()->setContentBaseUrl(kUnreachable);
    AppSettings::getInstance()->setTimeServiceUrl(kUnreachable);
    // The harness owns the application from here on. If the launch below answers false, app stays
    // set and every further start() is refused.
    h.app.reset(rhymblast2_create_application());
    h.app->initSurfaceFormat();
    return h.app->applicationDidFinishLaunching() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_rhymblast2_harness_NativeEntry_runFrames(JNIEnv*, jclass, jint frames) {
    // Runs the frames on the calling thread and returns when they are done; zero or a negative
    // count runs none.
    for (jint i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(kFrameSeconds);
}

JNIEXPORT jlong JNICALL Java_rhymblast2_harness_NativeEntry_frames(JNIEnv*, jclass) {
    return static_cast<jlong>(engine::Director::getInstance()->getTotalFrames());
}

JNIEXPORT jstring JNICALL Java_rhymblast2_harness_NativeEntry_runningScene(JNIEnv* env, jclass) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // An empty string, not null, tells Java that no scene is running.
    return engine::JniJava::newString(env, scene ? scene->getTypeName() : "");
}

JNIEXPORT jint JNICALL Java_rhymblast2_harness_NativeEntry_gold(JNIEnv*, jclass) {
    return GameData::getInstance()->getGoldNum();
}

JNIEXPORT jint JNICALL Java_rhymblast2_harness_NativeEntry_videoCallbackNum(JNIEnv*, jclass) {
    return GameData::getInstance()->getVideoCallbackNum();
}

// Opens the coin offer on the running scene and presses its video button.
JNIEXPORT jboolean JNICALL Java_rhymblast2_harness_NativeEntry_watchVideoForCoins(JNIEnv*, jclass) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    RewardCoins* offer = RewardCoins::create();
    // Nothing is attached or pressed when there is no running scene or the offer could not be
    // created.
    if (!scene || !offer) return JNI_FALSE;
    scene->addChild(offer, 100, "mRewardCoins");
    // Calls the handler directly with the offer itself as the sender, once it is in the scene, so
    // no touch is dispatched. The true below means that the button was pressed, not that coins
    // were paid; gold() shows those.
    offer->onGameCallback(offer);
    return JNI_TRUE;
}

// Every battle callable records what reached it.
JNIEXPORT void JNICALL Java_rhymblast2_harness_NativeEntry_watchBattle(JNIEnv*, jclass) {
    MultiplayerServicePlatform* battle = MultiplayerServicePlatform::getInstance();
    // The callables capture nothing, so they remain valid after this function returns. Each one
    // turns its arguments into one line of text, such as "connected true".
    battle->setServiceConnectedCallback(
        [](bool on) { recordBattle(std::string("connected ") + (on ? "true" : "false")); });
    battle->setOpponentJoinedCallback([](const std::string& name, const std::string& avatar) {
        recordBattle("joined " + name + " " + avatar);
    });
    battle->setRoomCreationFinishedCallback(
        [](bool ok) { recordBattle(std::string("room created ") + (ok ? "true" : "false")); });
    battle->setRoomLeaveFinishedCallback(
        [](bool ok) { recordBattle(std::string("room left ") + (ok ? "true" : "false")); });
    battle->setGameStartCallback([](int game) { recordBattle("start " + std::to_string(game)); });
    battle->setOpponentLeftCallback([] { recordBattle("opponent left"); });
    battle->setMyLeftCallback([] { recordBattle("I left"); });
    // Only the text is kept, not the message pointer: type 1 with value "a" becomes "message 1 a".
    battle->setMessageReceivedCallback([](MultiplayerMessage* m) {
        recordBattle("message " + std::to_string(m->getType()) + " " + m->getValue());
    });
    battle->setLeaderboardSyncedCallback([](const std::string& board, int a, int b) {
        recordBattle("leaderboard " + board + " " + std::to_string(a) + " " + std::to_string(b));
    });
}

JNIEXPORT jobjectArray JNICALL Java_rhymblast2_harness_NativeEntry_takeBattleEvents(JNIEnv* env, jclass) {
    std::vector<std::string> events;
    // The swap leaves the stored list empty, so each event is handed out once and a second call in
    // a row gives an empty array.
    events.swap(harness().battle);
    return stringArray(env, events);
}

JNIEXPORT jstring JNICALL Java_rhymblast2_harness_NativeEntry_opponent(JNIEnv* env, jclass) {
    MultiplayerServicePlatform* battle = MultiplayerServicePlatform::getInstance();
    // Joined as name, avatar and state, for example "Ann|a.png|in". The state is always the part
    // after the last '|', whatever the name and avatar contain.
    return engine::JniJava::newString(env, battle->getOpponentName() + "|" + battle->getOpponentAvatar() +
                                               "|" + (battle->getIsOpponentInRoom() ? "in" : "out"));
}

JNIEXPORT void JNICALL Java_rhymblast2_harness_NativeEntry_sendBattleMessage(JNIEnv* env, jclass, jint type,
                                                                             jstring value) {
    // The RefPtr holds a reference until the end of this function, so the message outlives the
    // send.
    engine::RefPtr<MultiplayerMessage> message(MultiplayerMessage::create(type, text(env, value)));
    MultiplayerServicePlatform::getInstance()->sendMessage(message.get());
}

// Every operation of the five bridges once, with fixed arguments, in the
// order the harness expects them.
JNIEXPORT void JNICALL Java_rhymblast2_harness_NativeEntry_callEveryBridge(JNIEnv*, jclass) {
    // Answers are dropped throughout this function: the calls themselves are what the harness
    // looks at. Adding, removing or moving one changes the sequence it expects.
    MobileAdsLibrary* ads = MobileAdsLibrary::getInstance();
    ads->initializeMobileAds();
    ads->requestBannerAds();
    ads->setBannerIsTop(true);
    ads->getBannerIsTop();
    ads->setBannerVisible(false);
    ads->getBannerHeight();
    ads->setHorizontalAlignment(3);
    ads->requestFullAds();
    ads->isFullAdLoaded();
    ads->doShowFullAd();
    ads->requestRewardedAds();
    ads->isRewardedAdLoaded();
    ads->showRewardedAd("HOME_GUN_VIDEO");
    ads->requestAppOpenAds();
    ads->doShowAppOpenAds();
    ads->checkAppOpenAdsAvailable();
    ads->setIsRemoveAdsNoShowAppOpenAds(true);
    ads->setIsFirstOpenGame(false);

    track_firebase_event("enter_readypage_gun");
    track_firebase_event("enter_ingame", "SONG_NAME", "Blue Sky");
    // Names and values are two ';' lists in the same order: gun_name goes with AK, way with ad,
    // placement with shoppage.
    track_firebase_event_list("unlock_gun", "gun_name;way;placement", "AK;ad;shoppage");
    track_firebase_setproperty("diamond_total", "250");
    FirebaseAnalyticsService::getInstance()->trackLevelUp(7);

    FunctionLibrary* f = FunctionLibrary::getInstance();
    f->doRate();
    f->doShake(20);
    f->doSendEmail();
    f->doAlert("ads_notloaded");
    f->openWebUrl("https://example.org/privacy.html");
    f->getVersionName();
    f->getReleaseVersion();
    f->getCurrentCountry();
    f->getAppPageInfo();
    f->copyToPhoto("/sdcard/shot.png", "shot");
    f->doShareImage("a", "b", "c");
    f->doOpenStoreUrl("market://details");
    f->isNetworkConnected();
    f->getIsADMOBScreenOut();
    f->addNoticfy(90);

    DeviceManager::getInstance()->getTotalMemory();
    DeviceManager::getInstance()->getMemoryFree();

    MultiplayerServicePlatform* battle = MultiplayerServicePlatform::getInstance();
    battle->getPlayerAvatarUrl();
    battle->getPlayerName();
    battle->isNetworkConnected();
    battle->isGooglePlayServicesAvailable();
    battle->isBattleAvailable();
    // No frame is run between these calls, so startBattle and exitRoom are issued without waiting
    // for a connection or a room.
    battle->connectGameService();
    battle->connectGameServiceForcely();
    battle->startBattle();
    battle->exitRoom();
    engine::RefPtr<MultiplayerMessage> message(MultiplayerMessage::create(1, "a"));
    battle->sendMessage(message.get());
    // The null message is part of the sequence, so sendMessage has to cope with null.
    battle->sendMessage(nullptr);
    battle->syncBattleLeaderboard("board");
}

JNIEXPORT jstring JNICALL Java_rhymblast2_harness_NativeEntry_versionName(JNIEnv* env, jclass) {
    return engine::JniJava::newString(env, FunctionLibrary::getInstance()->getVersionName());
}

JNIEXPORT jint JNICALL Java_rhymblast2_harness_NativeEntry_totalMemory(JNIEnv*, jclass) {
    return DeviceManager::getInstance()->getTotalMemory();
}

JNIEXPORT jboolean JNICALL Java_rhymblast2_harness_NativeEntry_battleNetworkConnected(JNIEnv*, jclass) {
    return MultiplayerServicePlatform::getInstance()->isNetworkConnected() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_rhymblast2_harness_NativeEntry_trackEvent(JNIEnv* env, jclass, jstring name,
                                                                      jstring key, jstring value) {
    track_firebase_event(text(env, name), text(env, key), text(env, value));
}

// The version name asked from a thread of the module's own, which the VM
// does not know until the bridge attaches it.
JNIEXPORT jstring JNICALL Java_rhymblast2_harness_NativeEntry_versionNameFromNativeThread(JNIEnv* env,
                                                                                          jclass) {
    std::string answer;
    // The worker does not touch env, because a JNIEnv belongs to the thread it was given to.
    std::thread worker([&answer] { answer = FunctionLibrary::getInstance()->getVersionName(); });
    // The join must come before answer is read, and it keeps the captured local alive while the
    // worker writes. This thread is blocked meanwhile, so the call must not need it in order to
    // finish.
    worker.join();
    return engine::JniJava::newString(env, answer);
}

// A no-argument call by name and signature: "found <answer>" or "missing
// <answer>".
JNIEXPORT jstring JNICALL Java_rhymblast2_harness_NativeEntry_probe(JNIEnv* env, jclass, jstring cls,
                                                                    jstring method, jstring signature) {
    // Starts as false, so the answer reads "missing" unless callStatic reports the method as
    // found.
    bool found = false;
    engine::JavaValue answer =
        engine::JavaBridge::callStatic(text(env, cls), text(env, method), text(env, signature), {}, &found);
    engine::JavaValue asText;
    // Brings any kind of answer to text. The result of the conversion is not checked, so the text
    // after the prefix is whatever asText then holds: a method that returns the string "1.2" gives
    // "found 1.2".
    answer.convert(engine::JavaValue::Kind::String, &asText);
    return engine::JniJava::newString(env, std::string(found ? "found " : "missing ") + asText.s);
}

JNIEXPORT jobjectArray JNICALL Java_rhymblast2_harness_NativeEntry_takeLog(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        // Held for the swap only. The Java strings are built after the release, so workers can go
        // on logging, and a line logged during the conversion does not meet a mutex this thread
        // already holds.
        std::lock_guard<std::mutex> lock(harness().logMutex);
        lines.swap(harness().log);
    }
    return stringArray(env, lines);
}

}  // extern "C"
