/*
 * Checks how typed C++ calls become Java static calls: the template derives a JNI signature from
 * the argument and result types, the bridge compares that signature with the arguments, and an
 * installed backend carries out the call. Most tests install a simulated backend that records what
 * reaches it, and read the record back with takeCalls(). The rest parse signatures directly or
 * install a backend that finds no method, to show that failures answer the default of the result
 * type. The backend is shared state, so every test that sets one also resets it.
 */
#include "engine/java/JavaBridge.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/java/SimulatedJava.h"

namespace engine {
namespace {

constexpr const char* kClass = "cn/kelpmoor/toolkit/FunctionLibrary";

// The bridge takes ownership of the backend, and java is only a borrowed pointer into it. It must
// not be used once TearDown has replaced the backend.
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

TEST_F(JavaBridgeTest, CallBuildsTheSignatureFromTheCppTypes) {
    const std::string text = "a;b";
    struct Case {
        std::function<void()> call;
        const char* signature;
        size_t args;
    };
    const Case cases[] = {
        {[] { JavaBridge::call<void>(kClass, "m"); }, "()V", 0},
        {[] { JavaBridge::call<void>(kClass, "m", 90); }, "(I)V", 1},
        {[] { JavaBridge::call<bool>(kClass, "m"); }, "()Z", 0},
        {[] { JavaBridge::call<int>(kClass, "m", true); }, "(Z)I", 1},
        {[] { JavaBridge::call<long long>(kClass, "m"); }, "()J", 0},
        {[] { JavaBridge::call<float>(kClass, "m", 5LL); }, "(J)F", 1},
        {[] { JavaBridge::call<std::string>(kClass, "m"); }, "()Ljava/lang/String;", 0},
        {[] { JavaBridge::call<void>(kClass, "m", "literal"); }, "(Ljava/lang/String;)V", 1},
        {[&] { JavaBridge::call<bool>(kClass, "m", text, text.c_str()); },
         "(Ljava/lang/String;Ljava/lang/String;)Z", 2},
        {[&] { JavaBridge::call<void>(kClass, "m", text, true, 1.5f, 7, 8LL); }, "(Ljava/lang/String;ZFIJ)V",
         5},
    };
    for (const auto& c : cases) {
        c.call();
        // takeCalls() also empties the record, so each case sees its own call alone.
        const auto calls = java->takeCalls();
        ASSERT_EQ(calls.size(), 1u) << c.signature;
        EXPECT_EQ(calls[0].className, kClass);
        EXPECT_EQ(calls[0].method, "m");
        EXPECT_EQ(calls[0].signature, c.signature);
        EXPECT_EQ(calls[0].args.size(), c.args) << c.signature;
    }
}

TEST_F(JavaBridgeTest, ArgumentsAreRecordedInOrderWithTheirValues) {
    JavaBridge::call<void>(kClass, "addNoticfy", 90);
    // 9000000000 is above the int maximum of 2147483647, so it survives only if it travels in the
    // long field.
    JavaBridge::call<void>(kClass, "m", std::string("a;b"), true, 1.5f, 9000000000LL);
    const auto calls = java->takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].args.size(), 1u);
    EXPECT_EQ(calls[0].args[0].kind, JavaValue::Kind::Int);
    EXPECT_EQ(calls[0].args[0].i, 90);
    ASSERT_EQ(calls[1].args.size(), 4u);
    EXPECT_EQ(calls[1].args[0].s, "a;b");
    EXPECT_TRUE(calls[1].args[1].b);
    EXPECT_EQ(calls[1].args[2].f, 1.5f);
    EXPECT_EQ(calls[1].args[3].l, 9000000000LL);
    EXPECT_TRUE(java->takeCalls().empty());
}

