#include "engine/java/SimulatedJava.h"

#include <gtest/gtest.h>

#include "engine/java/JavaBridge.h"
#include "engine/java/NativeCallbacks.h"

namespace engine {
namespace {

using K = JavaValue::Kind;

// The backend belongs to the bridge, so java is valid only between SetUp and TearDown. A fresh one
// per test means no answers, modes or queued callbacks carry over.
class SimulatedJavaTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto sim = std::make_unique<SimulatedJava>();
        java = sim.get();
        JavaBridge::setBackend(std::move(sim));
    }
    void TearDown() override { JavaBridge::setBackend(nullptr); }
    SimulatedJava* java = nullptr;
};

TEST_F(SimulatedJavaTest, UnconfiguredMethodsAnswerTheTypeDefaults) {
    EXPECT_FALSE(JavaBridge::call<bool>("c/K", "m"));
    EXPECT_EQ(JavaBridge::call<int>("c/K", "m"), 0);
    EXPECT_EQ(JavaBridge::call<long long>("c/K", "m"), 0);
    EXPECT_EQ(JavaBridge::call<float>("c/K", "m"), 0.0f);
    EXPECT_EQ(JavaBridge::call<std::string>("c/K", "m"), "");
    // Methods without a configured answer still count as found, so all five calls are recorded.
    EXPECT_EQ(java->takeCalls().size(), 5u);
}

TEST_F(SimulatedJavaTest, AnswersConvertToTheResultTypeOfEachCall) {
    struct Case {
        JavaValue answer;
        const char* signature;
        JavaValue expected;
    };
    // Floats are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. The text 9007199254740993 is
    // 2^53 + 1, which a double cannot hold, so it must be parsed as an integer. 3000000000 fits a
    // long but not an int, and there it yields 0 instead of a wrapped value.
    const Case cases[] = {
        {JavaValue::ofBool(true), "()Z", JavaValue::ofBool(true)},
        {JavaValue::ofLong(1), "()Z", JavaValue::ofBool(true)},
        {JavaValue::ofLong(0), "()Z", JavaValue::ofBool(false)},
        {JavaValue::ofString("true"), "()Z", JavaValue::ofBool(true)},
        {JavaValue::ofLong(42), "()I", JavaValue::ofInt(42)},
        {JavaValue::ofFloat(2.9f), "()I", JavaValue::ofInt(2)},
        {JavaValue::ofFloat(-2.9f), "()J", JavaValue::ofLong(-2)},
        {JavaValue::ofString("42"), "()I", JavaValue::ofInt(42)},
        {JavaValue::ofString("9007199254740993"), "()J", JavaValue::ofLong(9007199254740993LL)},
        {JavaValue::ofLong(3000000000LL), "()J", JavaValue::ofLong(3000000000LL)},
        {JavaValue::ofLong(3), "()F", JavaValue::ofFloat(3.0f)},
        {JavaValue::ofString("0.5"), "()F", JavaValue::ofFloat(0.5f)},
        {JavaValue::ofString("1.2.3"), "()Ljava/lang/String;", JavaValue::ofString("1.2.3")},
        {JavaValue::ofLong(7), "()Ljava/lang/String;", JavaValue::ofString("7")},
        {JavaValue::ofFloat(0.1f), "()Ljava/lang/String;", JavaValue::ofString("0.1")},
        {JavaValue::ofBool(false), "()Ljava/lang/String;", JavaValue::ofString("false")},
        // Not convertible: the default.
        {JavaValue::ofString("forty"), "()I", JavaValue::ofInt(0)},
        {JavaValue::ofString("yes"), "()Z", JavaValue::ofBool(false)},
        {JavaValue::ofLong(3000000000LL), "()I", JavaValue::ofInt(0)},
        {JavaValue::ofString(""), "()F", JavaValue::ofFloat(0.0f)},
    };
    for (const auto& c : cases) {
        java->setAnswer("c/K", "m", c.answer);
        const JavaValue got = JavaBridge::callStatic("c/K", "m", c.signature, {});
        // The result must have the kind named by the signature, whatever kind was configured. All
        // value fields are then compared, including those this kind does not use, so no trace of
        // the original answer may remain in them.
        ASSERT_EQ(got.kind, c.expected.kind) << c.signature;
        EXPECT_EQ(got.b, c.expected.b) << c.signature;
        EXPECT_EQ(got.i, c.expected.i) << c.signature;
        EXPECT_EQ(got.l, c.expected.l) << c.signature;
        EXPECT_EQ(got.f, c.expected.f) << c.signature;
        EXPECT_EQ(got.s, c.expected.s) << c.signature;
    }
    java->clearAnswers();
    EXPECT_EQ(JavaBridge::call<int>("c/K", "m"), 0);
}

