/*
 * Drives the multiplayer bridge from both ends: events enter through the callback registry under
 * their JNI names, and calls out to Java are read back from the simulated Java side. The fixture
 * puts recorders in the callback slots, so a test sends an event and then compares the drained
 * list of text lines. The platform object is a singleton that outlives each test, so its callbacks
 * and opponent state are reset around every one. Outgoing operations are checked by class, method,
 * signature and arguments, and the query fallbacks by marking the Java methods missing.
 */
#include "Classes/platform/MultiplayerServicePlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlatformTestEnv.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/java/JavaValue.h"
#include "engine/java/NativeCallbacks.h"

namespace {

using engine::JavaValue;
using engine::NativeCallbacks;
using platformtest::PlatformTest;
using Kind = engine::JavaValue::Kind;
using Strings = std::vector<std::string>;

// One Java class in two spellings: slashes for calls out to Java and, below, the JNI export form
// to which a method name is appended. Renaming the class means changing both.
const char kClass[] = "cn/kelpmoor/toolkit/MultiplayerGameService";
const std::string kPrefix = "Java_cn_kelpmoor_toolkit_MultiplayerGameService_";

MultiplayerServicePlatform* battle() {
    return MultiplayerServicePlatform::getInstance();
}

// Each callable records what reached it; the callbacks arrive through the
// registry, as they do from the JNI exports and the host's driver.
class BattleTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        MultiplayerServicePlatform::registerNativeCallbacks();
        // Clears what an earlier test left in the singleton. This has to come before watch(), or
        // it would remove the recorders just installed.
        battle()->resetCallbacks();
        battle()->setOpponentName("");
        battle()->setOpponentAvatar("");
        battle()->setIsOpponentInRoom(false);
        watch();
    }

    void TearDown() override {
        // The recorders capture this fixture, which is destroyed after the test; left in the
        // singleton, they would write to a dead events_.
        battle()->resetCallbacks();
        engine::AutoreleasePool::getInstance()->clear();
        PlatformTest::TearDown();
    }

    void watch() {
        auto* b = battle();
        b->setServiceConnectedCallback(
            [this](bool on) { record(std::string("connected ") + (on ? "1" : "0")); });
        b->setOpponentJoinedCallback([this](const std::string& name, const std::string& avatar) {
            record("joined " + name + " " + avatar);
        });
        b->setRoomCreationFinishedCallback(
            [this](bool ok) { record(std::string("created ") + (ok ? "1" : "0")); });
        b->setRoomLeaveFinishedCallback(
            [this](bool ok) { record(std::string("left room ") + (ok ? "1" : "0")); });
        b->setGameStartCallback([this](int game) { record("start " + std::to_string(game)); });
        b->setOpponentLeftCallback([this] { record("opponent left"); });
        b->setMyLeftCallback([this] { record("I left"); });
        // The message is turned into text at once, so no pointer to it is kept after the callback
        // returns.
        b->setMessageReceivedCallback([this](MultiplayerMessage* m) {
            record("message " + std::to_string(m->getType()) + " " + m->getValue());
        });
        b->setLeaderboardSyncedCallback([this](const std::string& text, int a, int c) {
            record("board " + text + " " + std::to_string(a) + " " + std::to_string(c));
        });
    }

    void record(const std::string& event) { events_.push_back(event); }

    // Swaps the list out, so each call returns only the events since the previous one and leaves
    // events_ empty.
    Strings take() {
        Strings out;
        out.swap(events_);
        return out;
    }

    // The result tells whether the registry accepted the call, not whether a callback ran: a start
    // message with an empty value returns true and records nothing, while arguments of the wrong
    // kinds return false.
    static bool send(const std::string& method, const engine::JavaArgs& args) {
        return NativeCallbacks::getInstance()->invoke(kPrefix + method, args);
    }

    static bool receive(const std::string& json) {
        return send("onGameMessageReceived", {JavaValue::ofString(json)});
    }

    Strings events_;
};

TEST_F(BattleTest, EveryCallbackIsRegisteredWithItsJavaArguments) {
    const std::vector<std::pair<std::string, std::vector<Kind>>> expected = {
        {"onGameServiceConnected", {Kind::Bool}},
        {"onRoomCreationFinished", {Kind::Bool}},
        {"onRoomLeaveFinished", {Kind::Bool}},
        {"onOpponentJoined", {Kind::String, Kind::String}},
        {"onGameStarted", {Kind::Int}},
        {"onOpponentLeft", {}},
        {"onMyLeft", {}},
        {"onGameMessageReceived", {Kind::String}},
        {"onBattleLeaderboardSynced", {Kind::String, Kind::Int, Kind::Int}},
    };
    // Equal counts, together with every table row being found below, rule out a registered method
    // that the table does not name. The prefix test leaves out callbacks of other classes.
    size_t registered = 0;
    for (const std::string& name : NativeCallbacks::getInstance()->names()) {
        if (name.rfind(kPrefix, 0) == 0) ++registered;
    }
    EXPECT_EQ(registered, expected.size());
    for (const auto& [method, kinds] : expected) {
        std::vector<Kind> actual;
        ASSERT_TRUE(NativeCallbacks::getInstance()->argumentKinds(kPrefix + method, &actual)) << method;
        EXPECT_EQ(actual, kinds) << method;
    }
}

