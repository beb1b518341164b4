// What the play layer shows of the judgement: progress and stars, hearts,
// the cracked-glass picture and the score label.
#include <gtest/gtest.h>

#include "Classes/gui/ozkUIProgressBar.h"
#include "PlayTestEnv.h"

namespace playtest {
namespace {

class DisplaysTest : public PlayTest {
protected:
    float barPercent() const {
        auto* bar = dynamic_cast<ozkUIProgressBar*>(child("scoredProgressBar"));
        return bar ? bar->getPercentage() : -1.0f;
    }
    // Silent rows (processed as cues), 100 ms apart from 1 s.
    static std::vector<Row> silentRows(int count) {
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i) {
            Row row{1000 + 100 * i};
            row.sound = "";
            rows.push_back(row);
        }
        return rows;
    }
};

// One star per third of the chart's rows, at most one per processed row.
TEST_F(DisplaysTest, StarsArriveAtThirdsOfTheChart) {
    struct Case {
        int rows;
        std::vector<int> stars;  // after each processed row
    };
    const Case cases[] = {{9, {0, 0, 1, 1, 1, 2, 2, 2, 3}}, {1, {1}}, {4, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        play(silentRows(c.rows));
        EXPECT_EQ(barPercent(), 0.0f);
        std::vector<int> stars;
        std::vector<float> percents;
        for (int frame = 0; frame < 240 && layer_->getProcessedCount() < c.rows; ++frame) {
            const int before = layer_->getProcessedCount();
            step();
            if (layer_->getProcessedCount() != before) {
                ASSERT_EQ(layer_->getProcessedCount(), before + 1);
                stars.push_back(layer_->getStars());
                percents.push_back(barPercent());
            }
        }
        EXPECT_EQ(stars, c.stars);
        for (size_t p = 0; p < percents.size(); ++p) {
            EXPECT_NEAR(percents[p], 100.0f * (p + 1) / c.rows, 1e-3) << "row " << p + 1;
        }
        for (int s = 1; s <= 3; ++s) {
            EXPECT_EQ(child("mStarSp" + std::to_string(s))->isVisible(), s <= layer_->getStars()) << s;
        }
        EXPECT_EQ(layer_->getResults()[2], layer_->getStars());
        layer_->removeFromParent();
    }
}

// Hearts from the song's HP, limited to 1..5, laid out right to left.
TEST_F(DisplaysTest, HeartsFollowTheSongHp) {
    const std::pair<int, int> cases[] = {{7, 5}, {0, 1}, {-3, 1}, {3, 3}, {5, 5}};
    for (const auto& [hp, hearts] : cases) {
        SCOPED_TRACE(hp);
        HomeLayer* layer = HomeLayer::create();
        layer->addLife(hp);
        EXPECT_EQ(layer->getLives(), hearts);
        EXPECT_EQ(layer->getChildrenCount(), static_cast<size_t>(hearts));
        float lastX = 1e9f;
        for (int i = 0; i < hearts; ++i) {
            engine::Node* heart = layer->getChildByName("Life" + std::to_string(i));
            ASSERT_NE(heart, nullptr);
            EXPECT_EQ(heart->getTag(), 300 + i);
            EXPECT_EQ(heart->inspectImage(), "rhymblast2/yxy_ic_1_2.png");
            EXPECT_LT(heart->getPositionX(), lastX);
            lastX = heart->getPositionX();
        }
    }
}

// Each lost heart empties the last full heart and shows the cracked glass
// chosen by the hearts before the loss; a revive at 0 refills only the first.
TEST_F(DisplaysTest, LostHeartsCrackTheGlass) {
    play({{1000}, {3500}, {6000}, {9000}});
    crosshair()->setPositionX(kCentreX + 300.0f);
    EXPECT_EQ(child("Posui")->inspectImage(), "game/wf1_pic_7_1.png");
    struct Loss {
        int livesAfter;
        const char* crack;
    };
    const Loss losses[] = {
        {2, "game/wf1_pic_7_1.png"}, {1, "game/wf1_pic_7_2.png"}, {0, "game/wf1_pic_7_3.png"}};
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.livesAfter);
        for (int frame = 0; frame < 300 && layer_->getLives() > loss.livesAfter; ++frame) step();
        ASSERT_EQ(layer_->getLives(), loss.livesAfter);
        EXPECT_EQ(child("Posui")->inspectImage(), loss.crack);
        EXPECT_GT(child("Posui")->getNumberOfRunningActions(), 0u);
        EXPECT_GT(child("Red")->getNumberOfRunningActions(), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(child("Life" + std::to_string(i))->inspectImage(),
                      i < loss.livesAfter ? "rhymblast2/yxy_ic_1_2.png" : "rhymblast2/yxy_ic_1.png")
                << i;
        }
    }
    step(60);
    ASSERT_NE(child("mGameReliveDialog"), nullptr);
    child("mGameReliveDialog")->removeFromParent();
    layer_->onReliveConfirmed(nullptr);
    EXPECT_EQ(layer_->getLives(), 1);
    EXPECT_EQ(child("Life0")->inspectImage(), "rhymblast2/yxy_ic_1_2.png");
    EXPECT_EQ(child("Life1")->inspectImage(), "rhymblast2/yxy_ic_1.png");
    EXPECT_EQ(child("Life2")->inspectImage(), "rhymblast2/yxy_ic_1.png");
}

// The score label appears with the first hit and shows the running score.
TEST_F(DisplaysTest, ScoreLabelShowsTheScore) {
    play({{1000}, {1250}});
    EXPECT_EQ(child("scoredLable"), nullptr);
    for (int frame = 0; frame < 120 && !layer_->isGameEnded; ++frame) step();
    ASSERT_NE(child("scoredLable"), nullptr);
    EXPECT_EQ(layer_->getScore(), 10 + 12);
    EXPECT_EQ(child("scoredLable")->inspectText(), "22");
}

}  // namespace
}  // namespace playtest
