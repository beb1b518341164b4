// The game-over screen: bests, stars and the star reward; the flying stars;
// the gun progress with the new-gun dialog and the one-time gift; the
// buttons; the rewarded videos; the music fade.
#include <algorithm>
#include <set>

#include "Classes/menus/DownLoadLayer.h"
#include "Classes/menus/GetGunDialog.h"
#include "Classes/results/CollectRewardDialog.h"
#include "ResultsTestEnv.h"
#include "engine/scene/ClippingNode.h"

namespace resultstest {
namespace {

// Plays the game-over screen from the outside: a test writes the store and catalog files, loads
// the game data with start(), picks the current song, opens the screen and moves time on by frames
// or seconds. The results are then read from four places: the store, the loaded data, the node
// tree, and the logs of events, sounds and platform calls. Store keys and catalogs have to be
// written before start(), because the loaded data takes its values from them. Frames run at 60 a
// second, so the waits are chosen against the screen's own delays. Where a test closes the screen
// and still looks at it, it holds a RefPtr to it.
class GameOverTest : public ResultsTest {
protected:
    // Paths are taken below the screen's "overPrompt" node. A missing path gives null, which some
    // tests use to check that a part is absent. The song name and the gun dialog hang on the scene
    // instead and can't be reached this way.
    engine::Node* node(GameOver* over, const std::string& path) { return find(over, "overPrompt/" + path); }
    // Looked up afresh on each call, so it turns null as soon as the dialog has left the scene.
    GetGunDialog* gunDialog() { return dynamic_cast<GetGunDialog*>(scene_->getChildByName("mGetGunDialog")); }
    // A catalog whose first eligible gun has this reward and index.
    void targetGun(float rewardExp, int index) {
        // The gun to earn is found by its id 21, not by index, since the index may repeat that of
        // another row. The "Later" row has the same type 1 and stands behind it, so expecting 21
        // also checks that the first match in file order wins.
        writeData("gun.csv", gunHeader() + gunRow(1, 13, "Pistol", 0, 10.0f) +
                                 gunRow(2, 18, "Rail", 2, 50.0f) + gunRow(3, 15, "Scar", 1, 50.0f, 15) +
                                 gunRow(index, 21, "Target", 1, rewardExp, 0, "home/sy_qiang_3.png") +
                                 gunRow(5, 22, "Later", 1, 50.0f));
    }
};

// --- song result ---------------------------------------------------------------

struct SongResultCase {
    const char* name;
    // An id that the catalog lacks, such as 12345, stands for a game without a current song.
    int song;
    // 0 leaves the key unwritten, so the song starts without a record.
    int priorBest, priorStars;
    int stars, score, diamonds;
    // The whole rise in gold, star reward plus picked-up diamonds: one star pays 5, and with 4
    // diamonds the gain is 9.
    int goldGain;
    int storedBest, storedStars;  // -1: nothing stored for the song
};

// Runs the cases one after another on the same store, so what one case saves has to be cleared
// before the next.
TEST_F(GameOverTest, RecordsBestsAndPaysTheStarRewardAsGold) {
    // The reward follows the stars of this run, not the best: the weaker run still pays 5 for its
    // one star while the stored 900 and 3 stay.
    const SongResultCase cases[] = {
        {"two stars pay SongStar2", 88306, 0, 0, 2, 500, 0, 10, 500, 2},
        {"three stars pay the song's SongStar3", 88901, 0, 0, 3, 700, 0, 21, 700, 3},
        {"a weaker run keeps the bests", 88306, 900, 3, 1, 100, 0, 5, 900, 3},
        {"picked-up diamonds add to the reward", 88306, 0, 0, 1, 100, 4, 9, 100, 1},
        {"no stars pay nothing", 88306, 0, 0, 0, 50, 0, 0, 50, -1},
        {"no current song: default rewards, no records", 12345, 0, 0, 2, 800, 0, 10, -1, -1},
    };
    for (const SongResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the 900 points and 3 stars of the third case would still be stored in the
        // fourth, which expects 100 and 1.
        store()->removeKey("SongBestTiles88306");
        store()->removeKey("mSongStar88306");
        store()->removeKey("SongBestTiles88901");
        store()->removeKey("mSongStar88901");
        if (c.priorBest > 0)
            store()->setIntegerForKey(ozk_formatText("SongBestTiles%d", c.song), c.priorBest);
        if (c.priorStars > 0) store()->setIntegerForKey(ozk_formatText("mSongStar%d", c.song), c.priorStars);
        store()->setIntegerForKey("Gold", 100);
        // Comes after the store is filled, so that the loaded song already knows its earlier best
        // and stars.
        start()->setCurSong(c.song);

        GameOver* over = openGameOver(c.stars, c.score, c.diamonds);
        EXPECT_EQ(data()->getGoldNum(), 100 + c.goldGain);
        EXPECT_EQ(store()->getIntegerForKey("Gold"), 100 + c.goldGain);
        // Gold is announced once for the whole sum, not per star or diamond, and a gain of 0 is
        // not announced.
        EXPECT_EQ(goldPosts_, c.goldGain > 0 ? 1 : 0);
        EXPECT_EQ(textOf(node(over, "mGameOverSongBg/mDiamondDi/mDiamondLabel")),
                  ozk_formatText("+%d", c.goldGain));
        EXPECT_EQ(textOf(node(over, "mGameOverSongBg/mGameOverSongScoreLabel")),
                  ozk_formatText("%d", c.score));

        const std::string bestKey = ozk_formatText("SongBestTiles%d", c.song);
        const std::string starKey = ozk_formatText("mSongStar%d", c.song);
        // hasKey tells a missing record from a stored 0. With no stars the score 50 is saved, but
        // the star key is not written at all, hence the -1.
        EXPECT_EQ(store()->hasKey(bestKey) ? store()->getIntegerForKey(bestKey) : -1, c.storedBest);
        EXPECT_EQ(store()->hasKey(starKey) ? store()->getIntegerForKey(starKey) : -1, c.storedStars);
        // Null for the unknown id 12345, which has no song in memory to compare.
        if (SongModel* song = data()->getSongByID(c.song)) {
            // The song in memory must agree with the store, so that lists drawn later in the same
            // session show the new best.
            EXPECT_EQ(song->getSongBestTiles(), std::max(c.priorBest, c.score));
            EXPECT_EQ(song->getSongStar(), std::max(c.priorStars, c.stars));
        }
        over->removeFromParent();
        step();
    }
}

TEST_F(GameOverTest, ShowsTheCountsAndSendsTheEnterEvent) {
    // The next line sets the replay flag on the loaded data, so start() has to come before it.
    start()->setCurSong(88306);
    data()->setIsReplayStart(true);
    GameOver* over = openGameOver(2, 100, 0, 37, 80);
    // The flag is cleared by opening the screen, yet the event below still reports true: the
    // screen has to read it before clearing it.
    EXPECT_FALSE(data()->getIsReplayStart());
    EXPECT_EQ(textOf(node(over, "mGameOverSongBg/mResultRow0")), "Perfect+:11");
    EXPECT_EQ(textOf(node(over, "mGameOverSongBg/mResultRow1")), "Perfect:22");
    EXPECT_EQ(textOf(node(over, "mGameOverSongBg/mResultRow2")), "Good:33");
    EXPECT_EQ(textOf(scene_->getChildByName("mSongName")), "First Shot");
    const std::vector<std::string> events = takeEvents();
    // The percent is 37 of 80, that is 46.25, sent as 46. The event is searched for in the list
    // because others may be sent on opening too.
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "enter_overpage|SONG_NAME;percent;star;is_replay|First Shot;46;2;true"),
              events.end());
}

