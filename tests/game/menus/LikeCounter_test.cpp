#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Classes/menus/SongLayer.h"
#include "SongListTestEnv.h"

namespace {

using songtest::SongListTest;

// The like counter orders the liked tab; a stored count at the largest value
// stays there instead of wrapping to the most negative.
TEST_F(SongListTest, TheLikeCounterStopsAtTheLargestValue) {
    writeCatalog({{1}, {2}});
    data()->setLikeSongsNum(INT_MAX - 1);
    SongLayer* layer = openList();
    for (const int id : {1, 2}) {
        SCOPED_TRACE(id);
        engine::RefPtr<engine::Node> button(engine::Node::create());
        button->setTag(id);
        layer->onLike(button.get());
        EXPECT_EQ(data()->getLikeSongsNum(), INT_MAX);
        EXPECT_EQ(store()->getIntegerForKey("mLikeSongsNum", 0), INT_MAX);
        EXPECT_EQ(store()->getIntegerForKey("mSongIsLike" + std::to_string(id) + "_Num", 0), INT_MAX);
    }
}

}  // namespace