TEST_F(SimulatedJavaTest, TotalMemoryAnswersTheConfiguredMegabytes) {
    const char* device = SimulatedJava::kDeviceClass;
    EXPECT_EQ(JavaBridge::callStaticLong(device, "getTotalMemory", "()J", {}), 4096);
    java->setTotalMemoryMb(1024);
    EXPECT_EQ(JavaBridge::callStaticLong(device, "getTotalMemory", "()J", {}), 1024);
    EXPECT_EQ(JavaBridge::callStaticLong(device, "getMemoryFree", "()J", {}), 0)
        << "only the total is simulated";
    // A configured answer takes priority over the built-in memory size, so 512 replaces the 1024
    // set above.
    java->setAnswer(device, "getTotalMemory", JavaValue::ofLong(512));
    EXPECT_EQ(JavaBridge::callStaticLong(device, "getTotalMemory", "()J", {}), 512) << "javaset wins";
}

// Missing differs from unconfigured: the call is not recorded and found becomes false, although
// the value is the same default 0. Clearing the mark brings the built-in 4096 back.
TEST_F(SimulatedJavaTest, AMissingMethodIsNotCalledAndAnswersTheDefault) {
    const char* device = SimulatedJava::kDeviceClass;
    java->setMissing(device, "getTotalMemory");
    bool found = true;
    EXPECT_EQ(JavaBridge::callStatic(device, "getTotalMemory", "()J", {}, &found).l, 0);
    EXPECT_FALSE(found);
    EXPECT_TRUE(java->takeCalls().empty());
    java->setMissing(device, "getTotalMemory", false);
    EXPECT_EQ(JavaBridge::callStatic(device, "getTotalMemory", "()J", {}, &found).l, 4096);
    EXPECT_TRUE(found);
}

// Handlers are registered under the JNI export form, Java_ then package, class and method joined
// by underscores. The prefix must match the name the backend invokes, or the callback finds no
// handler.
constexpr const char* kPrefix = "Java_cn_kelpmoor_toolkit_AdmobLibrary_";
const char* const kAdvertCallbacks[] = {"onRewardedAdViewed", "onRewardedAdCanceled", "onInterstitialClosed",
                                        "onInterstitialClickClosed", "onRewardedAdLoadedFinish"};

// Registers a handler for each advert callback that appends its name to fired, so tests can check
// which ones ran and in what order. The empty kind list means that the callbacks take no
// arguments.
class SimulatedAdvertTest : public SimulatedJavaTest {
protected:
    void SetUp() override {
        SimulatedJavaTest::SetUp();
        for (const char* name : kAdvertCallbacks) {
            NativeCallbacks::getInstance()->add(std::string(kPrefix) + name, {},
                                                [this, name](const JavaArgs&) { fired.push_back(name); });
        }
    }
    // The handlers capture this and the registry outlives the fixture, so they are removed before
    // the object goes away.
    void TearDown() override {
        for (const char* name : kAdvertCallbacks)
            NativeCallbacks::getInstance()->remove(std::string(kPrefix) + name);
        SimulatedJavaTest::TearDown();
    }
    std::vector<std::string> fired;
};