// One star was stored before and the run earns three, so two are new. The total in the data and
// the number on the bar are different things here: the first jumps at once, the second follows the
// flights.
TEST_F(GameOverTest, NewStarsFlyToTheTopBarAndCountOnce) {
    store()->setIntegerForKey("mSongStar88306", 1);
    start()->setCurSong(88306);
    ASSERT_EQ(data()->getStarsNum(), 1);
    // The bar has to exist before the screen opens, so that it shows the old 1 while the new stars
    // are held back.
    TopBarLayer* bar = addTopBar();
    engine::Node* barStars = find(bar, "mStarsDi/mStarsLabel");

    GameOver* over = openGameOver(3);
    // The total is the sum of the stored bests at once; the bar counts the
    // two new stars in as they land.
    EXPECT_EQ(data()->getStarsNum(), 3);
    // Still the old count although the data already says 3; the difference of 2 is what the
    // flights bring in.
    EXPECT_EQ(textOf(barStars), "1");
    stepSeconds(3.0);
    // Stars 2 and 3 are new: two flights, each telling the bar; all three
    // stars light up with their own sound and stay lit.
    EXPECT_EQ(data()->getStarsNum(), 3);
    EXPECT_EQ(textOf(barStars), "3");
    EXPECT_EQ(starPosts_, 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(node(over, ozk_formatText("mGameOverSongBg/mStarSlot%d", i))->inspectImage(),
                  "over/js_ic_1.png");
    }
    // Taking the log hands it over, so it is kept in a local for the three checks below.
    const std::vector<std::string> effects = takeEffects();
    std::vector<std::string> starSounds;
    for (const std::string& e : effects) {
        // Picks out the star sounds in the order they were played, so the comparison checks the
        // order 1, 2, 3 as well as the number.
        if (e.rfind("mp3/gsxx_", 0) == 0) starSounds.push_back(e);
    }
    EXPECT_EQ(starSounds, (std::vector<std::string>{"mp3/gsxx_1.mp3", "mp3/gsxx_2.mp3", "mp3/gsxx_3.mp3"}));
    // Two of these sounds go with the two new stars, while the old star lights up without one.
    EXPECT_EQ(countOf(effects, "mp3/get_star.mp3"), 2);
    EXPECT_EQ(countOf(effects, "mp3/gssh.mp3"), 1);
}

TEST_F(GameOverTest, FlyingStarLandsOnTheStarIcon) {
    start()->setCurSong(88306);
    const engine::Vec2 icon(600.0f, 1260.0f);
    // Set before the screen opens, so the flight has its goal when it begins; no top bar is added
    // in this test.
    data()->setStarsIconPos(icon);
    GameOver* over = openGameOver(1);
    engine::Node* star = nullptr;
    // The flying star exists just during its flight, so it is looked for frame by frame, for up to
    // 120 frames or 2 seconds. The wait below then counts from its first frame.
    for (int i = 0; i < 120 && star == nullptr; ++i) {
        step();
        star = node(over, "mFlyingStar");
    }
    ASSERT_NE(star, nullptr);
    // The star removes itself on landing. This reference keeps it alive so that its last position
    // and its missing parent can still be read.
    engine::RefPtr<engine::Node> keep(star);
    stepSeconds(0.75);
    EXPECT_NEAR(star->getPosition().x, icon.x, 0.01f);
    EXPECT_NEAR(star->getPosition().y, icon.y, 0.01f);
    EXPECT_EQ(star->getParent(), nullptr);  // gone once landed
    EXPECT_EQ(data()->getStarsNum(), 1);
}

// Closing the screen stops the flights, so the stars still held back must be given to the bar at
// that moment. Otherwise the bar would stay behind the total of 3.
TEST_F(GameOverTest, LeavingBeforeTheStarsLandKeepsThemInTheTotal) {
    store()->setIntegerForKey("mSongStar88306", 1);
    start()->setCurSong(88306);
    TopBarLayer* bar = addTopBar();
    GameOver* over = openGameOver(3);
    stepSeconds(0.6);  // the first flight has not landed
    // Called directly with a null sender, so the callback must not depend on which button sent it.
    over->onHomeCallback(nullptr);
    step();
    EXPECT_EQ(homes_, 1);
    EXPECT_EQ(data()->getStarsNum(), 3);
    EXPECT_EQ(textOf(find(bar, "mStarsDi/mStarsLabel")), "3");
    // The number shown is right only if nothing is left held back, or later stars would be counted
    // from a wrong base.
    EXPECT_EQ(bar->getHeldBackStars(), 0);
    // A start later counts the same stored bests.
    EXPECT_EQ(start()->getStarsNum(), 3);
}

