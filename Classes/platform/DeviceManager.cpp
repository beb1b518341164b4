/*
 * Fetches total and free memory from the Java side through JavaBridge and narrows each 64-bit
 * answer to an int with one shared helper.
 */
#include "Classes/platform/DeviceManager.h"

#include <cstdint>

#include "engine/java/JavaBridge.h"

namespace {

int lowWord(long long value) {
    // Keeps the low 32 bits and reads them as signed, so 4294967297 becomes 1 and 2147483648
    // becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(value & 0xffffffffLL));
}

}  // namespace

DeviceManager* DeviceManager::getInstance() {
    static DeviceManager* instance = new DeviceManager();
    return instance;
}

int DeviceManager::getTotalMemory() {
    memoryQueried_ = true;
    return lowWord(engine::JavaBridge::call<long long>(javaClassName_, "getTotalMemory"));
}

int DeviceManager::getMemoryFree() {
    return lowWord(engine::JavaBridge::call<long long>(javaClassName_, "getMemoryFree"));
}

bool DeviceManager::isLowMemoryDevice() {
    if (memoryQueried_) return lowMemory_;
    lowMemory_ = getTotalMemory() <= kLowMemoryLimit;
    return lowMemory_;
}

void DeviceManager::reset() {
    lowMemory_ = false;
    memoryQueried_ = false;
}