TEST_F(BattleTest, ReceivedMessagesAreDispatchedByType) {
    struct Row {
        const char* what;
        std::string json;
        Strings events;
    };
    // Type 0 starts a game, type 2 means the opponent left, and the other types go to the message
    // callback. The start value must be a JSON string that is wholly an int: "12abc" is refused
    // rather than read as 12, and 4294967308 is 2^32 + 12, which would become 12 if cut to 32
    // bits. The type in the last row is 2^32, which would be cut to 0 and wrongly start game 12.
    const std::vector<Row> rows = {
        {"start", R"({"type":0,"value":"12"})", {"start 12"}},
        {"start with a negative game", R"({"type":0,"value":"-3"})", {"start -3"}},
        {"start with an empty value", R"({"type":0,"value":""})", {}},
        {"start without a value", R"({"type":0})", {}},
        {"start with junk", R"({"type":0,"value":"12abc"})", {}},
        {"start that would wrap to 12", R"({"type":0,"value":"4294967308"})", {}},
        {"start with the game as a number", R"({"type":0,"value":12})", {}},
        {"opponent left", R"({"type":2,"value":""})", {"opponent left"}},
        {"other type", R"({"type":1,"value":"a"})", {"message 1 a"}},
        {"other type, negative", R"({"type":-1,"value":"x"})", {"message -1 x"}},
        {"not an object", R"([0,"12"])", {}},
        {"not JSON", "start 12", {}},
        {"empty", "", {}},
        {"type beyond int32", R"({"type":4294967296,"value":"12"})", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // True even for malformed text, because the argument is a string as registered; the
        // refusal shows only in the empty event list.
        EXPECT_TRUE(receive(row.json));
        EXPECT_EQ(take(), row.events);
    }
}

TEST_F(BattleTest, TheOpponentJoinsAndLeaves) {
    // The two escaped bytes are one UTF-8 letter, which must arrive byte for byte in both the
    // callback and the stored name.
    EXPECT_TRUE(send("onOpponentJoined",
                     {JavaValue::ofString("Zo\xc3\xab"), JavaValue::ofString("https://a/b.png")}));
    EXPECT_EQ(take(), Strings{"joined Zo\xc3\xab https://a/b.png"});
    EXPECT_EQ(battle()->getOpponentName(), "Zo\xc3\xab");
    EXPECT_EQ(battle()->getOpponentAvatar(), "https://a/b.png");
    EXPECT_TRUE(battle()->getIsOpponentInRoom());

    // A leave message is the same as the callback.
    EXPECT_TRUE(receive(R"({"type":2,"value":""})"));
    EXPECT_FALSE(battle()->getIsOpponentInRoom());
    // Raised again by hand, since the first leave has already cleared it and the next check would
    // otherwise prove nothing.
    battle()->setIsOpponentInRoom(true);
    EXPECT_TRUE(send("onOpponentLeft", {}));
    EXPECT_FALSE(battle()->getIsOpponentInRoom());
    EXPECT_EQ(take(), (Strings{"opponent left", "opponent left"}));
}

TEST_F(BattleTest, RoomAnswersRunOnceOtherCallbacksEveryTime) {
    const JavaValue yes = JavaValue::ofBool(true);
    const JavaValue no = JavaValue::ofBool(false);
    // The room creation and room leave callbacks are used up by their first answer, while the
    // others stay installed. The first round therefore gives six lines and the second only four.
    for (int i = 0; i < 2; ++i) {
        send("onGameServiceConnected", {i == 0 ? yes : no});
        send("onRoomCreationFinished", {yes});
        send("onRoomLeaveFinished", {no});
        send("onGameStarted", {JavaValue::ofInt(7)});
        send("onMyLeft", {});
        send("onBattleLeaderboardSynced",
             {JavaValue::ofString("week"), JavaValue::ofInt(3), JavaValue::ofInt(40)});
    }
    EXPECT_EQ(take(), (Strings{"connected 1", "created 1", "left room 0", "start 7", "I left",
                               "board week 3 40", "connected 0", "start 7", "I left", "board week 3 40"}));

    // Arguments of the wrong kinds run nothing.
    EXPECT_FALSE(send("onGameStarted", {JavaValue::ofString("7")}));
    // Too few arguments count as a mismatch too: one string where two are registered.
    EXPECT_FALSE(send("onOpponentJoined", {JavaValue::ofString("only a name")}));
    battle()->resetCallbacks();
    send("onGameServiceConnected", {yes});
    receive(R"({"type":0,"value":"12"})");
    // Covers the two refused calls as well as the two sent after the reset, since nothing was
    // drained in between.
    EXPECT_TRUE(take().empty());
}

TEST_F(BattleTest, ACallbackMayReplaceItselfWhileItRuns) {
    // Assigning to the slot would destroy the closure that is still running unless the dispatcher
    // keeps it alive for the call, for instance by calling a copy. The replacement takes effect
    // from the next message, so game 1 goes to the first callback and game 2 to the second.
    battle()->setGameStartCallback([this](int game) {
        record("first " + std::to_string(game));
        battle()->setGameStartCallback([this](int g) { record("second " + std::to_string(g)); });
    });
    receive(R"({"type":0,"value":"1"})");
    receive(R"({"type":0,"value":"2"})");
    EXPECT_EQ(take(), (Strings{"first 1", "second 2"}));
}

TEST_F(BattleTest, EachOperationCallsItsJavaMethod) {
    struct Row {
        std::function<void()> call;
        const char* method;
        const char* signature;
        Strings args;
    };
    MultiplayerServicePlatform* b = battle();
    engine::RefPtr<MultiplayerMessage> message(MultiplayerMessage::create(1, "a"));
    // Signatures are JNI descriptors: Z is a boolean result and V is none. Arguments use the text
    // form of describe(), where "s:" marks a string, so the sendMessage row also fixes the exact
    // JSON, with type before value and no spaces.
    const std::vector<Row> rows = {
        {[b] { b->getPlayerAvatarUrl(); }, "getPlayerAvatar", "()Ljava/lang/String;", {}},
        {[b] { b->getPlayerName(); }, "getPlayerName", "()Ljava/lang/String;", {}},
        {[b] { b->isNetworkConnected(); }, "isNetworkConnected", "()Z", {}},
        {[b] { b->isGooglePlayServicesAvailable(); }, "isGooglePlayServicesAvailable", "()Z", {}},
        {[b] { b->isBattleAvailable(); }, "isBattleAvailable", "()Z", {}},
        {[b] { b->connectGameService(); }, "connectGameService", "()V", {}},
        {[b] { b->connectGameServiceForcely(); }, "connectGameServiceForcely", "()V", {}},
        {[b] { b->startBattle(); }, "startBattle", "()V", {}},
        {[b] { b->exitRoom(); }, "exitRoom", "()V", {}},
        {[b, message] { b->sendMessage(message.get()); },
         "sendMessage",
         "(Ljava/lang/String;)V",
         {R"(s:{"type":1,"value":"a"})"}},
        {[b] { b->syncBattleLeaderboard("week"); },
         "syncBattleLeaderboard",
         "(Ljava/lang/String;)V",
         {"s:week"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        row.call();
        // Reading the record also empties it, so each row sees only its own call, and an extra
        // call by any operation fails here.
        expectOnlyCall(kClass, row.method, row.signature, row.args);
    }
}

TEST_F(BattleTest, AnswersComeFromJavaWithTheirDefaultsWhenMissing) {
    java_->setAnswer(kClass, "getPlayerName", JavaValue::ofString("Ana"));
    java_->setAnswer(kClass, "isBattleAvailable", JavaValue::ofBool(true));
    // Answers false because the fallback for this query is true; an answer of true would not show
    // that Java was asked.
    java_->setAnswer(kClass, "isNetworkConnected", JavaValue::ofBool(false));
    EXPECT_EQ(battle()->getPlayerName(), "Ana");
    EXPECT_TRUE(battle()->isBattleAvailable());
    EXPECT_FALSE(battle()->isNetworkConnected());

    for (const char* method : {"getPlayerAvatar", "getPlayerName", "isNetworkConnected",
                               "isGooglePlayServicesAvailable", "isBattleAvailable"}) {
        // Missing overrides the answers set above: the name goes from "Ana" back to an empty
        // string.
        java_->setMissing(kClass, method);
    }
    EXPECT_EQ(battle()->getPlayerAvatarUrl(), "");
    EXPECT_EQ(battle()->getPlayerName(), "");
    EXPECT_TRUE(battle()->isNetworkConnected());  // assumed connected when Java cannot tell
    EXPECT_FALSE(battle()->isGooglePlayServicesAvailable());
    EXPECT_FALSE(battle()->isBattleAvailable());
}

TEST_F(BattleTest, NothingIsSentForANullMessageOrOneThatIsNotUtf8) {
    java_->takeCalls();
    battle()->sendMessage(nullptr);
    // The byte 0xff cannot occur in UTF-8, so this value has no valid JSON text, and the message
    // is dropped before any Java call.
    engine::RefPtr<MultiplayerMessage> bad(MultiplayerMessage::create(1, "\xff"));
    battle()->sendMessage(bad.get());
    EXPECT_TRUE(java_->takeCalls().empty());
}

}  // namespace