// The store is kept between the rounds, so in the round with two stars just one of them is new.
// Both must light up all the same: the light follows the stars of the run, not the new ones.
TEST_F(GameOverTest, OnlyEarnedStarsLightUp) {
    for (int stars = 0; stars <= 3; ++stars) {
        SCOPED_TRACE(stars);
        start()->setCurSong(88306);
        GameOver* over = openGameOver(stars);
        stepSeconds(2.0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(node(over, ozk_formatText("mGameOverSongBg/mStarSlot%d", i))->inspectImage(),
                      i < stars ? "over/js_ic_1.png" : "over/js_ic_1_2.png");
        }
        over->removeFromParent();
        step();
    }
}

// Every part of the result sits inside the screen and the panel, the score
// clears the counts, and the song name stays left of the top bar's star icon,
// on every shape of screen.
TEST_F(GameOverTest, TheResultLiesInsideThePanelAndClearOfTheTopBar) {
    // The usual shape, a taller one and a wider one.
    const engine::Size screens[] = {{720, 1280}, {720, 1560}, {960, 1280}};
    for (const engine::Size& screen : screens) {
        SCOPED_TRACE(ozk_formatText("%d", static_cast<int>(screen.height)));
        // The view has to have its size before the bar and the screen are built, since both are
        // laid out for it.
        gametest::makeView(screen.width, screen.height);
        start()->setCurSong(88306);
        // Far too long for the space beside the star icon, so the label has to be fitted to stay
        // clear of it. Set after start(), because it changes the loaded song.
        data()->getSongByID(88306)->setSongName("The Longest Song Name Anyone Ever Sang");
        TopBarLayer* bar = addTopBar();
        // Six digits give the score label a realistic width to fit into the panel.
        GameOver* over = openGameOver(2, 123456);
        stepSeconds(2.0);

        const engine::Rect win(0, 0, screen.width, screen.height);
        const engine::Rect panel = worldBox(node(over, "mGameOverSongBg"));
        // Half a unit of slack on each side keeps rounding in the world boxes from failing a part
        // that touches the edge.
        auto inside = [](const engine::Rect& outer, const engine::Rect& inner) {
            return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
                   inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
        };
        EXPECT_TRUE(inside(win, panel));
        for (int i = 0; i < 3; ++i) {
            const engine::Rect slot = worldBox(node(over, ozk_formatText("mGameOverSongBg/mStarSlot%d", i)));
            EXPECT_TRUE(inside(panel, slot)) << "star " << i;
        }
        const engine::Rect score = worldBox(node(over, "mGameOverSongBg/mGameOverSongScoreLabel"));
        EXPECT_TRUE(inside(panel, score));
        for (int i = 0; i < 3; ++i) {
            const engine::Rect row = worldBox(node(over, ozk_formatText("mGameOverSongBg/mResultRow%d", i)));
            EXPECT_TRUE(inside(panel, row)) << "row " << i;
            // The y axis points up, so a row whose top is not above the score's bottom lies clear
            // below it.
            EXPECT_LE(row.getMaxY(), score.getMinY()) << "row " << i;
        }
        // The name is written on the top bar's left part, so it is drawn after
        // the bar.
        engine::Node* nameLabel = scene_->getChildByName("mSongName");
        ASSERT_NE(nameLabel, nullptr);
        EXPECT_GT(nameLabel->getLocalZOrder(), bar->getLocalZOrder());
        const engine::Rect name = worldBox(nameLabel);
        const engine::Rect icon = worldBox(find(bar, "mStarsDi/mStarsIcon"));
        EXPECT_TRUE(inside(win, name));
        EXPECT_LT(name.getMaxX(), icon.getMinX());

        over->removeFromParent();
        EXPECT_EQ(scene_->getChildByName("mSongName"), nullptr);  // it goes with the screen
        bar->removeFromParent();
        step();
    }
    // Puts the default view back in place of the last one, 960 x 1280.
    gametest::makeView();
}

// The embedded song list shows above the button bar only, and its hidden rows
// take no touch.
TEST_F(GameOverTest, TheSongListShowsAndTakesTouchesAboveTheButtonBarOnly) {
    start()->setCurSong(88306);
    GameOver* over = openGameOver(1);
    stepSeconds(2.0);
    auto* clip = dynamic_cast<engine::ClippingNode*>(node(over, "mSongListClip"));
    ASSERT_NE(clip, nullptr);
    engine::Node* songs = clip->getChildByName("mSongLayer");
    ASSERT_NE(songs, nullptr);
    engine::Rect shown;
    // The stencil's rectangle is the part of the list that can be seen; its lower edge must meet
    // the top of the button bar with neither gap nor overlap.
    ASSERT_TRUE(clip->getStencilWorldRect(&shown));
    const engine::Rect bar = worldBox(node(over, "mBtnBar"));
    EXPECT_FLOAT_EQ(shown.getMinY(), bar.getMaxY());
    // A touch that reaches the list is offered to this node, drawn over it.
    engine::Node* onTheList = engine::Node::create();
    // As a child of the clip this node is bound by the same window as the rows, so it receives a
    // touch exactly where the list would.
    clip->addChild(onTheList, 10);
    int reached = 0;
    countTouches(onTheList, &reached);
    tap(engine::Vec2(60.0f, bar.getMinY() - 20.0f));  // below the bar
    tap(engine::Vec2(60.0f, bar.getMidY()));          // on the bar, beside its buttons
    // Checked before the third tap. That tap then proves the counter works, so the 0 is not merely
    // the result of a node that gets no touches.
    EXPECT_EQ(reached, 0);
    // The distance is measured from the bar's top, so the tap is inside the window wherever the
    // layout puts the bar.
    tap(engine::Vec2(60.0f, bar.getMaxY() + 40.0f));  // the rows above it
    EXPECT_EQ(reached, 1);
}

