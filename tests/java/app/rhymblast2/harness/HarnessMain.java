package rhymblast2.harness;

import cn.kelpmoor.toolkit.AdmobLibrary;
import cn.kelpmoor.toolkit.MultiplayerGameService;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Objects;

/**
 * Plays the app's Java side around the real module: loads librhymblast2.so as
 * the app does, starts the game through the test-only entry, and checks both
 * directions of the bridge. Prints one line per failed check and closes with
 * "N passed, M failed"; exits non-zero when a check failed.
 *
 * <p>Usage (through the Launcher): HarnessMain RESOURCES_DIR DATA_DIR
 */
public final class HarnessMain {
    private static int passed;
    private static int failed;

    private HarnessMain() {}

    private static void check(String what, boolean ok, Object detail) {
        if (ok) {
            ++passed;
        } else {
            ++failed;
            System.out.println("FAILED: " + what + ": " + detail);
        }
    }

    private static void checkEqual(String what, Object expected, Object actual) {
        check(what, Objects.equals(expected, actual), "expected <" + expected + "> but was <" + actual + ">");
    }

    private static List<String> calls() {
        List<String> out = new ArrayList<>();
        for (Calls.Call c : Calls.take()) out.add(c.toString());
        return out;
    }

    private static void checkContains(String what, List<String> all, String expected) {
        check(what, all.contains(expected), expected + " not among " + all);
    }

    private static List<String> battle() { return Arrays.asList(NativeEntry.takeBattleEvents()); }

    private static List<String> log() { return Arrays.asList(NativeEntry.takeLog()); }

