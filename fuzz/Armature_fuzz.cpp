// An armature export (".ExportJson"), and its animation played for a second.
#include <cstddef>
#include <cstdint>

#include "engine/base/RefPtr.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureAnimation.h"
#include "engine/scene/ArmatureDataManager.h"
#include "fuzz/FuzzSupport.h"

// Feeds the input to the manager's file loader by way of a written file, then builds and steps
// each of three fixed armature names it finds there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpEngine();
    engine::ArmatureDataManager* manager = engine::ArmatureDataManager::getInstance();
    const std::string path = rbfuzz::writeInput("armature.ExportJson", data, size);
    if (manager->addArmatureFileInfo(path)) {
        // The names the seed files use.
        for (const char* name : {"lj_Perfect_1", "jiantou", "a"}) {
            // A file can load without defining all three names.
            if (!manager->getArmatureData(name)) continue;
            engine::RefPtr<engine::Armature> armature(engine::Armature::create(name));
            if (!armature) continue;
            armature->getAnimation()->play("Animation1");
            for (int frame = 0; frame < 60; ++frame) armature->update(1.0f / 60.0f);
        }
    }
    // Reached after a failed load too: the manager outlives this call, and leftover data would
    // make a result depend on earlier inputs.
    manager->clear();
    rbfuzz::endInput();
    return 0;
}