// --- gun progress ---------------------------------------------------------------

// The fill's top edge stands at the label's share of the window it rises in,
// and the gun being earned is shown in the box.
TEST_F(GameOverTest, TheProgressFillShowsTheLabelsPercentage) {
    // The gain is 8 x 0 / 1 = 0 with no stars, so the stored percentage is also the one shown at
    // the end.
    targetGun(8.0f, 1);
    for (float percent : {0.0f, 45.0f, 100.0f}) {
        SCOPED_TRACE(percent);
        store()->setFloatForKey("mGunUnlockProgressNew", percent);
        start()->setCurSong(88306);
        GameOver* over = openGameOver(0);  // no stars: no gain
        stepSeconds(1.0);
        engine::Node* frame = node(over, "mGunNode");
        engine::Node* clipper = node(over, "mGunNode/mClippRewardNode");
        ASSERT_NE(clipper, nullptr);
        auto* clipping = dynamic_cast<engine::ClippingNode*>(clipper);
        ASSERT_NE(clipping, nullptr);
        engine::Rect window;
        ASSERT_TRUE(clipping->getStencilWorldRect(&window));
        const engine::Rect fill = worldBox(find(clipper, "mGunNodeBar"));
        // The level is measured in the world, from the window's bottom. At 45 the fill's top edge
        // has to stand 45 percent of the window's height above it, give or take one point.
        EXPECT_NEAR((fill.getMaxY() - window.getMinY()) / window.size.height * 100.0f, percent, 1.0f);
        EXPECT_LE(fill.getMinY(), window.getMinY());  // no gap below the level
        EXPECT_EQ(textOf(node(over, "mGunNode/mGunNodeRatioDi/mGunNodeRatio")),
                  ozk_formatText("%d%%", static_cast<int>(percent)));
        engine::Node* gun = find(frame, "mGunImage");
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->inspectImage(), data()->getGunByID(21)->getGunImage());
        const engine::Rect box = worldBox(gun);
        // Checks the width only: the gun's picture may not stick out at the sides of the window.
        EXPECT_GE(box.getMinX(), window.getMinX());
        EXPECT_LE(box.getMaxX(), window.getMaxX());
        over->removeFromParent();
        step();
    }
}

// Starts at 95 and gains 8, which would make 103. The screen shows 100, saves 0, and the 3 above
// the cap are lost rather than carried to the next gun.
TEST_F(GameOverTest, ProgressReachingHundredOwnsTheGunAndOpensTheDialog) {
    targetGun(8.0f, 1);  // one star: 8 x 1 / 1
    store()->setFloatForKey("mGunUnlockProgressNew", 95.0f);
    start()->setCurSong(88306);

    GameOver* over = openGameOver(1);
    EXPECT_EQ(over->getGunTarget(), 21);
    EXPECT_EQ(over->getOldProgress(), 95);
    EXPECT_EQ(over->getNewProgress(), 100);
    EXPECT_TRUE(store()->getBoolForKey("GunType21"));
    // The catalog gives this gun type 1; winning it changes the loaded gun to 0, the type of the
    // pistol owned from the start.
    EXPECT_EQ(data()->getGunByID(21)->getGunType(), 0);
    // Capped at 100, then started again for the next gun.
    EXPECT_FLOAT_EQ(data()->getGunUnlockProgress(), 0.0f);
    // The default of -1 shows that a 0 was really written, since a missing key would give -1.
    EXPECT_FLOAT_EQ(store()->getFloatForKey("mGunUnlockProgressNew", -1.0f), 0.0f);

    // The label counts 95 -> 100 in five steps 0.1 s apart.
    engine::Node* ratio = node(over, "mGunNode/mGunNodeRatioDi/mGunNodeRatio");
    ASSERT_NE(ratio, nullptr);
    // Read before any frame has run, so the label has to stand at the old 95 from the start.
    std::vector<std::string> shown{textOf(ratio)};
    std::vector<uint64_t> frames;
    // 90 frames are 1.5 seconds, enough for the five steps and for the dialog to appear
    // afterwards.
    for (int i = 0; i < 90; ++i) {
        step();
        if (textOf(ratio) != shown.back()) {
            shown.push_back(textOf(ratio));
            frames.push_back(engine::Director::getInstance()->getTotalFrames());
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"95%", "96%", "97%", "98%", "99%", "100%"}));
    // Six frames at 60 a second are the 0.1 s between steps. Five changes give four gaps to
    // compare.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 6u);

    // The dialog waits hidden until delay (0.2 + 0.31) + 0.5 s.
    GetGunDialog* dialog = gunDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    takeEffects();
}

TEST_F(GameOverTest, NewGunDialogShowsAfterTheRunningDelayAndItsFinishPlaysOn) {
    targetGun(8.0f, 1);
    store()->setFloatForKey("mGunUnlockProgressNew", 95.0f);
    start()->setCurSong(88306);
    GameOver* over = openGameOver(1);
    // Finishing the dialog closes the screen; this keeps the object alive for the parent check at
    // the end.
    engine::RefPtr<GameOver> keep(over);
    GetGunDialog* dialog = gunDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    takeEffects();

    // Stops after 60 frames, just short of the 1.01 s. The two frames that follow reach 1.03 s, so
    // the moment of showing is caught within two frames.
    stepSeconds(1.0);  // 0.2 + 0.31 + 0.5 = 1.01 s
    EXPECT_FALSE(dialog->isVisible());
    step(2);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(countOf(takeEffects(), "mp3/tanchuang.mp3"), 1);
    engine::Node* panel = dialog->getChildByName("mDi");
    // Has to be read right after the dialog appears, because the pop-in is over a quarter of a
    // second later.
    EXPECT_LT(panel->getScale(), 0.5f);  // popping in from 0
    stepSeconds(0.25);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
    EXPECT_NE(find(panel, "mCurGunNode/mCurGunTop"), nullptr);

    // Finish: the won gun is equipped, the next unlocked song starts.
    dialog->onFinishCallback(nullptr);
    EXPECT_EQ(data()->getCurGun(), 21);
    // The song right after 88306 is 88001, which is still locked, so it is passed over for 88901.
    EXPECT_EQ(data()->getCurSong(), 88901);
    EXPECT_EQ(continues_, 1);
    EXPECT_EQ(over->getParent(), nullptr);
    EXPECT_EQ(scene_->getChildByName("mGetGunDialog"), nullptr);
}

