// The frame loop: its order of work, scene replacement, the pool, time, and
// the view's design resolution.
#include <string>
#include <vector>

#include "RuntimeFixture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Factory.h"
#include "engine/base/RefPtr.h"
#include "engine/net/MainThreadQueue.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Renderer.h"
#include "engine/runtime/Scheduler.h"

namespace engine {
namespace {

// A scene that records its enter, exit and destruction.
class JournalScene : public Scene {
public:
    // Sets the name and journal before calling init(), because onEnter(), onExit() and the
    // destructor write through journal_ without a null check. The lambda passes init()'s result
    // back to Factory.
    static JournalScene* create(const std::string& name, std::vector<std::string>* journal) {
        return Factory::create<JournalScene>([&](JournalScene& s) {
            s.name_ = name;
            s.journal_ = journal;
            return s.init();
        });
    }
    // Enter is recorded after the base class has entered, and exit before the base class leaves,
    // so both entries are written while the scene is entered.
    void onEnter() override {
        Scene::onEnter();
        journal_->push_back("enter " + name_);
    }
    void onExit() override {
        journal_->push_back("exit " + name_);
        Scene::onExit();
    }
    // Writes through a raw pointer, so the vector must outlive the scene. A test with a local
    // journal therefore has to get rid of its scenes before it returns.
    ~JournalScene() override { journal_->push_back("destroy " + name_); }

protected:
    // The constructor is protected, so Factory needs friendship to build the scene and create()
    // stays the way in for tests.
    friend class engine::Factory;
    JournalScene() = default;

private:
    std::string name_;
    std::vector<std::string>* journal_ = nullptr;
};

// Follows three replacements through one journal. replaceScene() only records a request; the exit,
// destruction and enter entries appear when step() runs the next frame.
TEST_F(RuntimeTest, ReplaceSceneTakesEffectAtTheStartOfTheNextFrame) {
    std::vector<std::string> journal;
    Director* d = Director::getInstance();
    d->replaceScene(JournalScene::create("splash", &journal));
    // The fixture's scene is still the running one, because no frame has run since the request.
    EXPECT_EQ(d->getRunningScene(), scene_);
    step();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter splash"}));

    journal.clear();
    JournalScene* home = JournalScene::create("home", &journal);
    // The timer is given no interval, so it is due in each frame once the node is on stage. Its
    // callback captures the local journal by reference.
    home->schedule([&](float) { journal.push_back("home tick"); }, "tick");
    d->replaceScene(home);
    EXPECT_TRUE(journal.empty());
    step();
    // Scheduled before entering, so its first tick is in this frame too.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"exit splash", "destroy splash", "enter home", "home tick"}));
    // The old scene was destroyed before the new one entered, so the two are not on stage together
    // and onEnter() cannot rely on the outgoing scene.
    EXPECT_EQ(d->getRunningScene(), home);

    // Two requests before a frame: the later wins, the earlier is released.
    journal.clear();
    // "first" is dropped without being entered, so it leaves neither an enter nor an exit entry.
    // It is destroyed only after "second" has entered, which fits objects from create() being held
    // by the pool until the frame ends.
    d->replaceScene(JournalScene::create("first", &journal));
    d->replaceScene(JournalScene::create("second", &journal));
    step();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"exit home", "destroy home", "enter second", "destroy first"}));
    d->reset();  // the scenes write to the journal until they go
}