TEST_F(SimulatedAdvertTest, AShownAdvertReportsBackOneSecondLaterPerMode) {
    using Mode = SimulatedJava::AdsMode;
    struct Case {
        Mode mode;
        bool rewarded;         // showRewardedAd, else doShowFullAd
        const char* expected;  // null: no callback
    };
    // The mode decides the outcome of rewarded adverts only: an interstitial reports closed
    // whether viewed or canceled. In mode None nothing is loaded, and showing an advert queues no
    // callback.
    const Case cases[] = {
        {Mode::Viewed, true, "onRewardedAdViewed"},
        {Mode::Canceled, true, "onRewardedAdCanceled"},
        {Mode::Viewed, false, "onInterstitialClosed"},
        {Mode::Canceled, false, "onInterstitialClosed"},
        {Mode::None, true, nullptr},
        {Mode::None, false, nullptr},
    };
    const char* admob = SimulatedJava::kAdmobClass;
    for (const auto& c : cases) {
        const std::string what = std::string(c.rewarded ? "rewarded" : "interstitial") + " mode " +
                                 std::to_string(static_cast<int>(c.mode));
        fired.clear();
        // The mode is set before both the loaded queries and the show call, because one backend
        // serves all the cases in turn.
        java->setAdsMode(c.mode);
        const bool loaded = c.mode != Mode::None;
        EXPECT_EQ(JavaBridge::callStaticBool(admob, "isRewardedAdLoaded", "()Z", {}), loaded) << what;
        EXPECT_EQ(JavaBridge::callStaticBool(admob, "isFullAdLoaded", "()Z", {}), loaded) << what;
        if (c.rewarded) {
            JavaBridge::callStaticVoid(admob, "showRewardedAd", "(Ljava/lang/String;)V",
                                       {JavaValue::ofString("INTERPAGE_REVIVE")});
        } else {
            JavaBridge::callStaticVoid(admob, "doShowFullAd", "()V", {});
        }
        // 59 frames of 1/60 s come to about 0.983 s, so nothing may fire yet. The sixtieth frame
        // completes the second, and the callback must arrive then even though repeated 1/60 steps
        // need not add up to exactly 1.0.
        for (int frame = 1; frame < 60; ++frame) java->advance(1.0 / 60);
        EXPECT_TRUE(fired.empty()) << what << ": before 1.0 s";
        java->advance(1.0 / 60);
        if (c.expected) {
            EXPECT_EQ(fired, std::vector<std::string>{c.expected}) << what;
        } else {
            EXPECT_TRUE(fired.empty()) << what;
        }
        // Five more seconds would expose a callback that was delivered but left in the queue.
        java->advance(5.0);
        EXPECT_EQ(fired.size(), c.expected ? 1u : 0u) << what << ": reported once";
        EXPECT_EQ(java->pendingCallbackCount(), 0u) << what;
    }
}

// An answer overrides the mode for its own method only: the rewarded query turns true while the
// interstitial query still follows None.
TEST_F(SimulatedAdvertTest, ConfiguredLoadingAnswersOverrideTheMode) {
    const char* admob = SimulatedJava::kAdmobClass;
    java->setAdsMode(SimulatedJava::AdsMode::None);
    java->setAnswer(admob, "isRewardedAdLoaded", JavaValue::ofBool(true));
    EXPECT_TRUE(JavaBridge::callStaticBool(admob, "isRewardedAdLoaded", "()Z", {}));
    EXPECT_FALSE(JavaBridge::callStaticBool(admob, "isFullAdLoaded", "()Z", {}));
}

TEST_F(SimulatedAdvertTest, AdvertsShownInOneFrameReportInShowOrder) {
    const char* admob = SimulatedJava::kAdmobClass;
    // No mode is set, so the default applies, which reports the rewarded advert as viewed.
    JavaBridge::callStaticVoid(admob, "doShowFullAd", "()V", {});
    JavaBridge::callStaticVoid(admob, "showRewardedAd", "(Ljava/lang/String;)V", {JavaValue::ofString("X")});
    java->advance(0.5);
    // A second show half a second later reports half a second after the first.
    JavaBridge::callStaticVoid(admob, "showRewardedAd", "(Ljava/lang/String;)V", {JavaValue::ofString("Y")});
    // One second after the first frame both of its adverts are due and fire in show order. The one
    // shown at 0.5 s is due at 1.5 s, so it waits for the next step. Steps of 0.5 are exact in
    // binary, so no rounding blurs these limits.
    java->advance(0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"onInterstitialClosed", "onRewardedAdViewed"}));
    java->advance(0.5);
    EXPECT_EQ(fired.size(), 3u);
}