TEST_F(GameOverTest, QuittingTheNewGunDialogOffersTheVideoInstead) {
    targetGun(8.0f, 1);
    store()->setFloatForKey("mGunUnlockProgressNew", 95.0f);
    start()->setCurSong(88306);
    GameOver* over = openGameOver(1);
    // Past the 1.01 s delay and the quarter second of popping in, so the dialog is fully open.
    stepSeconds(1.3);
    ASSERT_NE(gunDialog(), nullptr);
    ASSERT_FALSE(node(over, "adReceiveSp")->isVisible());

    gunDialog()->onQuitCallback(nullptr);
    EXPECT_EQ(gunDialog(), nullptr);
    // The gun box is hidden, not removed, which is why it can still be found here.
    EXPECT_FALSE(node(over, "mGunNode")->isVisible());
    engine::Node* video = node(over, "adReceiveSp");
    EXPECT_TRUE(video->isVisible());
    stepSeconds(0.5);
    // 0.8 is the video button's size at rest, reached within half a second.
    EXPECT_FLOAT_EQ(video->getScale(), 0.8f);
    EXPECT_EQ(continues_, 0);
    // Gun 21 is owned by now, but quitting doesn't equip it: the pistol stays in hand.
    EXPECT_EQ(data()->getCurGun(), 13);
}

struct GainCase {
    const char* name;
    float rewardExp;
    int index;
    int stars;
    float start;
    // The whole percentage after the cap, so 100 at most.
    int newProgress;
};

TEST_F(GameOverTest, ProgressGainFollowsRewardStarsAndIndex) {
    // The gain is reward x stars / index: 30 x 3 / 2 = 45 takes 10 to 55. An index of 0 is
    // replaced by 10, which avoids a division by zero: 30 x 2 / 10 = 6 gives 16. Rewards of 33 and
    // 100 are added as they are, whatever the stars, so 10 becomes 43, or 110 cut to 100.
    const GainCase cases[] = {
        {"33 ignores zero stars", 33.0f, 2, 0, 10.0f, 43},
        {"33 ignores three stars", 33.0f, 2, 3, 10.0f, 43},
        {"reward x stars / index", 30.0f, 2, 3, 10.0f, 55},
        {"index 0 divides by 10", 30.0f, 0, 2, 10.0f, 16},
        {"100 wins the gun without stars", 100.0f, 5, 0, 10.0f, 100},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        targetGun(c.rewardExp, c.index);
        store()->setFloatForKey("mGunUnlockProgressNew", c.start);
        // Gun 21 must not be owned at the start of a case, or it would no longer be there to earn.
        store()->removeKey("GunType21");
        start()->setCurSong(88306);
        GameOver* over = openGameOver(c.stars);
        EXPECT_EQ(over->getNewProgress(), c.newProgress);
        const bool won = c.newProgress >= 100;
        EXPECT_EQ(store()->getBoolForKey("GunType21"), won);
        // A won gun starts the count again at 0; otherwise the new percentage is kept for the next
        // game.
        EXPECT_FLOAT_EQ(data()->getGunUnlockProgress(), won ? 0.0f : static_cast<float>(c.newProgress));
        EXPECT_EQ(gunDialog() != nullptr, won);
        over->removeFromParent();
        step();
        EXPECT_EQ(gunDialog(), nullptr);  // the screen's dialog goes with it
    }
}

TEST_F(GameOverTest, WithoutAGunToEarnTheVideoPaysOneHundredTwenty) {
    // One gun of type 0 and one of type 2: neither can be earned, so the target stays 0 and the
    // box is not built at all.
    writeData("gun.csv", gunHeader() + gunRow(1, 13, "Pistol", 0, 10.0f) + gunRow(2, 18, "Rail", 2, 50.0f));
    store()->setFloatForKey("mGunUnlockProgressNew", 40.0f);
    store()->setIntegerForKey("mRewardType", 0);  // due, but there is no gun to earn
    store()->setIntegerForKey("Gold", 0);
    start()->setCurSong(88306);
    TopBarLayer* bar = TopBarLayer::create();
    scene_->addChild(bar, 200);
    step();

    GameOver* over = openGameOver(0);
    EXPECT_EQ(over->getGunTarget(), 0);
    EXPECT_EQ(node(over, "mGunNode"), nullptr);
    // With no gun to earn the old percentage must be left as it was, not reset or raised.
    EXPECT_FLOAT_EQ(data()->getGunUnlockProgress(), 40.0f);
    EXPECT_EQ(gunDialog(), nullptr);  // the gift needs a gun to earn
    EXPECT_EQ(data()->getRewardType(), 0);

    MySprite* video = dynamic_cast<MySprite*>(node(over, "adReceiveSp"));
    ASSERT_NE(video, nullptr);
    stepSeconds(1.0);
    EXPECT_TRUE(video->isVisible());
    video->activate();
    EXPECT_EQ(callsOf("showRewardedAd").size(), 1u);
    EXPECT_EQ(callsOf("showRewardedAd")[0].args[0].s, "OVERPAGE_DIA");
    // The answer at 1 s is noticed by the poll at 1.5 s at the latest, so 1.6 s is enough.
    stepSeconds(1.6);  // the advert answers after 1 s, the poll every 0.5 s
    EXPECT_FALSE(video->isVisible());
    EXPECT_EQ(scene_->getChildByName("mVideoMcSp"), nullptr);
    stepSeconds(2.0);  // the coins fly and land
    // Read after the coins have landed, starting from 0, so the sum is the video's reward alone.
    EXPECT_EQ(data()->getGoldNum(), 120);
    EXPECT_EQ(textOf(find(bar, "mDiamondDi/mDiamondLabel")), "120");
}

