/*
 * Links the game to the Java battle service in both directions. Outgoing calls go through
 * JavaBridge to static methods of the class named in javaClassName_. Incoming callbacks are
 * registered by name with NativeCallbacks, and their handlers unpack the arguments and pass them
 * to the singleton, which updates the opponent's state where needed and then runs the callable
 * stored for that event. A received battle message can also lead to the game-start and
 * opponent-left handlers, so those events have two sources but one path to their callable.
 */
#include "Classes/platform/MultiplayerServicePlatform.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/NativeCallbacks.h"

namespace {

using engine::JavaBridge;
using engine::JavaValue;
using Kind = engine::JavaValue::Kind;

// Runs a copy, so a callable that replaces or clears itself stays valid.
template <typename F, typename... Args>
void run(const F& stored, const Args&... args) {
    F callback = stored;
    if (callback) callback(args...);
}

// Takes the callable out before running it: it runs at most once.
template <typename F, typename... Args>
void runOnce(F& stored, const Args&... args) {
    F callback = std::move(stored);
    // A moved-from std::function has an unspecified state, so the slot is emptied explicitly.
    // Doing it before the call lets the callable store a successor in the same slot without losing
    // it.
    stored = nullptr;
    if (callback) callback(args...);
}

}  // namespace

MultiplayerServicePlatform* MultiplayerServicePlatform::getInstance() {
    // Created on first use and never deleted, so handlers that arrive late in the app's life still
    // find it.
    static MultiplayerServicePlatform* instance = new MultiplayerServicePlatform();
    return instance;
}

MultiplayerServicePlatform::MultiplayerServicePlatform() {
    resetCallbacks();
}

void MultiplayerServicePlatform::registerNativeCallbacks() {
    // In each entry the list of kinds and the lambda belong together: the position gives the index
    // into the arguments, and the kind decides which field is read (b for Bool, i for Int, s for
    // String). Change one and the other must follow.
    auto* registry = engine::NativeCallbacks::getInstance();
    const std::string prefix = kExportPrefix;
    // Captures nothing and is copied into each handler, so the handlers do not depend on this
    // function's locals after it returns.
    auto self = [] { return MultiplayerServicePlatform::getInstance(); };
    registry->add(prefix + "onGameServiceConnected", {Kind::Bool},
                  [self](const engine::JavaArgs& a) { self()->onGameServiceConnected(a[0].b); });
    registry->add(prefix + "onRoomCreationFinished", {Kind::Bool},
                  [self](const engine::JavaArgs& a) { self()->onRoomCreationFinished(a[0].b); });
    registry->add(prefix + "onRoomLeaveFinished", {Kind::Bool},
                  [self](const engine::JavaArgs& a) { self()->onRoomLeaveFinished(a[0].b); });
    registry->add(prefix + "onOpponentJoined", {Kind::String, Kind::String},
                  [self](const engine::JavaArgs& a) { self()->onOpponentJoined(a[0].s, a[1].s); });
    registry->add(prefix + "onGameStarted", {Kind::Int},
                  [self](const engine::JavaArgs& a) { self()->onGameStarted(a[0].i); });
    registry->add(prefix + "onOpponentLeft", {},
                  [self](const engine::JavaArgs&) { self()->onOpponentLeft(); });
    registry->add(prefix + "onMyLeft", {}, [self](const engine::JavaArgs&) { self()->onMyLeft(); });
    registry->add(prefix + "onGameMessageReceived", {Kind::String},
                  [self](const engine::JavaArgs& a) { self()->onGameMessageReceived(a[0].s); });
    registry->add(
        prefix + "onBattleLeaderboardSynced", {Kind::String, Kind::Int, Kind::Int},
        [self](const engine::JavaArgs& a) { self()->onBattleLeaderboardSynced(a[0].s, a[1].i, a[2].i); });
}

// ---------------------------------------------------------------------------
// Java static methods

std::string MultiplayerServicePlatform::getPlayerAvatarUrl() {
    return JavaBridge::call<std::string>(javaClassName_, "getPlayerAvatar");
}

std::string MultiplayerServicePlatform::getPlayerName() {
    return JavaBridge::call<std::string>(javaClassName_, "getPlayerName");
}

bool MultiplayerServicePlatform::isNetworkConnected() {
    // Assumed connected when the Java side cannot tell.
    bool found = false;
    // Uses callStatic rather than call<bool> because the found flag is needed: a plain false could
    // not be told apart from a missing method.
    const JavaValue answer = JavaBridge::callStatic(javaClassName_, "isNetworkConnected", "()Z", {}, &found);
    return found ? answer.b : true;
}

bool MultiplayerServicePlatform::isGooglePlayServicesAvailable() {
    return JavaBridge::call<bool>(javaClassName_, "isGooglePlayServicesAvailable");
}

bool MultiplayerServicePlatform::isBattleAvailable() {
    return JavaBridge::call<bool>(javaClassName_, "isBattleAvailable");
}

void MultiplayerServicePlatform::connectGameService() {
    JavaBridge::call<void>(javaClassName_, "connectGameService");
}

