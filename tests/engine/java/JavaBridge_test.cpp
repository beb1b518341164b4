#include "engine/java/JavaBridge.h"

#include <gtest/gtest.h>

#include "engine/java/NativeCallbacks.h"
#include "engine/java/SimulatedJava.h"

namespace engine {
namespace {

class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto sim = std::make_unique<SimulatedJava>();
        java = sim.get();
        JavaBridge::setBackend(std::move(sim));
    }
    void TearDown() override { JavaBridge::setBackend(nullptr); }
    SimulatedJava* java = nullptr;
};

TEST(JavaSignature, FollowsTheCppTypes) {
    EXPECT_EQ((JavaBridge::kindSignature<void>()), "V");
    EXPECT_EQ((JavaBridge::kindSignature<bool>()), "Z");
    EXPECT_EQ((JavaBridge::kindSignature<int>()), "I");
    EXPECT_EQ((JavaBridge::kindSignature<long long>()), "J");
    EXPECT_EQ((JavaBridge::kindSignature<float>()), "F");
    EXPECT_EQ((JavaBridge::kindSignature<std::string>()), "Ljava/lang/String;");
}

TEST(JavaSignature, ParsesWhatTheGameUsesAndRejectsTheRest) {
    struct Case {
        const char* sig;
        bool ok;
        size_t args;
        JavaValue::Kind result;
    };
    const Case cases[] = {
        {"()V", true, 0, JavaValue::Kind::Void},
        {"(I)V", true, 1, JavaValue::Kind::Void},
        {"(ZI)V", true, 2, JavaValue::Kind::Void},
        {"(Ljava/lang/String;Ljava/lang/String;)V", true, 2, JavaValue::Kind::Void},
        {"()J", true, 0, JavaValue::Kind::Long},
        {"(F)Ljava/lang/String;", true, 1, JavaValue::Kind::String},
        {"", false, 0, JavaValue::Kind::Void},
        {"(V)V", false, 0, JavaValue::Kind::Void},
        {"(I", false, 0, JavaValue::Kind::Void},
        {"(D)V", false, 0, JavaValue::Kind::Void},
        {"()VV", false, 0, JavaValue::Kind::Void},
        {"(Ljava/lang/Object;)V", false, 0, JavaValue::Kind::Void},
    };
    for (const auto& c : cases) {
        std::vector<JavaValue::Kind> args;
        JavaValue::Kind result = JavaValue::Kind::Void;
        ASSERT_EQ(JavaValue::parseSignature(c.sig, &args, &result), c.ok) << c.sig;
        if (c.ok) {
            EXPECT_EQ(args.size(), c.args) << c.sig;
            EXPECT_EQ(result, c.result) << c.sig;
        }
    }
}

TEST_F(JavaBridgeTest, CallsAreRecordedWithTheirSignatureAndArguments) {
    JavaBridge::call<void>("cn/kelpmoor/toolkit/FunctionLibrary", "addNoticfy", 90);
    JavaBridge::call<void>("cn/kelpmoor/toolkit/FirebaseAnalyticsLibrary", "track", std::string("a;b"), true,
                           1.5f);
    const auto calls = java->takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "addNoticfy");
    EXPECT_EQ(calls[0].signature, "(I)V");
    ASSERT_EQ(calls[0].args.size(), 1u);
    EXPECT_EQ(calls[0].args[0].i, 90);
    EXPECT_EQ(calls[1].signature, "(Ljava/lang/String;ZF)V");
    EXPECT_EQ(calls[1].args[0].s, "a;b");
    EXPECT_TRUE(calls[1].args[1].b);
    EXPECT_TRUE(java->takeCalls().empty());
}

// A backend without any class: every call answers the result type's default.
class EmptyJava : public JavaBackend {
public:
    bool callStatic(const std::string&, const std::string&, const std::string&, const JavaArgs&,
                    JavaValue*) override {
        return false;
    }
};

TEST(JavaBridgeMissing, AMissingMethodAnswersTheTypeDefault) {
    JavaBridge::setBackend(std::make_unique<EmptyJava>());
    EXPECT_FALSE(JavaBridge::call<bool>("x/Y", "m"));
    EXPECT_EQ(JavaBridge::call<int>("x/Y", "m"), 0);
    EXPECT_EQ(JavaBridge::call<long long>("x/Y", "m"), 0);
    EXPECT_EQ(JavaBridge::call<float>("x/Y", "m"), 0.0f);
    EXPECT_EQ(JavaBridge::call<std::string>("x/Y", "m"), "");
    JavaBridge::setBackend(nullptr);
}

