// The device's memory, asked of the app's Java side (static methods of
// cn/kelpmoor/toolkit/DeviceLibrary), and the low-memory classification that
// gameplay and the menus use to reduce effects.
#pragma once

#include <string>

class DeviceManager {
public:
    static constexpr const char* kJavaClassName = "cn/kelpmoor/toolkit/DeviceLibrary";
    // Devices with at most this much total memory (MB) are low-memory devices.
    static constexpr int kLowMemoryLimit = 1024;

    static DeviceManager* getInstance();

    const std::string& getJavaClassName() const { return javaClassName_; }
    void setJavaClassName(const std::string& name) { javaClassName_ = name; }

    // getTotalMemory ()J: the low 32 bits of the answer as a signed int; 0 when
    // the method is missing. Marks the memory as queried.
    int getTotalMemory();
    // getMemoryFree ()J, converted the same way.
    int getMemoryFree();
    // Whether the total memory is at most 1024 (a total that cannot be read
    // counts as low). Asked of the Java side once; fixed for the process.
    bool isLowMemoryDevice();
    bool isNetworkConnected() const { return true; }

    // Forgets the memory query so the next isLowMemoryDevice() asks again
    // (tests).
    void reset();

private:
    DeviceManager() = default;

    std::string javaClassName_ = kJavaClassName;
    bool lowMemory_ = false;
    bool memoryQueried_ = false;
};