    public static void main(String[] args) {
        // The app loads the module from its own code: JNI_OnLoad sees the app's classes.
        System.loadLibrary("rhymblast2");
        System.loadLibrary("rhymblast2_harness");

        Calls.answer("DeviceLibrary.getTotalMemory", 4096L);
        Calls.answer("FunctionLibrary.getAppPageInfo", "cn.kelpmoor.rhymblast2");
        if (!NativeEntry.start(args[0], args[1])) {
            System.out.println("FAILED: the game did not launch: " + log());
            System.out.println("0 passed, 1 failed");
            System.exit(1);
        }
        NativeEntry.runFrames(150);

        launchCallsArrive();
        rewardedVideoPaysTheReward();
        battleCallbacksReachTheModule();
        battleMessagesAreSentAsCompactJson();
        everyBridgeCallArrivesWithItsSignature();
        textCrossesIntact();
        throwingJavaLeavesTheGameRunning();
        missingClassesAndMethodsAnswerTheDefault();
        nativeThreadsAreAttachedAndFindTheAppsClasses();

        if (failed > 0) {
            System.out.println("module log:");
            for (String line : log()) System.out.println("  " + line);
        }
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    private static void launchCallsArrive() {
        checkEqual("the home scene runs after the loading scene", "HomeScene", NativeEntry.runningScene());
        List<String> all = calls();
        checkContains("the memory is queried", all, "DeviceLibrary.getTotalMemory()");
        checkContains(
            "the first start is reported", all, "FirebaseAnalyticsLibrary.trackEvent(\"first_loading\")");
        // 12:00:00 local time: the evening reminder, 7 h 1 min ahead.
        checkContains("the daily reminder is scheduled", all, "FunctionLibrary.addNoticfy(25260)");
        checkContains("the page information is asked", all, "FunctionLibrary.getAppPageInfo()");
        check("the lifetime property is set",
            all.stream().anyMatch(
                c -> c.startsWith("FirebaseAnalyticsLibrary.setUserProperty(\"lifetime\", ")),
            all);
    }

    private static void rewardedVideoPaysTheReward() {
        Calls.answer("AdmobLibrary.isRewardedAdLoaded", true);
        calls();
        int before = NativeEntry.gold();
        check("the coin offer opens", NativeEntry.watchVideoForCoins(), "");
        List<String> all = calls();
        checkContains("the advert request is reported with its keys", all,
            "FirebaseAnalyticsLibrary.trackEvent3(\"ad_reward_shouldshow\", \"type;placement\", \"gaindiamond;homepage\")");
        checkContains("the advert is asked for", all, "AdmobLibrary.isRewardedAdLoaded()");
        checkContains("the advert is shown by name", all, "AdmobLibrary.showRewardedAd(\"SHOW_DIAMOND\")");
        checkEqual("the result is pending while the advert plays", -1, NativeEntry.videoCallbackNum());

        AdmobLibrary.onRewardedAdViewed();
        checkEqual("a viewed advert earns the reward", 3, NativeEntry.videoCallbackNum());
        NativeEntry.runFrames(240);
        checkEqual("the coins land and pay 120 gold", before + 120, NativeEntry.gold());
        AdmobLibrary.onRewardedAdViewed(); // a late second report finds nothing to pay
        NativeEntry.runFrames(240);
        checkEqual("one video pays once", before + 120, NativeEntry.gold());
        Calls.answer("AdmobLibrary.isRewardedAdLoaded", false);
    }

    private static void battleCallbacksReachTheModule() {
        NativeEntry.watchBattle();
        MultiplayerGameService.onGameMessageReceived("{\"type\":0,\"value\":\"12\"}");
        checkEqual("a start message starts its game", List.of("start 12"), battle());
        MultiplayerGameService.onGameMessageReceived("[0,\"12\"]");
        MultiplayerGameService.onGameMessageReceived("\"{\\\"type\\\":0,\\\"value\\\":\\\"12\\\"}\"");
        checkEqual("a message that is not an object is ignored", List.of(), battle());
        MultiplayerGameService.onGameMessageReceived("{\"type\":0,\"value\":\"\"}");
        MultiplayerGameService.onGameMessageReceived(null);
        checkEqual("an empty value or a missing text starts nothing", List.of(), battle());
        MultiplayerGameService.onGameMessageReceived("{\"type\":0,\"value\":\"4294967308\"}");
        MultiplayerGameService.onGameMessageReceived("{\"type\":4294967296,\"value\":\"12\"}");
        checkEqual("numbers beyond int32 are refused, not wrapped", List.of(), battle());
        check(
            "the game keeps running after bad messages", NativeEntry.runningScene().equals("HomeScene"), "");

        MultiplayerGameService.onOpponentJoined("Zoë", "https://example.org/a.png");
        MultiplayerGameService.onGameMessageReceived("{\"type\":7,\"value\":\"gg 😀\"}");
        checkEqual("the opponent is stored", "Zoë|https://example.org/a.png|in", NativeEntry.opponent());
        MultiplayerGameService.onGameMessageReceived("{\"type\":2,\"value\":\"\"}");
        checkEqual("the opponent is gone after a leave message", "Zoë|https://example.org/a.png|out",
            NativeEntry.opponent());
        MultiplayerGameService.onOpponentJoined(null, "https://example.org/b.png");
        MultiplayerGameService.onGameServiceConnected(true);
        MultiplayerGameService.onRoomCreationFinished(true);
        MultiplayerGameService.onRoomCreationFinished(false);
        MultiplayerGameService.onRoomLeaveFinished(true);
        MultiplayerGameService.onGameStarted(9);
        MultiplayerGameService.onOpponentLeft();
        MultiplayerGameService.onMyLeft();
        MultiplayerGameService.onBattleLeaderboardSynced("week", 3, 40);
        checkEqual("each callback reaches its handler",
            List.of("joined Zoë https://example.org/a.png", "message 7 gg 😀", "opponent left",
                "connected true", "room created true", "room left true", "start 9", "opponent left", "I left",
                "leaderboard week 3 40"),
            battle());
    }

    private static void battleMessagesAreSentAsCompactJson() {
        calls();
        NativeEntry.sendBattleMessage(1, "a");
        NativeEntry.sendBattleMessage(5, "say \"hi\" 😀");
        checkEqual("messages go out as compact JSON",
            List.of("MultiplayerGameService.sendMessage(\"{\"type\":1,\"value\":\"a\"}\")",
                "MultiplayerGameService.sendMessage(\"{\"type\":5,\"value\":\"say \\\"hi\\\" 😀\"}\")"),
            calls());
    }

    private static void everyBridgeCallArrivesWithItsSignature() {
        calls();
        NativeEntry.callEveryBridge();
        List<String> expected = List.of("AdmobLibrary.initializeMobileAds()",
            "AdmobLibrary.requestBannerAds()", "AdmobLibrary.setBannerIsTop(true)",
            "AdmobLibrary.getBannerIsTop()", "AdmobLibrary.setBannerVisible(false)",
            "AdmobLibrary.getBannerHeight()", "AdmobLibrary.setHorizontalAlignment(3)",
            "AdmobLibrary.requestFullAds()", "AdmobLibrary.isFullAdLoaded()", "AdmobLibrary.doShowFullAd()",
            "AdmobLibrary.requestRewardedAds()", "AdmobLibrary.isRewardedAdLoaded()",
            "AdmobLibrary.showRewardedAd(\"HOME_GUN_VIDEO\")", "AdmobLibrary.requestAppOpenAds()",
            "AdmobLibrary.showAppOpenAdIfAvailable()", "AdmobLibrary.checkAppOpenAdsAvailable()",
            "AdmobLibrary.setIsRemoveAdsNoShowAppOpenAds(true)", "AdmobLibrary.setIsFirstOpenGame(false)",
            "FirebaseAnalyticsLibrary.trackEvent(\"enter_readypage_gun\")",
            "FirebaseAnalyticsLibrary.trackEvent2(\"enter_ingame\", \"SONG_NAME\", \"Blue Sky\")",
            "FirebaseAnalyticsLibrary.trackEvent3(\"unlock_gun\", \"gun_name;way;placement\", \"AK;ad;shoppage\")",
            "FirebaseAnalyticsLibrary.setUserProperty(\"diamond_total\", \"250\")",
            "FirebaseAnalyticsLibrary.trackLevelUp(7)", "FunctionLibrary.doRate()",
            "FunctionLibrary.doShake(20)", "FunctionLibrary.doSendEmail()",
            "FunctionLibrary.alert(\"ads_notloaded\")",
            "FunctionLibrary.openWebUrl(\"https://example.org/privacy.html\")",
            "FunctionLibrary.getCurVersionName()", "FunctionLibrary.GetReleaseVersion()",
            "FunctionLibrary.getCurrentCountry()", "FunctionLibrary.getAppPageInfo()",
            "FunctionLibrary.copyToPhoto(\"/sdcard/shot.png\", \"shot\")",
            "FunctionLibrary.doShareImage(\"a\", \"b\", \"c\")",
            "FunctionLibrary.doOpenStoreUrl(\"market://details\")", "FunctionLibrary.isNetworkConnected()",
            "FunctionLibrary.getIsADMOBScreenOut()", "FunctionLibrary.addNoticfy(90)",
            "DeviceLibrary.getTotalMemory()", "DeviceLibrary.getMemoryFree()",
            "MultiplayerGameService.getPlayerAvatar()", "MultiplayerGameService.getPlayerName()",
            "MultiplayerGameService.isNetworkConnected()",
            "MultiplayerGameService.isGooglePlayServicesAvailable()",
            "MultiplayerGameService.isBattleAvailable()", "MultiplayerGameService.connectGameService()",
            "MultiplayerGameService.connectGameServiceForcely()", "MultiplayerGameService.startBattle()",
            "MultiplayerGameService.exitRoom()",
            "MultiplayerGameService.sendMessage(\"{\"type\":1,\"value\":\"a\"}\")",
            "MultiplayerGameService.syncBattleLeaderboard(\"board\")");
        List<String> actual = calls();
        checkEqual("every bridge call arrives, in order, with its arguments", expected, actual);
    }

    private static void textCrossesIntact() {
        String text = "Café ✓ 😀 \u0000 end";
        calls();
        NativeEntry.trackEvent("enter_ingame", "SONG_NAME", text);
        checkEqual("text reaches Java unchanged",
            List.of(
                "FirebaseAnalyticsLibrary.trackEvent2(\"enter_ingame\", \"SONG_NAME\", \"" + text + "\")"),
            calls());
        Calls.answer("FunctionLibrary.getCurVersionName", "2.3.1-β 😀");
        checkEqual("a Java answer reaches the module unchanged", "2.3.1-β 😀", NativeEntry.versionName());
        Calls.answer("FunctionLibrary.getCurVersionName", "lone \uD83D surrogate");
        checkEqual("a lone surrogate becomes U+FFFD", "lone \uFFFD surrogate", NativeEntry.versionName());
        Calls.answer("FunctionLibrary.getCurVersionName", null);
        checkEqual("a null answer reads as empty", "", NativeEntry.versionName());
    }

    private static void throwingJavaLeavesTheGameRunning() {
        log();
        Calls.fail("FunctionLibrary.getCurVersionName", new IllegalStateException("no package info"));
        Calls.fail("DeviceLibrary.getTotalMemory", new UnsupportedOperationException("no memory info"));
        Calls.fail("MultiplayerGameService.isNetworkConnected", new IllegalStateException("offline"));
        checkEqual("a throwing String method answers \"\"", "", NativeEntry.versionName());
        checkEqual("a throwing long method answers 0", 0, NativeEntry.totalMemory());
        check("a throwing boolean method answers false", !NativeEntry.battleNetworkConnected(), "");
        List<String> lines = log();
        check("the exception is described in the log",
            lines.stream().anyMatch(l
                -> l.contains(
                    "getCurVersionName()Ljava/lang/String; threw java.lang.IllegalStateException: no package info")),
            lines);
        long frames = NativeEntry.frames();
        NativeEntry.runFrames(30);
        checkEqual("frames keep running", frames + 30, NativeEntry.frames());
        checkEqual("the scene is still there", "HomeScene", NativeEntry.runningScene());
        Calls.fail("FunctionLibrary.getCurVersionName", null);
        Calls.fail("DeviceLibrary.getTotalMemory", null);
        Calls.fail("MultiplayerGameService.isNetworkConnected", null);
        Calls.answer("FunctionLibrary.getCurVersionName", "2.3.1");
        checkEqual("the next call works", "2.3.1", NativeEntry.versionName());
        checkEqual("the next long call works", 4096, NativeEntry.totalMemory());
    }

    private static void missingClassesAndMethodsAnswerTheDefault() {
        log();
        checkEqual("a missing method", "missing 0",
            NativeEntry.probe("cn/kelpmoor/toolkit/FunctionLibrary", "getScreenDpi", "()I"));
        checkEqual("a method with another signature", "missing false",
            NativeEntry.probe("cn/kelpmoor/toolkit/FunctionLibrary", "getCurVersionName", "()Z"));
        checkEqual("a missing class", "missing ",
            NativeEntry.probe(
                "cn/kelpmoor/toolkit/StoreLibrary", "getCurVersionName", "()Ljava/lang/String;"));
        checkEqual("a present one", "found 2.3.1",
            NativeEntry.probe(
                "cn/kelpmoor/toolkit/FunctionLibrary", "getCurVersionName", "()Ljava/lang/String;"));
        checkEqual("missing ones are not logged", List.of(), log());
    }

    private static void nativeThreadsAreAttachedAndFindTheAppsClasses() {
        calls();
        Calls.answer("FunctionLibrary.getCurVersionName", "from a native thread");
        checkEqual("a native thread's call arrives", "from a native thread",
            NativeEntry.versionNameFromNativeThread());
        List<Calls.Call> made = Calls.take();
        check("it ran on the attached thread",
            made.size() == 1 && made.get(0).thread.equals("rhymblast2 native"), made);
        boolean stillAttached = Thread.getAllStackTraces().keySet().stream().anyMatch(
            t -> t.getName().equals("rhymblast2 native"));
        check("the thread is detached when it ends", !stillAttached, "");
    }
}