TEST_F(GameOverTest, OneTimeGiftOfSkinAndSong) {
    targetGun(10.0f, 2);
    // 0 means the gift is still due; the screen turns it into 1 when it prepares the dialog.
    store()->setIntegerForKey("mRewardType", 0);
    start()->setCurSong(88306);
    ASSERT_EQ(data()->getRewardType(), 0);
    // Taken before the screen opens, because the song is unlocked while the dialog is being
    // prepared, not when it is finished.
    const int unlocksBefore = data()->getSongUnlockNum();

    GameOver* over = openGameOver(1);
    engine::RefPtr<GameOver> keep(over);
    GetGunDialog* dialog = gunDialog();
    ASSERT_NE(dialog, nullptr);
    // Stored before the player has touched the dialog, so leaving the game at this point doesn't
    // bring the gift a second time.
    EXPECT_EQ(store()->getIntegerForKey("mRewardType"), 1);
    EXPECT_EQ(dialog->getChildByName("mDi")->inspectImage(), "ChooseGun/yd_bg_1.png");
    // Both halves of the gift are unlocked while the dialog is prepared.
    EXPECT_TRUE(store()->getBoolForKey("SkinType0"));
    EXPECT_TRUE(store()->getBoolForKey("NewSongUnlock88316"));
    EXPECT_EQ(data()->getSongByID(88316)->getSongIsGet(), 0);
    EXPECT_EQ(data()->getSongUnlockNum(), unlocksBefore + 1);

    stepSeconds(1.2);
    ASSERT_TRUE(dialog->isVisible());
    // Empties the log, so that the exact comparison below sees just what finishing sends.
    takeEvents();
    dialog->onFinishCallback(nullptr);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"rookie_secondpresent"}));
    EXPECT_EQ(data()->getCurSkin(), 0);
    EXPECT_EQ(data()->getCurSong(), 88316);
    EXPECT_EQ(continues_, 1);

    // The gift comes once.
    data()->setCurSong(88306);
    GameOver* again = openGameOver(1);
    EXPECT_EQ(gunDialog(), nullptr);
    again->removeFromParent();
}

// Both the first game and a due gift are set up. The first game wins: its event is sent and the
// gift stays due for a later game.
TEST_F(GameOverTest, FirstGameSendsThePresentEventAndSkipsTheGift) {
    targetGun(10.0f, 2);
    store()->setIntegerForKey("mRewardType", 0);
    store()->setBoolForKey("mFirstGame", true);
    store()->setIntegerForKey("mUserStartGameNum", 1);
    start()->setCurSong(88306);
    ASSERT_TRUE(data()->getFirstGame());
    openGameOver(2);
    // Read with a default of true, so the false must have been written and not just be missing.
    EXPECT_FALSE(store()->getBoolForKey("mFirstGame", true));
    EXPECT_EQ(gunDialog(), nullptr);
    // Still 0, so the gift has been put off, not used up.
    EXPECT_EQ(data()->getRewardType(), 0);
    const std::vector<std::string> events = takeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "rookie_present"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "rookie_overpage|Star|2"), events.end());
}

// --- buttons ----------------------------------------------------------------------

struct ButtonCase {
    const char* name;
    // The song just played; the one after it in the list decides the centre button.
    int song;
    int stars;
    const char* middle;      // name of the centre button
    const char* middleIcon;  // its icon
    const char* right;       // name of the right button, "" none
};

TEST_F(GameOverTest, ButtonsFollowTheNextSongAndTheStars) {
    // Replay moves about: it is on the right normally, gives way to the like button at three
    // stars, and takes the centre when there is no song, with nothing on the right.
    const ButtonCase cases[] = {
        {"unlocked next song", 88901, 2, "mNextSongBtn", "over/js_bt_1_3.png", "mContinueBtn"},
        {"locked next song", 88306, 1, "mNextSongBtn", "over/js_bt_1_4.png", "mContinueBtn"},
        {"three stars offer the like", 88901, 3, "mNextSongBtn", "over/js_bt_1_3.png", "mLikeBtn"},
        {"no song: replay only", 12345, 1, "mContinueBtn", "over/js_bt_5.png", ""},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        start()->setCurSong(c.song);
        GameOver* over = openGameOver(c.stars);
        engine::Node* bar = node(over, "mBtnBar");
        ASSERT_NE(bar, nullptr);
        engine::Node* middle = bar->getChildByName(c.middle);
        ASSERT_NE(middle, nullptr);
        EXPECT_EQ(middle->getPositionX(), bar->getContentSize().width * 0.5f);
        ASSERT_NE(middle->getChildByName("Icon"), nullptr);
        EXPECT_EQ(middle->getChildByName("Icon")->inspectImage(), c.middleIcon);
        engine::Node* home = bar->getChildByName("mHomeBtn");
        ASSERT_NE(home, nullptr);
        EXPECT_FLOAT_EQ(home->getPositionX(), bar->getContentSize().width * 0.5f - 265.0f);
        size_t rightButtons = 0;
        for (engine::Node* child : bar->getChildren()) {
            // The extra unit keeps the centre button itself from being counted as a right one.
            if (child->getPositionX() > bar->getContentSize().width * 0.5f + 1.0f) {
                ++rightButtons;
                EXPECT_EQ(child->getName(), c.right);
            }
        }
        // A missing right button must leave its place empty, with no unnamed child there.
        EXPECT_EQ(rightButtons, std::string(c.right).empty() ? 0u : 1u);
        over->removeFromParent();
        step();
    }
}