TEST(AdsModeText, ParsesTheThreeModes) {
    SimulatedJava::AdsMode mode = SimulatedJava::AdsMode::Viewed;
    EXPECT_TRUE(SimulatedJava::parseAdsMode("canceled", &mode));
    EXPECT_EQ(mode, SimulatedJava::AdsMode::Canceled);
    EXPECT_TRUE(SimulatedJava::parseAdsMode("none", &mode));
    EXPECT_EQ(mode, SimulatedJava::AdsMode::None);
    EXPECT_TRUE(SimulatedJava::parseAdsMode("viewed", &mode));
    EXPECT_EQ(mode, SimulatedJava::AdsMode::Viewed);
    // Only the spelling with one l is accepted. A failed parse returns false and does not write
    // mode, which therefore keeps the value from the last success.
    EXPECT_FALSE(SimulatedJava::parseAdsMode("cancelled", &mode));
    EXPECT_FALSE(SimulatedJava::parseAdsMode("", &mode));
    EXPECT_EQ(mode, SimulatedJava::AdsMode::Viewed) << "untouched on failure";
}

TEST(NativeCallbacksTest, RejectsUnknownNamesAndWrongArguments) {
    auto* registry = NativeCallbacks::getInstance();
    std::vector<std::pair<bool, int>> got;
    // The handler reads a[0] and a[1] without checking, relying on invoke() to refuse arguments
    // that do not match the declared kinds. It also captures got by reference, so it has to be
    // removed before this test returns.
    ASSERT_TRUE(registry->add("Java_x_onDone", {K::Bool, K::Int},
                              [&got](const JavaArgs& a) { got.emplace_back(a[0].b, a[1].i); }));
    std::vector<K> kinds;
    ASSERT_TRUE(registry->argumentKinds("Java_x_onDone", &kinds));
    EXPECT_EQ(kinds, (std::vector<K>{K::Bool, K::Int}));
    EXPECT_FALSE(registry->argumentKinds("Java_x_unknown", &kinds));

    struct Case {
        const char* name;
        JavaArgs args;
    };
    // Both the count and the kinds must match exactly. Nothing is converted here, unlike
    // configured answers, so a long of 2 is refused where an int is declared.
    const Case rejected[] = {
        {"Java_x_unknown", {}},
        {"Java_x_onDone", {}},
        {"Java_x_onDone", {JavaValue::ofBool(true)}},
        {"Java_x_onDone", {JavaValue::ofInt(1), JavaValue::ofInt(2)}},
        {"Java_x_onDone", {JavaValue::ofBool(true), JavaValue::ofLong(2)}},
        {"Java_x_onDone", {JavaValue::ofBool(true), JavaValue::ofInt(2), JavaValue::ofInt(3)}},
    };
    for (const auto& c : rejected) EXPECT_FALSE(registry->invoke(c.name, c.args)) << c.args.size();
    EXPECT_TRUE(got.empty());

    EXPECT_TRUE(registry->invoke("Java_x_onDone", {JavaValue::ofBool(true), JavaValue::ofInt(7)}));
    EXPECT_EQ(got, (std::vector<std::pair<bool, int>>{{true, 7}}));
    // Void is not a value an argument can have, so add() refuses it and leaves no entry behind.
    EXPECT_FALSE(registry->add("Java_x_bad", {K::Void}, [](const JavaArgs&) {}));
    EXPECT_FALSE(registry->has("Java_x_bad"));
    registry->remove("Java_x_onDone");
    EXPECT_FALSE(registry->has("Java_x_onDone"));
}

// remove() runs while invoke() is still inside the handler, which afterwards reads its captured
// reference to seen. The registry must keep the handler alive until it returns, because destroying
// it on removal would leave that read on freed memory. The second invoke() then finds no entry and
// returns false.
TEST(NativeCallbacksTest, AHandlerMayRemoveItselfWhileRunning) {
    auto* registry = NativeCallbacks::getInstance();
    std::string seen;
    registry->add("Java_x_onOnce", {K::String}, [&seen, registry](const JavaArgs& a) {
        registry->remove("Java_x_onOnce");
        seen = a[0].s;  // the running handler stays valid after its removal
    });
    EXPECT_TRUE(registry->invoke("Java_x_onOnce", {JavaValue::ofString("hi")}));
    EXPECT_EQ(seen, "hi");
    EXPECT_FALSE(registry->invoke("Java_x_onOnce", {JavaValue::ofString("again")}));
}

}  // namespace
}  // namespace engine
