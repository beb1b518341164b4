// Every call into the app's Java classes: static methods by class, name and
// JNI signature. A method that cannot be found answers its result type's
// default (false, 0, 0.0f, ""). The backend is the simulated Java side
// (SimulatedJava) unless another one is installed: a JVM that loads the
// module installs the JNI backend (JniJava) from JNI_OnLoad.
//
//   JavaBridge::call<void>("cn/kelpmoor/toolkit/FunctionLibrary", "addNoticfy", 90);   // "(I)V"
//   bool loaded = JavaBridge::call<bool>(kAdmob, "isRewardedAdLoaded");                // "()Z"
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engine/java/JavaBackend.h"
#include "engine/java/JavaValue.h"

namespace engine {

class JavaBridge {
public:
    // Installs a backend (null installs a fresh simulated Java side).
    static void setBackend(std::unique_ptr<JavaBackend> backend);
    static JavaBackend* getBackend();

    // The answer converted to the signature's result kind. The kind's default
    // (logged, nothing called) for an unsupported signature or arguments
    // whose count or kinds differ from it; the default, unlogged, for a
    // missing class or method. *found, when given, tells whether the method
    // was found and called (for callers whose fallback is not the default).
    static JavaValue callStatic(const std::string& className, const std::string& method,
                                const std::string& signature, const JavaArgs& args, bool* found = nullptr);

    // The same for a known result type; a signature with another result type
    // calls nothing and answers the default.
    static void callStaticVoid(const std::string& c, const std::string& m, const std::string& sig,
                               const JavaArgs& a);
    static bool callStaticBool(const std::string& c, const std::string& m, const std::string& sig,
                               const JavaArgs& a);
    static int callStaticInt(const std::string& c, const std::string& m, const std::string& sig,
                             const JavaArgs& a);
    static long long callStaticLong(const std::string& c, const std::string& m, const std::string& sig,
                                    const JavaArgs& a);
    static float callStaticFloat(const std::string& c, const std::string& m, const std::string& sig,
                                 const JavaArgs& a);
    static std::string callStaticString(const std::string& c, const std::string& m, const std::string& sig,
                                        const JavaArgs& a);

    // The signature follows from the C++ types: bool Z, int I, long long (and
    // long) J, float F, std::string and C strings Ljava/lang/String;, void V.
    // Other types do not compile.
    template <typename R, typename... Args>
    static R call(const std::string& className, const std::string& method, const Args&... args) {
        const std::string signature =
            "(" + (std::string() + ... + kindSignature<Args>()) + ")" + kindSignature<R>();
        const JavaValue result = callStatic(className, method, signature, JavaArgs{toValue(args)...});
        return fromValue<R>(result);
    }

    template <typename T>
    static std::string kindSignature() {
        return JavaValue::signatureOf(kindOf<T>());
    }

private:
    template <typename T>
    static constexpr JavaValue::Kind kindOf() {
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, void>) {
            return JavaValue::Kind::Void;
        } else if constexpr (std::is_same_v<U, bool>) {
            return JavaValue::Kind::Bool;
        } else if constexpr (std::is_same_v<U, int>) {
            return JavaValue::Kind::Int;
        } else if constexpr (std::is_same_v<U, long long> || std::is_same_v<U, long>) {
            return JavaValue::Kind::Long;
        } else if constexpr (std::is_same_v<U, float>) {
            return JavaValue::Kind::Float;
        } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, const char*> ||
                             std::is_same_v<U, char*>) {
            return JavaValue::Kind::String;
        } else {
            static_assert(sizeof(U) == 0, "no Java type for this C++ type");
        }
    }

    static JavaValue toValue(bool v) { return JavaValue::ofBool(v); }
    static JavaValue toValue(int v) { return JavaValue::ofInt(v); }
    static JavaValue toValue(long v) { return JavaValue::ofLong(v); }
    static JavaValue toValue(long long v) { return JavaValue::ofLong(v); }
    static JavaValue toValue(float v) { return JavaValue::ofFloat(v); }
    static JavaValue toValue(const std::string& v) { return JavaValue::ofString(v); }
    static JavaValue toValue(const char* v) { return JavaValue::ofString(v ? v : ""); }

    template <typename R>
    static R fromValue(const JavaValue& v) {
        if constexpr (std::is_same_v<R, void>) {
            (void)v;
        } else if constexpr (std::is_same_v<R, bool>) {
            return v.b;
        } else if constexpr (std::is_same_v<R, int>) {
            return v.i;
        } else if constexpr (std::is_same_v<R, long long> || std::is_same_v<R, long>) {
            return static_cast<R>(v.l);
        } else if constexpr (std::is_same_v<R, float>) {
            return v.f;
        } else {
            return v.s;
        }
    }
};

}  // namespace engine