TEST_F(JavaBridgeTest, ConfiguredAnswersConvertToTheResultType) {
    java->setAnswer("c/K", "flag", JavaValue::ofInt(1));
    java->setAnswer("c/K", "name", JavaValue::ofString("1.2.3"));
    java->setAnswer("c/K", "num", JavaValue::ofString("42"));
    java->setAnswer("c/K", "bad", JavaValue::ofString("forty"));
    EXPECT_TRUE(JavaBridge::call<bool>("c/K", "flag"));
    EXPECT_EQ(JavaBridge::call<std::string>("c/K", "name"), "1.2.3");
    EXPECT_EQ(JavaBridge::call<int>("c/K", "num"), 42);
    EXPECT_EQ(JavaBridge::call<long long>("c/K", "num"), 42);
    EXPECT_EQ(JavaBridge::call<int>("c/K", "bad"), 0);
    EXPECT_EQ(JavaBridge::call<int>("c/K", "unset"), 0);
}

TEST_F(JavaBridgeTest, TotalMemoryAnswersTheConfiguredMegabytes) {
    EXPECT_EQ(JavaBridge::call<long long>(SimulatedJava::kDeviceClass, "getTotalMemory"), 4096);
    java->setTotalMemoryMb(1024);
    EXPECT_EQ(JavaBridge::call<long long>(SimulatedJava::kDeviceClass, "getTotalMemory"), 1024);
    java->setAnswer(SimulatedJava::kDeviceClass, "getTotalMemory", JavaValue::ofInt(512));
    EXPECT_EQ(JavaBridge::call<long long>(SimulatedJava::kDeviceClass, "getTotalMemory"), 512);
}

TEST_F(JavaBridgeTest, AdvertsReportBackOneSecondAfterTheyAreShown) {
    struct Case {
        SimulatedJava::AdsMode mode;
        const char* show;
        bool loaded;
        const char* expected;  // null: no callback
    };
    const Case cases[] = {
        {SimulatedJava::AdsMode::Viewed, "showRewardedAd", true, "onRewardedAdViewed"},
        {SimulatedJava::AdsMode::Canceled, "showRewardedAd", true, "onRewardedAdCanceled"},
        {SimulatedJava::AdsMode::Viewed, "doShowFullAd", true, "onInterstitialClosed"},
        {SimulatedJava::AdsMode::Canceled, "doShowFullAd", true, "onInterstitialClosed"},
        {SimulatedJava::AdsMode::None, "showRewardedAd", false, nullptr},
        {SimulatedJava::AdsMode::None, "doShowFullAd", false, nullptr},
    };
    const std::string prefix = "Java_cn_kelpmoor_toolkit_AdmobLibrary_";
    std::vector<std::string> fired;
    for (const char* name : {"onRewardedAdViewed", "onRewardedAdCanceled", "onInterstitialClosed"}) {
        NativeCallbacks::getInstance()->add(prefix + name, {}, [&fired, name](const JavaArgs&) { fired.push_back(name); });
    }
    for (const auto& c : cases) {
        fired.clear();
        java->setAdsMode(c.mode);
        EXPECT_EQ(JavaBridge::call<bool>(SimulatedJava::kAdmobClass, "isRewardedAdLoaded"), c.loaded);
        EXPECT_EQ(JavaBridge::call<bool>(SimulatedJava::kAdmobClass, "isFullAdLoaded"), c.loaded);
        if (std::string(c.show) == "showRewardedAd") {
            JavaBridge::call<void>(SimulatedJava::kAdmobClass, c.show, std::string("INTERPAGE_REVIVE"));
        } else {
            JavaBridge::call<void>(SimulatedJava::kAdmobClass, c.show);
        }
        for (int frame = 1; frame < 60; ++frame) java->advance(1.0 / 60);
        EXPECT_TRUE(fired.empty()) << c.show;
        java->advance(1.0 / 60);
        if (c.expected) {
            EXPECT_EQ(fired, std::vector<std::string>{c.expected}) << c.show;
        } else {
            EXPECT_TRUE(fired.empty()) << c.show;
        }
        java->advance(5.0);
        EXPECT_EQ(fired.size(), c.expected ? 1u : 0u) << "reported once";
    }
    for (const char* name : {"onRewardedAdViewed", "onRewardedAdCanceled", "onInterstitialClosed"}) {
        NativeCallbacks::getInstance()->remove(prefix + name);
    }
}

TEST(NativeCallbacksTest, RejectsUnknownNamesAndWrongArguments) {
    auto* registry = NativeCallbacks::getInstance();
    std::vector<std::pair<bool, int>> got;
    registry->add("Java_x_onDone", {JavaValue::Kind::Bool, JavaValue::Kind::Int},
                  [&got](const JavaArgs& a) { got.emplace_back(a[0].b, a[1].i); });
    EXPECT_FALSE(registry->invoke("Java_x_unknown", {}));
    EXPECT_FALSE(registry->invoke("Java_x_onDone", {JavaValue::ofBool(true)}));
    EXPECT_FALSE(registry->invoke("Java_x_onDone", {JavaValue::ofInt(1), JavaValue::ofInt(2)}));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(registry->invoke("Java_x_onDone", {JavaValue::ofBool(true), JavaValue::ofInt(7)}));
    EXPECT_EQ(got, (std::vector<std::pair<bool, int>>{{true, 7}}));
    registry->remove("Java_x_onDone");
    EXPECT_FALSE(registry->has("Java_x_onDone"));
}

}  // namespace
}  // namespace engine
