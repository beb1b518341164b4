// The bridge to the app's online battle service (static methods of
// cn/kelpmoor/toolkit/MultiplayerGameService): connecting the player,
// creating and leaving rooms, exchanging battle messages with the opponent
// and syncing the battle leaderboard, and the receiver of the service's nine
// native callbacks.
//
// No screen uses it yet; the singleton is created by the first callback that
// arrives (or the first caller). Each callback runs the callable stored for
// it; the room-creation and room-leave callables run at most once and are
// then cleared. Received battle messages are untrusted (see
// MultiplayerMessage): a message that is refused, or a start message whose
// value is not a decimal int32, changes nothing.
//
// Main thread only: the Java side calls the callbacks on the engine's thread.
#pragma once

#include <functional>
#include <string>

#include "Classes/platform/MultiplayerMessage.h"

class MultiplayerServicePlatform {
public:
    static constexpr const char* kJavaClassName = "cn/kelpmoor/toolkit/MultiplayerGameService";
    // Every exported callback is this prefix plus the Java method's name.
    static constexpr const char* kExportPrefix = "Java_cn_kelpmoor_toolkit_MultiplayerGameService_";

    using BoolCallback = std::function<void(bool)>;
    using OpponentJoinedCallback = std::function<void(const std::string& name, const std::string& avatar)>;
    using GameStartCallback = std::function<void(int game)>;
    using Callback = std::function<void()>;
    using MessageCallback = std::function<void(MultiplayerMessage* message)>;
    using LeaderboardCallback = std::function<void(const std::string& text, int first, int second)>;

    static MultiplayerServicePlatform* getInstance();

    // Registers the nine exported callbacks with NativeCallbacks (replacing
    // earlier registrations, so calling it again is harmless). The handlers
    // reach the singleton only when a callback arrives.
    static void registerNativeCallbacks();

    virtual ~MultiplayerServicePlatform() = default;

    virtual const std::string& getOpponentAvatar() const { return opponentAvatar_; }
    virtual void setOpponentAvatar(const std::string& avatar) { opponentAvatar_ = avatar; }
    virtual const std::string& getOpponentName() const { return opponentName_; }
    virtual void setOpponentName(const std::string& name) { opponentName_ = name; }
    virtual bool getIsOpponentInRoom() const { return isOpponentInRoom_; }
    virtual void setIsOpponentInRoom(bool inRoom) { isOpponentInRoom_ = inRoom; }
    virtual bool getIsAvatarDownloadShow() const { return isAvatarDownloadShow_; }
    virtual void setIsAvatarDownloadShow(bool shown) { isAvatarDownloadShow_ = shown; }

    const std::string& getJavaClassName() const { return javaClassName_; }
    void setJavaClassName(const std::string& name) { javaClassName_ = name; }

    // --- Java static methods -------------------------------------------------
    std::string getPlayerAvatarUrl();      // getPlayerAvatar ()Ljava/lang/String;, "" when missing
    std::string getPlayerName();           // getPlayerName ()Ljava/lang/String;, "" when missing
    bool isNetworkConnected();             // isNetworkConnected ()Z, true when missing
    bool isGooglePlayServicesAvailable();  // isGooglePlayServicesAvailable ()Z, false when missing
    bool isBattleAvailable();              // isBattleAvailable ()Z, false when missing
    void connectGameService();             // connectGameService ()V
    void connectGameServiceForcely();      // connectGameServiceForcely ()V
    void startBattle();                    // startBattle ()V
    void exitRoom();                       // exitRoom ()V
    // sendMessage (Ljava/lang/String;)V with the message's JSON; nothing is
    // sent for a null message or one whose value is not UTF-8.
    void sendMessage(MultiplayerMessage* message);
    void syncBattleLeaderboard(const std::string& text);  // syncBattleLeaderboard (Ljava/lang/String;)V

    // --- stored callables ------------------------------------------------------
    void setServiceConnectedCallback(BoolCallback callback) { serviceConnected_ = std::move(callback); }
    void setOpponentJoinedCallback(OpponentJoinedCallback callback) { opponentJoined_ = std::move(callback); }
    void setRoomCreationFinishedCallback(BoolCallback callback) {
        roomCreationFinished_ = std::move(callback);
    }
    void setRoomLeaveFinishedCallback(BoolCallback callback) { roomLeaveFinished_ = std::move(callback); }
    void setGameStartCallback(GameStartCallback callback) { gameStart_ = std::move(callback); }
    void setOpponentLeftCallback(Callback callback) { opponentLeft_ = std::move(callback); }
    void setMyLeftCallback(Callback callback) { myLeft_ = std::move(callback); }
    void setMessageReceivedCallback(MessageCallback callback) { messageReceived_ = std::move(callback); }
    void setLeaderboardSyncedCallback(LeaderboardCallback callback) {
        leaderboardSynced_ = std::move(callback);
    }
    // Clears all nine.
    void resetCallbacks();

    // --- handlers of the exported callbacks ----------------------------------
    void onGameServiceConnected(bool connected);
    // Run and cleared.
    void onRoomCreationFinished(bool created);
    // Run and cleared.
    void onRoomLeaveFinished(bool left);
    // Stores both, marks the opponent in the room, runs the callable.
    void onOpponentJoined(const std::string& name, const std::string& avatar);
    void onGameStarted(int game);
    // Clears opponent-in-room, runs the callable.
    void onOpponentLeft();
    void onMyLeft();
    // Parses the message and dispatches it: type 0 with a decimal int32
    // value starts that game, type 2 is onOpponentLeft(), any other type
    // goes whole to the message callable.
    void onGameMessageReceived(const std::string& json);
    void onBattleLeaderboardSynced(const std::string& text, int first, int second);

protected:
    MultiplayerServicePlatform();

private:
    std::string opponentName_;
    std::string opponentAvatar_;
    bool isOpponentInRoom_ = false;
    bool isAvatarDownloadShow_ = false;
    std::string javaClassName_ = kJavaClassName;

    BoolCallback serviceConnected_;
    OpponentJoinedCallback opponentJoined_;
    BoolCallback roomCreationFinished_;
    BoolCallback roomLeaveFinished_;
    GameStartCallback gameStart_;
    Callback opponentLeft_;
    Callback myLeft_;
    MessageCallback messageReceived_;
    LeaderboardCallback leaderboardSynced_;
};