TEST_F(GameOverTest, NextSongButtonPlaysTheNextSongOnce) {
    start()->setCurSong(88901);
    GameOver* over = openGameOver(1);
    engine::RefPtr<GameOver> keep(over);
    stepSeconds(1.5);  // popped in
    MySprite* next = dynamic_cast<MySprite*>(node(over, "mBtnBar/mNextSongBtn"));
    ASSERT_NE(next, nullptr);
    // Drops what opening the screen has sent, so the events below belong to the tap.
    takeEvents();
    // A real touch at the button's centre, unlike the direct activate() elsewhere, so the hit area
    // is tested too.
    tap(centreOf(next));
    step(2);
    // 88901 is the last song of the fixture list, so the next one wraps round to 88306.
    EXPECT_EQ(data()->getCurSong(), 88306);
    EXPECT_EQ(over->getSongToOpen(), 88306);
    EXPECT_EQ(continues_, 1);
    EXPECT_EQ(homes_, 0);
    EXPECT_EQ(over->getParent(), nullptr);
    EXPECT_EQ(node(over, "mBtnBar"), nullptr);  // "overPrompt" is gone
    // The event names the song just played, "Neon Runway", not the one being opened, which is
    // "First Shot".
    const std::vector<std::string> events = takeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "click_overpage_next|SONG_NAME|Neon Runway"),
              events.end());

    // Both exits close the screen once.
    over->onHomeCallback(nullptr);
    over->onContinueCallback(nullptr);
    EXPECT_EQ(continues_, 1);
    EXPECT_EQ(homes_, 0);
}

TEST_F(GameOverTest, NextSongWhoseFilesAreMissingOpensTheDownloadScreen) {
    const std::string fixture =
        std::string(RB_SOURCE_DIR) + "/tests/game/results/fixtures/data/song_list.csv";
    // The whole fixture list is copied and one row is put behind it, so 88902 becomes the song
    // after 88901 instead of the wrap to the start.
    std::ifstream in(fixture);
    std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // After the last fixture song: one whose music is downloaded (music id 7902).
    list +=
        "5,88902,Far Away,7902,7902,88902,0,110,110,88902,Coral Byte,Rhymblast Studio,1,0,1,5,10,15,2,1,3,0,"
        "2,diamond,2,1,,0,0\n";
    writeData("song_list.csv", list);
    start()->setCurSong(88901);
    GameOver* over = openGameOver(1);
    engine::RefPtr<GameOver> keep(over);
    dynamic_cast<MySprite*>(node(over, "mBtnBar/mNextSongBtn"))->activate();

    DownLoadLayer* download = nullptr;
    // The download screen is found by its type among the scene's children.
    for (engine::Node* child : scene_->getChildren()) {
        if (auto* layer = dynamic_cast<DownLoadLayer*>(child)) download = layer;
    }
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->getLocalZOrder(), 10000);
    // The file name is built from the music id, not from the song id.
    EXPECT_EQ(download->getSongStr(), "7902.mp3");
    EXPECT_EQ(download->getSongID(), 88902);
    // Nothing starts before the download screen hands over.
    EXPECT_EQ(continues_, 0);
    EXPECT_EQ(data()->getCurSong(), 88901);
    EXPECT_EQ(over->getParent(), scene_);
}

TEST_F(GameOverTest, HomeButtonSendsTheBackEvent) {
    start()->setCurSong(88306);
    GameOver* over = openGameOver(1);
    takeEvents();
    over->onHomeCallback(nullptr);
    EXPECT_EQ(homes_, 1);
    EXPECT_EQ(continues_, 0);
    // The log was emptied just before, so this is exactly what leaving sends.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"click_overpage_back|SONG_NAME|First Shot"}));

    data()->setCurSong(12345);  // no song: no name
    // This time the events of opening are in the log too, hence the count and the look at the last
    // one instead of a full comparison.
    openGameOver(1)->onHomeCallback(nullptr);
    const std::vector<std::string> events = takeEvents();
    EXPECT_EQ(countOf(events, "click_overpage_back"), 1);
    EXPECT_EQ(events.back(), "click_overpage_back");
}

TEST_F(GameOverTest, ReplayButtonReplaysTheCurrentSong) {
    start()->setCurSong(88901);
    GameOver* over = openGameOver(2);
    MySprite* replay = dynamic_cast<MySprite*>(node(over, "mBtnBar/mContinueBtn"));
    ASSERT_NE(replay, nullptr);
    replay->activate();
    // Replay sets a flag and leaves the current song as it is, so the next game starts 88901
    // again.
    EXPECT_TRUE(data()->getIsReplay());
    EXPECT_EQ(data()->getCurSong(), 88901);
    EXPECT_EQ(continues_, 1);
}

TEST_F(GameOverTest, LockedNextSongUnlocksThroughTheVideo) {
    start()->setCurSong(88306);
    const int unlocksBefore = data()->getSongUnlockNum();
    GameOver* over = openGameOver(1);
    engine::RefPtr<GameOver> keep(over);
    MySprite* next = dynamic_cast<MySprite*>(node(over, "mBtnBar/mNextSongBtn"));
    ASSERT_NE(next, nullptr);
    next->activate();
    ASSERT_EQ(callsOf("showRewardedAd").size(), 1u);
    EXPECT_EQ(callsOf("showRewardedAd")[0].args[0].s, "OVERPAGE_NEXT_SONG");
    // Long enough for the advert's answer and the poll after it; the unlock, the change of song
    // and the exit follow from the answer, not from the press.
    stepSeconds(1.6);
    EXPECT_TRUE(store()->getBoolForKey("NewSongUnlock88001"));
    EXPECT_EQ(data()->getSongByID(88001)->getSongIsGet(), 0);
    EXPECT_EQ(data()->getSongUnlockNum(), unlocksBefore + 1);
    EXPECT_EQ(data()->getCurSong(), 88001);
    EXPECT_EQ(continues_, 1);
}