// Has each stage push a word into one vector, so the order of the words is the order of the
// stages: posted work, then timers, then rendering.
TEST_F(RuntimeTest, FrameRunsItsStagesInOrder) {
    std::vector<std::string> order;
    struct Recorder : Renderer {
        std::vector<std::string>* order;
        // Records a null scene under a different word, so a frame that rendered without a running
        // scene would fail the comparison instead of passing as "render".
        void render(Scene* scene) override { order->push_back(scene ? "render" : "render null"); }
    } renderer;
    renderer.order = &order;
    Director* d = Director::getInstance();
    d->setRenderer(&renderer);
    int object = 0;
    // An interval of 0 makes the timer fire in each frame. The address of the local int serves
    // only as the target's identity, and its value is not used.
    d->getScheduler()->schedule([&](float) { order.push_back("timer"); }, &object, 0.0f, "t");
    // Runs one frame first and discards its entries, so that the comparison covers exactly one
    // settled frame.
    step();
    order.clear();
    // Posted between frames, the function waits in the queue until the next frame starts, and so
    // runs ahead of that frame's timer.
    MainThreadQueue::getInstance()->post([&] { order.push_back("network"); });
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"network", "timer", "render"}));
    // The timer's callback and the renderer both refer to locals of this test, so both are
    // detached here, before those locals go out of scope and TearDown() resets the director.
    d->getScheduler()->unscheduleAllForTarget(&object);
    d->setRenderer(nullptr);
}

// Counts destructions of three objects: one nobody owns, one held by a RefPtr and one made by a
// timer during the frame.
TEST_F(RuntimeTest, PoolIsDrainedAtTheEndOfEveryFrame) {
    int destroyed = 0;
    struct Tracked : Ref {
        int* d = nullptr;
        // Dereferences d unchecked, which is why make sets the pointer inside the Factory
        // initialiser and not afterwards.
        ~Tracked() override { ++*d; }
    };
    const auto make = [&] {
        return Factory::create<Tracked>([&](Tracked& t) {
            t.d = &destroyed;
            return true;
        });
    };
    // The result is discarded, so only the pool keeps this object, and it lasts until the next
    // frame ends.
    make();
    RefPtr<Tracked> owned(make());
    // Made during a frame: released at that frame's end.
    int object = 0;
    Director::getInstance()->getScheduler()->scheduleOnce([&](float) { make(); }, &object, 0.0f, "make");
    step();
    // The two are the discarded object and the one made by the timer. The third survives the drain
    // because owned holds its own reference.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(AutoreleasePool::getInstance()->getObjectCount(), 0u);
    // Drops the last reference, so the destructor runs at once without waiting for another frame.
    owned.reset();
    EXPECT_EQ(destroyed, 3);
}

TEST_F(RuntimeTest, TimeIsFramesTimesDtAndTheFixedClockFollows) {
    Director* d = Director::getInstance();
    // SetUp() has already run one frame. Resetting brings the counters back to zero, so that the
    // 300 frames below are the whole count.
    d->reset();
    double start = 0;
    ASSERT_TRUE(Clock::parseLocal("2026-12-22T19:00:00", &start));
    // The fixed clock is global state. It stays in force until useRealTime() below, which keeps it
    // from leaking into later tests.
    Clock::setFixedStart(start);
    for (int i = 0; i < 300; ++i) d->mainLoop(kDt);
    EXPECT_EQ(d->getTotalFrames(), 300u);
    // Compared exactly on purpose. kDt is a float slightly above 1/60, and 300 times its value is
    // about 5.00000026, so adding up the raw frame times would not give 5.0.
    EXPECT_EQ(d->getTotalTime(), 5.0);
    EXPECT_NEAR(Clock::now(), start + 5.0, 1e-6);
    EXPECT_EQ(Clock::formatIso(Clock::localTime()), "2026-12-22T19:00:05");
    Clock::useRealTime();

    EXPECT_EQ(d->getAnimationInterval(), 1.0 / 60.0);
    d->stopAnimation();
    EXPECT_TRUE(d->isAnimationStopped());
    d->startAnimation();
    EXPECT_FALSE(d->isAnimationStopped());
    EXPECT_FALSE(d->isEnded());
    // end() is checked only as a flag here, since no frame runs between it and the reset. reset()
    // clears the flag together with the frame count.
    d->end();
    EXPECT_TRUE(d->isEnded());
    d->reset();
    EXPECT_FALSE(d->isEnded());
    EXPECT_EQ(d->getTotalFrames(), 0u);
}

