/*
 * Writes a tiny armature file for each case, loads it through the shared manager and reads back
 * the key frame and duration. The numbers go into the JSON as raw text, so the loader's own
 * parsing and limiting are what get checked.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/scene/ArmatureDataManager.h"

namespace {

using engine::ArmatureDataManager;

// Frame numbers and durations are counts read from the file: any number,
// however large or odd, reads as a frame within 0 .. a million.
TEST(ArmatureFrames, OutOfRangeFrameNumbersReadAsTheNearestFrame) {
    // mkdtemp fills in the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/rb_armature_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // Beyond the two limits: 999999.5 loses its fraction instead of rounding up to 1000000, and
    // 2147483648 is one more than a 32-bit int holds.
    const struct {
        const char* frame;
        const char* duration;
        int keyFrame;
        int durationFrames;
    } cases[] = {
        {"12", "30", 12, 30},
        {"1e40", "1e300", 1000000, 1000000},
        {"-1e40", "-5", 0, 0},
        {"2147483648", "4e9", 1000000, 1000000},
        {"999999.5", "1000001", 999999, 1000000},
    };
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        manager->clear();
        const std::string file = dir + "/a" + std::to_string(++n) + ".ExportJson";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the manager reads it.
        std::ofstream(file)
            << R"({"version":1,"armatures":[{"name":"a","bones":[{"name":"body","parent":""}]}],)"
            << R"("animations":[{"armature":"a","movements":[{"name":"Animation1","durationFrames":)"
            << c.duration << R"(,"bones":[{"name":"body","frames":[{"frame":)" << c.frame << "}]}]}]}]}";
        ASSERT_TRUE(manager->addArmatureFileInfo(file));
        const std::shared_ptr<const engine::ArmatureData> data = manager->getArmatureData("a");
        ASSERT_TRUE(data);
        const engine::ArmatureMovementData* movement = data->findMovement("Animation1");
        ASSERT_NE(movement, nullptr);
        EXPECT_EQ(movement->durationFrames, c.durationFrames);
        ASSERT_EQ(movement->bones.size(), 1u);
        EXPECT_EQ(movement->bones[0].frames.at(0).frame, c.keyFrame);
    }
    manager->clear();
    std::filesystem::remove_all(dir);
}

}  // namespace
