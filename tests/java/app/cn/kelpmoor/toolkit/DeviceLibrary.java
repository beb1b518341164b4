package cn.kelpmoor.toolkit;

import rhymblast2.harness.Calls;

/** The app's device-information class as the module uses it: each static method records its call. */
public final class DeviceLibrary {
    private static final String C = "DeviceLibrary";

    private DeviceLibrary() {}

    /** In MB. */
    public static long getTotalMemory() { return Calls.asLong(Calls.record(C, "getTotalMemory")); }

    /** In MB. */
    public static long getMemoryFree() { return Calls.asLong(Calls.record(C, "getMemoryFree")); }
}