// Checks scale, viewport and point conversion against worked cases. SHOW_ALL takes the smaller of
// frame width / design width and frame height / design height for both axes, then centres what is
// left.
TEST(ViewTest, ShowAllFitsTheWholeDesignAreaCentred) {
    struct Case {
        Size frame;
        Size design;
        float scale;
        Rect viewport;
    };
    // For the 800 x 600 window the ratios are 800 / 720 = 1.11 and 600 / 1280 = 0.46875, so the
    // height decides. The width becomes 720 x 0.46875 = 337.5, and the left bar is (800 - 337.5) /
    // 2 = 231.25.
    const Case cases[] = {
        {{360, 720}, {720, 1280}, 0.5f, Rect(0, 40, 360, 640)},              // taller: bars top and bottom
        {{1080, 1920}, {720, 1280}, 1.5f, Rect(0, 0, 1080, 1920)},           // same aspect: no bars
        {{800, 600}, {720, 1280}, 0.46875f, Rect(231.25f, 0, 337.5f, 600)},  // landscape window
        {{1536, 2048}, {960, 1280}, 1.6f, Rect(0, 0, 1536, 2048)},
        {{1080, 2340}, {720, 1560}, 1.5f, Rect(0, 0, 1080, 2340)},
    };
    for (const Case& c : cases) {
        RefPtr<View> view(View::createWithFrameSize("v", c.frame));
        view->setDesignResolutionSize(c.design.width, c.design.height, ResolutionPolicy::SHOW_ALL);
        EXPECT_EQ(view->getDesignResolutionSize(), c.design);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scale);  // aspect kept
        const Rect& vp = view->getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-3) << c.frame.width << "x" << c.frame.height;
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-3);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-3);
        // Whole design area inside the frame, centred.
        EXPECT_GE(vp.getMinX(), -1e-3);
        EXPECT_LE(vp.getMaxX(), c.frame.width + 1e-3);
        EXPECT_NEAR(vp.getMidX(), c.frame.width / 2, 1e-3);
        EXPECT_NEAR(vp.getMidY(), c.frame.height / 2, 1e-3);
        EXPECT_EQ(view->getVisibleSize(), c.design);

        // Window pixels (origin top-left) back to design points.
        const Vec2 bottomLeft =
            view->convertFramePointToDesign(Vec2(vp.getMinX(), c.frame.height - vp.getMinY()));
        // The viewport's y grows upwards and the window point's y downwards, so y is subtracted
        // from the frame height. In the 360 x 720 case the top edge lies at 40 + 640 = 680, which
        // is window y 40 and maps to design y 1280.
        const Vec2 topRight =
            view->convertFramePointToDesign(Vec2(vp.getMaxX(), c.frame.height - vp.getMaxY()));
        const Vec2 centre = view->convertFramePointToDesign(Vec2(c.frame.width / 2, c.frame.height / 2));
        EXPECT_NEAR(bottomLeft.x, 0, 1e-2);
        EXPECT_NEAR(bottomLeft.y, 0, 1e-2);
        EXPECT_NEAR(topRight.x, c.design.width, 1e-2);
        EXPECT_NEAR(topRight.y, c.design.height, 1e-2);
        EXPECT_NEAR(centre.x, c.design.width / 2, 1e-2);
        EXPECT_NEAR(centre.y, c.design.height / 2, 1e-2);
        // This variant takes y measured from the bottom, so the viewport's corner goes in without
        // the flip and must reach the same design origin.
        const Vec2 same = view->convertFramePointBottomLeftToDesign(Vec2(vp.getMinX(), vp.getMinY()));
        EXPECT_NEAR(same.x, 0, 1e-2);
        EXPECT_NEAR(same.y, 0, 1e-2);
    }
}

TEST(ViewTest, WithoutADesignResolutionTheDesignIsTheFrame) {
    RefPtr<View> view(View::createWithFrameSize("v", Size(800, 600)));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::NONE);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(800, 600));
    // The scale is 1, so only the y axis turns over: 600 - 20 = 580.
    EXPECT_EQ(view->convertFramePointToDesign(Vec2(10, 20)), Vec2(10, 580));
    // A design size of nothing is refused and changes nothing.
    view->setDesignResolutionSize(0, 400, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::NONE);

    SurfaceFormat format;
    format.multisamplingCount = 4;
    // The format is static, shared by views and not part of this one, so the default is put back
    // at the end. Setting the sample count alone leaves the default depth of 24 bits as it was.
    View::setSurfaceFormat(format);
    EXPECT_EQ(View::getSurfaceFormat().multisamplingCount, 4);
    EXPECT_EQ(View::getSurfaceFormat().depthBits, 24);
    View::setSurfaceFormat(SurfaceFormat());
}

