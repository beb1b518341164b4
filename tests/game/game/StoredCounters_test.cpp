#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "PlayTestEnv.h"

namespace {

using playtest::kSong;
using playtest::PlayTest;

// A stored count may be anything; counting on from the largest one must
// neither wrap nor overflow.
TEST_F(PlayTest, TheStoredPlayCountersStopAtTheLargestValue) {
    writeChart(kSong, {{9000}});
    for (const int before : {INT_MAX - 1, INT_MAX}) {
        SCOPED_TRACE(before);
        data()->setUserStartGameNum(before);
        // open() starts the opening count afresh; this opens the layer on it.
        data()->setCurSong(kSong);
        data()->setCurGameNum(before);
        layer_ = HomeLayer::create();
        scene_->addChild(layer_, 100);
        step();
        // Opening counts the play-layer opening.
        EXPECT_EQ(data()->getCurGameNum(), INT_MAX);
        EXPECT_EQ(store()->getIntegerForKey("mCurGameNum", 0), INT_MAX);
        analytics();
        tap();  // the start counts the game
        EXPECT_EQ(data()->getUserStartGameNum(), INT_MAX);
        EXPECT_EQ(store()->getIntegerForKey("mUserStartGameNum", 0), INT_MAX);
        const std::vector<std::string> events = analytics();
        EXPECT_EQ(events.back(), "setUserProperty|play_total|2147483647");
        layer_->removeFromParent();
    }
}

}  // namespace