TEST(JavaSignature, ParsesWhatTheGameUsesAndRejectsTheRest) {
    using K = JavaValue::Kind;
    struct Case {
        const char* sig;
        bool ok;
        std::vector<K> args;
        K result;
    };
    // V is valid only as a result, and String is the one accepted class, with its closing
    // semicolon required. D, a missing bracket or result, and text after the result are all
    // refused.
    const Case cases[] = {
        {"()V", true, {}, K::Void},
        {"(ZI)V", true, {K::Bool, K::Int}, K::Void},
        {"(Ljava/lang/String;Ljava/lang/String;)Z", true, {K::String, K::String}, K::Bool},
        {"()J", true, {}, K::Long},
        {"(F)Ljava/lang/String;", true, {K::Float}, K::String},
        {"", false, {}, K::Void},
        {"(V)V", false, {}, K::Void},
        {"(I", false, {}, K::Void},
        {"(I)", false, {}, K::Void},
        {"(D)V", false, {}, K::Void},
        {"()VV", false, {}, K::Void},
        {"(Ljava/lang/Object;)V", false, {}, K::Void},
        {"(Ljava/lang/String)V", false, {}, K::Void},
    };
    for (const auto& c : cases) {
        std::vector<K> args;
        K result = K::Void;
        ASSERT_EQ(JavaValue::parseSignature(c.sig, &args, &result), c.ok) << c.sig;
        // The outputs are compared only after a successful parse, so nothing is promised about
        // them after a failure.
        if (c.ok) {
            EXPECT_EQ(args, c.args) << c.sig;
            EXPECT_EQ(result, c.result) << c.sig;
        }
    }
}

// A backend without any class: every call is to a missing method.
class EmptyJava : public JavaBackend {
public:
    bool callStatic(const std::string&, const std::string&, const std::string&, const JavaArgs&,
                    JavaValue*) override {
        // Returning false tells the bridge that the method was not found. The result is left
        // unwritten, so the defaults seen by callers come from the bridge.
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
    EXPECT_EQ(JavaBridge::callStaticString("x/Y", "m", "(I)Ljava/lang/String;", {JavaValue::ofInt(1)}), "");
    // Starts as true so that a false afterwards proves the call wrote it.
    bool found = true;
    JavaBridge::callStatic("x/Y", "m", "()Z", {}, &found);
    EXPECT_FALSE(found);
    // This test has no fixture to reset the shared backend.
    JavaBridge::setBackend(nullptr);
}

TEST_F(JavaBridgeTest, MismatchedCallsReachNoJavaAndAnswerTheDefault) {
    // With 5 configured, a 0 can only mean that the bridge refused the call before asking Java.
    java->setAnswer(kClass, "m", JavaValue::ofInt(5));
    struct Case {
        const char* what;
        std::function<bool()> callAnswersDefault;
    };
    // Each case breaks one rule: the argument count, the argument kind, a result kind that does
    // not fit callStaticInt, or a result letter the parser does not know. An int is not widened
    // for a J parameter.
    const Case cases[] = {
        {"too few arguments", [] { return JavaBridge::callStaticInt(kClass, "m", "(I)I", {}) == 0; }},
        {"too many arguments",
         [] { return JavaBridge::callStaticInt(kClass, "m", "()I", {JavaValue::ofInt(1)}) == 0; }},
        {"wrong argument kind",
         [] { return JavaBridge::callStaticInt(kClass, "m", "(J)I", {JavaValue::ofInt(1)}) == 0; }},
        {"other result type", [] { return JavaBridge::callStaticInt(kClass, "m", "()Z", {}) == 0; }},
        {"unsupported signature", [] { return JavaBridge::callStaticInt(kClass, "m", "()D", {}) == 0; }},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.callAnswersDefault()) << c.what;
        EXPECT_TRUE(java->takeCalls().empty()) << c.what;
    }
    // The control case: the same method with a fitting signature and a long argument does reach
    // the backend, which answers 5 and records one call.
    EXPECT_EQ(JavaBridge::callStaticInt(kClass, "m", "(J)I", {JavaValue::ofLong(1)}), 5) << "a matching call";
    EXPECT_EQ(java->takeCalls().size(), 1u);
}

}  // namespace
}  // namespace engine