// Constructing an Application registers it as the instance, and destroying it clears the instance
// again. The inner block ends the object's life between the checks.
TEST(ApplicationTest, TheOneConstructedIsTheInstance) {
    struct Game : Application {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override {}
        void applicationWillEnterForeground() override {}
    };
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        Game game;
        EXPECT_EQ(Application::getInstance(), &game);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

// The first observer changes the list while it is being posted to. Removals take effect within the
// same post, while an observer added during it waits for the next one.
TEST(NotificationCenterTest, ObserversChangedDuringAPost) {
    NotificationCenter* nc = NotificationCenter::getInstance();
    // The centre is shared by the whole process, so observers left by another test are cleared
    // before this one counts calls.
    nc->removeEverything();
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0, d = 0;
    nc->addObserver(
        &a,
        [&](Ref*) {
            calls.push_back("a");
            nc->removeObserver(&a, "go");  // itself
            nc->removeAllObservers(&b);    // a later one
            nc->addObserver(
                &d, [&](Ref*) { calls.push_back("d"); }, "go");
        },
        "go");
    nc->addObserver(
        &b, [&](Ref*) { calls.push_back("b"); }, "go");
    nc->addObserver(
        &c, [&](Ref*) { calls.push_back("c"); }, "go");
    // Target and name decide what is a duplicate, not the callback. The first registration stays,
    // and "c again" does not appear in either result.
    nc->addObserver(
        &c, [&](Ref*) { calls.push_back("c again"); }, "go");  // duplicate: ignored
    nc->postNotification("go");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    calls.clear();
    nc->postNotification("go");
    // a and b were removed during the first post and d was added after c, which leaves c and then
    // d.
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "d"}));
    nc->postNotification("other");
    EXPECT_EQ(calls.size(), 2u);
    // The remaining callbacks capture local variables by reference, so they must be gone before
    // the test returns.
    nc->removeEverything();
}

TEST(NotificationCenterTest, SenderFilterAndObject) {
    NotificationCenter* nc = NotificationCenter::getInstance();
    nc->removeEverything();
    struct Box : Ref {
        int value = 0;
    };
    const auto box = [](int value) {
        return Factory::create<Box>([&](Box& b) {
            b.value = value;
            return true;
        });
    };
    // Objects from Factory belong to the pool until someone retains them, so the RefPtrs keep both
    // boxes alive on their own account for as long as the posts need them.
    RefPtr<Box> mine(box(1));
    RefPtr<Box> other(box(2));
    std::vector<int> any, filtered;
    int t1 = 0, t2 = 0;
    nc->addObserver(
        &t1, [&](Ref* o) { any.push_back(o ? static_cast<Box*>(o)->value : 0); }, "n");
    // Passing a sender restricts this observer to posts made with that object. It therefore casts
    // without the null check that the unfiltered observer needs.
    nc->addObserver(
        &t2, [&](Ref* o) { filtered.push_back(static_cast<Box*>(o)->value); }, "n", mine.get());
    nc->postNotification("n", other.get());
    nc->postNotification("n", mine.get());
    // A post without a sender reaches the unfiltered observer with a null pointer, recorded as 0,
    // and does not reach the filtered one.
    nc->postNotification("n");
    EXPECT_EQ(any, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(filtered, (std::vector<int>{1}));
    // The return value is the number of observers removed. The other target's registration is
    // untouched.
    EXPECT_EQ(nc->removeAllObservers(&t1), 1);
    EXPECT_TRUE(nc->hasObserver(&t2, "n"));
    nc->removeEverything();
}

}  // namespace
}  // namespace engine