TEST_F(GameOverTest, CancelledNextSongVideoChangesNothing) {
    // Has to be set before the button is pressed, since the simulated platform answers according
    // to this mode.
    java_->setAdsMode(engine::SimulatedJava::AdsMode::Canceled);
    start()->setCurSong(88306);
    GameOver* over = openGameOver(1);
    dynamic_cast<MySprite*>(node(over, "mBtnBar/mNextSongBtn"))->activate();
    stepSeconds(2.0);
    EXPECT_FALSE(store()->getBoolForKey("NewSongUnlock88001"));
    EXPECT_EQ(continues_, 0);
    // After a cancelled video the player is still on the result screen and can choose again.
    EXPECT_EQ(over->getParent(), scene_);
    EXPECT_TRUE(data()->getIsVideoMcAllowed());
}

TEST_F(GameOverTest, LikingFromTheResultsLeavesTheLikeCounterAlone) {
    // A 7 that fits no real likes makes a change in either direction visible.
    store()->setIntegerForKey("mLikeSongsNum", 7);
    start()->setCurSong(88306);
    // A saved scroll position that the like must discard, as the check for kNoSavedOffset shows.
    data()->songListOffsetY[1] = 120.0f;
    GameOver* over = openGameOver(3);
    MySprite* like = dynamic_cast<MySprite*>(node(over, "mBtnBar/mLikeBtn"));
    ASSERT_NE(like, nullptr);
    EXPECT_EQ(like->inspectImage(), "over/js_bt_4_2.png");

    like->activate();
    EXPECT_TRUE(store()->getBoolForKey("mSongIsLike88306"));
    EXPECT_TRUE(data()->getSongByID(88306)->getSongIsLike());
    EXPECT_EQ(like->inspectImage(), "over/js_bt_4.png");
    EXPECT_FLOAT_EQ(data()->songListOffsetY[1], GameData::kNoSavedOffset);
    EXPECT_EQ(data()->getLikeSongsNum(), 7);
    EXPECT_EQ(store()->getIntegerForKey("mLikeSongsNum"), 7);
    EXPECT_FALSE(store()->hasKey("mSongIsLike88306_Num"));

    like->activate();
    // The default of true proves that taking the like back writes false instead of leaving the key
    // out.
    EXPECT_FALSE(store()->getBoolForKey("mSongIsLike88306", true));
    EXPECT_EQ(like->inspectImage(), "over/js_bt_4_2.png");
    EXPECT_EQ(data()->getLikeSongsNum(), 7);
}

// --- music and banner ---------------------------------------------------------------

TEST_F(GameOverTest, MenuMusicStaysLowForTwoSecondsThenRises) {
    store()->setFloatForKey("mBgmVolume", 0.8f);
    start()->setCurSong(88306);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    openGameOver(1);
    EXPECT_NEAR(audio->getBackgroundMusicVolume(), 0.32f, 1e-4f);
    // Ends just after the two seconds, before the first step up, to show that the music is still
    // low.
    stepSeconds(2.05);
    EXPECT_NEAR(audio->getBackgroundMusicVolume(), 0.32f, 1e-4f);
    stepSeconds(0.1);  // factor 0.5
    EXPECT_NEAR(audio->getBackgroundMusicVolume(), 0.4f, 1e-4f);
    stepSeconds(0.5);  // factor 1.0
    EXPECT_NEAR(audio->getBackgroundMusicVolume(), 0.8f, 1e-4f);
    // The fade touches the engine's volume only. If it changed the setting, the player's choice
    // would be lost.
    EXPECT_FLOAT_EQ(data()->getBgmVolume(), 0.8f);
}

TEST_F(GameOverTest, BannerShowsWhileTheScreenIsUp) {
    start()->setCurSong(88306);
    GameOver* over = openGameOver(1);
    std::vector<engine::JavaCall> banner = callsOf("setBannerVisible");
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_TRUE(banner[0].args[0].b);
    over->onContinueCallback(nullptr);
    banner = callsOf("setBannerVisible");
    // Leaving adds one call that hides the banner, so the log holds exactly one show and one hide.
    ASSERT_EQ(banner.size(), 2u);
    EXPECT_FALSE(banner[1].args[0].b);
}

// --- the sweeping shine ---------------------------------------------------------------

TEST_F(GameOverTest, SlashSweepsAcrossTheNodeAndRepeats) {
    engine::Node* target = engine::Node::create();
    target->setContentSize(engine::Size(260.0f, 92.0f));
    scene_->addChild(target);
    engine::Sprite* slash =
        createSlashOnNode(target, "over/AD2.png", "over/js_bt_1_2.png", 0.5f, 0.1f, true, 1.0f, 0.2f, true);
    ASSERT_NE(slash, nullptr);
    auto* clipper = dynamic_cast<engine::ClippingNode*>(slash->getParent());
    ASSERT_NE(clipper, nullptr);
    EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 0.05f);
    EXPECT_EQ(clipper->getParent(), target);
    // The shine is scaled to the target's height of 92, which keeps its proportions whatever the
    // node's size.
    EXPECT_FLOAT_EQ(slash->getScale(), 92.0f / 140.0f);
    EXPECT_EQ(slash->getOpacity(), 0);
    // About 299.4, beyond the target's right edge at 260, so the shine has left the node when the
    // sweep ends.
    const float endX = 260.0f + 60.0f * 92.0f / 140.0f;

    // 0.9 s in all: the sweep has just ended and the shine is still opaque, since the fade out
    // comes next.
    stepSeconds(0.2 + 0.1 + 0.1 + 0.5);  // delay, move, fade in, sweep
    EXPECT_NEAR(slash->getPositionX(), endX, 0.01f);
    // Half the target's height, so the shine runs along its middle.
    EXPECT_FLOAT_EQ(slash->getPositionY(), 46.0f);
    EXPECT_EQ(slash->getOpacity(), 255);
    // Another 1.4 s lead into the second round, where the shine is back at the left and invisible.
    // That proves the sequence repeats and that the jump back isn't seen.
    stepSeconds(0.1 + 1.0 + 0.2 + 0.1);  // fade out, pause, next round's delay and move back
    EXPECT_NEAR(slash->getPositionX(), 0.0f, 0.01f);
    EXPECT_EQ(slash->getOpacity(), 0);
}

}  // namespace
}  // namespace resultstest
