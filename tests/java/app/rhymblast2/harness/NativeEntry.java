package rhymblast2.harness;

/**
 * The test-only native entry (librhymblast2_harness.so): starts the game
 * headless, runs frames and gives the harness the handles it needs inside the
 * module. The app's own classes never see it.
 */
public final class NativeEntry {
    private NativeEntry() {}

    /** Launches the game with the packaged resources and a scratch data directory. */
    public static native boolean start(String resourcesDir, String dataDir);

    public static native void runFrames(int frames);

    public static native long frames();

    /** The running scene's class name ("HomeScene"). */
    public static native String runningScene();

    public static native int gold();

    /** -1 pending, 3 reward earned, 4 no reward. */
    public static native int videoCallbackNum();

    /** Opens the coin offer on the running scene and presses its video button. */
    public static native boolean watchVideoForCoins();

    /** From now on every battle callable records what reaches it. */
    public static native void watchBattle();

    /** The battle events since the last take ("start 12", "message 5 text", ...). */
    public static native String[] takeBattleEvents();

    /** "name|avatar|in" or "...|out". */
    public static native String opponent();

    public static native void sendBattleMessage(int type, String value);

    /** Calls every bridge operation once, in a fixed order. */
    public static native void callEveryBridge();

    public static native String versionName();

    public static native int totalMemory();

    public static native boolean battleNetworkConnected();

    public static native void trackEvent(String name, String key, String value);

    /** The version name, asked from a thread the module starts itself. */
    public static native String versionNameFromNativeThread();

    /** A no-argument call by class, name and signature: "found ANSWER" or "missing ANSWER". */
    public static native String probe(String className, String method, String signature);

    /** The module's log lines since the last take. */
    public static native String[] takeLog();
}
