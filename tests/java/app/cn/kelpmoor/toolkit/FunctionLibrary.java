package cn.kelpmoor.toolkit;

import rhymblast2.harness.Calls;

/** The app's device-function class as the module uses it: each static method records its call. */
public final class FunctionLibrary {
    private static final String C = "FunctionLibrary";

    private FunctionLibrary() {}

    public static void doRate() { Calls.record(C, "doRate"); }

    public static void doShake(int ms) { Calls.record(C, "doShake", ms); }

    public static void doSendEmail() { Calls.record(C, "doSendEmail"); }

    public static void alert(String text) { Calls.record(C, "alert", text); }

    public static void openWebUrl(String url) { Calls.record(C, "openWebUrl", url); }

    public static String getCurVersionName() { return Calls.asString(Calls.record(C, "getCurVersionName")); }

    public static String GetReleaseVersion() { return Calls.asString(Calls.record(C, "GetReleaseVersion")); }

    public static String getCurrentCountry() { return Calls.asString(Calls.record(C, "getCurrentCountry")); }

    public static String getAppPageInfo() { return Calls.asString(Calls.record(C, "getAppPageInfo")); }

    public static boolean copyToPhoto(String path, String name) {
        return Calls.asBoolean(Calls.record(C, "copyToPhoto", path, name));
    }

    public static void doShareImage(String a, String b, String c) {
        Calls.record(C, "doShareImage", a, b, c);
    }

    public static void doOpenStoreUrl(String url) { Calls.record(C, "doOpenStoreUrl", url); }

    public static boolean isNetworkConnected() {
        return Calls.asBoolean(Calls.record(C, "isNetworkConnected"));
    }

    public static boolean getIsADMOBScreenOut() {
        return Calls.asBoolean(Calls.record(C, "getIsADMOBScreenOut"));
    }

    public static void addNoticfy(int seconds) { Calls.record(C, "addNoticfy", seconds); }
}