void MultiplayerServicePlatform::connectGameServiceForcely() {
    JavaBridge::call<void>(javaClassName_, "connectGameServiceForcely");
}

void MultiplayerServicePlatform::startBattle() {
    JavaBridge::call<void>(javaClassName_, "startBattle");
}

void MultiplayerServicePlatform::exitRoom() {
    JavaBridge::call<void>(javaClassName_, "exitRoom");
}

void MultiplayerServicePlatform::sendMessage(MultiplayerMessage* message) {
    if (!message) return;
    const std::string json = message->toJson();
    // Empty text can only mean failure here, since a successful result holds at least the braces
    // and both member names.
    if (json.empty()) {
        engine::log("MultiplayerServicePlatform: a message of type %d whose value is not UTF-8 is not sent",
                    static_cast<int>(message->getType()));
        return;
    }
    JavaBridge::call<void>(javaClassName_, "sendMessage", json);
}

void MultiplayerServicePlatform::syncBattleLeaderboard(const std::string& text) {
    JavaBridge::call<void>(javaClassName_, "syncBattleLeaderboard", text);
}

// ---------------------------------------------------------------------------
// Callbacks

void MultiplayerServicePlatform::resetCallbacks() {
    // Only the callables are dropped. The opponent's name, avatar and in-room flag, and the Java
    // class name, keep their values.
    serviceConnected_ = nullptr;
    opponentJoined_ = nullptr;
    roomCreationFinished_ = nullptr;
    roomLeaveFinished_ = nullptr;
    gameStart_ = nullptr;
    opponentLeft_ = nullptr;
    myLeft_ = nullptr;
    messageReceived_ = nullptr;
    leaderboardSynced_ = nullptr;
}

void MultiplayerServicePlatform::onGameServiceConnected(bool connected) {
    // The callable stays stored, so it runs again on each later connection report.
    run(serviceConnected_, connected);
}

void MultiplayerServicePlatform::onRoomCreationFinished(bool created) {
    // A caller that creates another room must store its callable again; a second report without
    // one does nothing.
    runOnce(roomCreationFinished_, created);
}

void MultiplayerServicePlatform::onRoomLeaveFinished(bool left) {
    runOnce(roomLeaveFinished_, left);
}

void MultiplayerServicePlatform::onOpponentJoined(const std::string& name, const std::string& avatar) {
    // The state is updated before the callable runs, so the callable can already query the new
    // opponent through the getters.
    setOpponentName(name);
    setOpponentAvatar(avatar);
    setIsOpponentInRoom(true);
    run(opponentJoined_, name, avatar);
}

void MultiplayerServicePlatform::onGameStarted(int game) {
    // Reached from the Java callback and from a start message alike; if both arrive for one game,
    // the callable runs twice.
    run(gameStart_, game);
}

void MultiplayerServicePlatform::onOpponentLeft() {
    // Only the flag changes: the name and avatar of the opponent who left remain readable until
    // they are set again.
    setIsOpponentInRoom(false);
    run(opponentLeft_);
}

void MultiplayerServicePlatform::onMyLeft() {
    // The player's own departure leaves the opponent's in-room flag untouched.
    run(myLeft_);
}

void MultiplayerServicePlatform::onGameMessageReceived(const std::string& json) {
    // Empty text is dropped without a log line, unlike text that fails to parse.
    if (json.empty()) return;
    // Held for the dispatch: a callable may keep it or let it go.
    engine::RefPtr<MultiplayerMessage> message(MultiplayerMessage::create(json));
    if (!message) {
        // The text is the other player's: only its size goes to the log.
        engine::log(
            "MultiplayerServicePlatform: ignored a battle message of %zu bytes that is not a valid message",
            json.size());
        return;
    }
    // Types 0 and 2 are consumed here and never reach the message callable; a message of type 1 or
    // 7, for instance, does.
    switch (message->getType()) {
        case MultiplayerMessage::kTypeStart: {
            // Also covers {"type":0}, because an absent value is read as empty. Such a message
            // starts nothing and is not logged.
            if (message->getValue().empty()) return;
            int32_t game = 0;
            // A value such as "12a" or " 12" ends here, before any callable has run.
            if (!message->getValueAsInt(&game)) {
                engine::log(
                    "MultiplayerServicePlatform: ignored a start message whose value is not a game number");
                return;
            }
            // {"type":0,"value":"12"} arrives here as game 12.
            onGameStarted(game);
            return;
        }
        case MultiplayerMessage::kTypeOpponentLeft:
            // The value is not looked at for this type, so any text in it is ignored.
            onOpponentLeft();
            return;
        default:
            // The callable gets a borrowed pointer: the local reference is released on return, so
            // code that wants the message later must retain it. With no callable stored, the
            // message is dropped.
            run(messageReceived_, message.get());
            return;
    }
}

void MultiplayerServicePlatform::onBattleLeaderboardSynced(const std::string& text, int first, int second) {
    run(leaderboardSynced_, text, first, second);
}
