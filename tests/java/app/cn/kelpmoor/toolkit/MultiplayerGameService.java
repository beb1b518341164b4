package cn.kelpmoor.toolkit;

import rhymblast2.harness.Calls;

/**
 * The app's online battle service as the module uses it: each static method
 * records its call; the native methods are the module's exported callbacks.
 */
public final class MultiplayerGameService {
    private static final String C = "MultiplayerGameService";

    private MultiplayerGameService() {}

    public static String getPlayerAvatar() { return Calls.asString(Calls.record(C, "getPlayerAvatar")); }

    public static String getPlayerName() { return Calls.asString(Calls.record(C, "getPlayerName")); }

    public static boolean isNetworkConnected() {
        return Calls.asBoolean(Calls.record(C, "isNetworkConnected"));
    }

    public static boolean isGooglePlayServicesAvailable() {
        return Calls.asBoolean(Calls.record(C, "isGooglePlayServicesAvailable"));
    }

    public static boolean isBattleAvailable() {
        return Calls.asBoolean(Calls.record(C, "isBattleAvailable"));
    }

    public static void connectGameService() { Calls.record(C, "connectGameService"); }

    public static void connectGameServiceForcely() { Calls.record(C, "connectGameServiceForcely"); }

    public static void startBattle() { Calls.record(C, "startBattle"); }

    public static void exitRoom() { Calls.record(C, "exitRoom"); }

    public static void sendMessage(String json) { Calls.record(C, "sendMessage", json); }

    public static void syncBattleLeaderboard(String text) { Calls.record(C, "syncBattleLeaderboard", text); }

    public static native void onGameServiceConnected(boolean connected);

    public static native void onRoomCreationFinished(boolean created);

    public static native void onRoomLeaveFinished(boolean left);

    public static native void onOpponentJoined(String name, String avatar);

    public static native void onGameStarted(int game);

    public static native void onOpponentLeft();

    public static native void onMyLeft();

    public static native void onGameMessageReceived(String json);

    public static native void onBattleLeaderboardSynced(String board, int first, int second);
}
