package cn.kelpmoor.toolkit;

import rhymblast2.harness.Calls;

/** The app's analytics class as the module uses it: each static method records its call. */
public final class FirebaseAnalyticsLibrary {
    private static final String C = "FirebaseAnalyticsLibrary";

    private FirebaseAnalyticsLibrary() {}

    public static void trackEvent(String name) { Calls.record(C, "trackEvent", name); }

    public static void trackEvent2(String name, String key, String value) {
        Calls.record(C, "trackEvent2", name, key, value);
    }

    public static void trackEvent3(String name, String keys, String values) {
        Calls.record(C, "trackEvent3", name, keys, values);
    }

    public static void setUserProperty(String name, String value) {
        Calls.record(C, "setUserProperty", name, value);
    }

    public static void trackLevelUp(int level) { Calls.record(C, "trackLevelUp", level); }
}
