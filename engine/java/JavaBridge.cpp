/*
 * Routes static Java calls through one replaceable backend and checks types on the way. The typed
 * wrappers go through callExpecting(), which compares the declared result kind with the wanted one
 * and then uses callStatic(); that parses the signature, checks the arguments and only then
 * reaches the backend. Failures come back as default values, so a failed typed call looks like a
 * genuine default answer; callStatic() can tell them apart through its found flag.
 */
#include "engine/java/JavaBridge.h"

#include "engine/base/Log.h"
#include "engine/java/SimulatedJava.h"

namespace engine {
namespace {

// Starts with a SimulatedJava at first use, and setBackend() refills it rather than clearing it,
// so callers need no null check.
std::unique_ptr<JavaBackend>& backendSlot() {
    static std::unique_ptr<JavaBackend> backend = std::make_unique<SimulatedJava>();
    return backend;
}

// The call goes out only when the arguments are exactly what the signature
// declares: a real JNI call with mismatched arguments reads garbage.
bool argumentsMatch(const std::string& className, const std::string& method, const std::string& signature,
                    const std::vector<JavaValue::Kind>& kinds, const JavaArgs& args) {
    // The count is checked first so that kinds[i] stays in range in the loop below.
    if (args.size() != kinds.size()) {
        log("JavaBridge: %s.%s%s called with %zu argument(s) instead of %zu", className.c_str(),
            method.c_str(), signature.c_str(), args.size(), kinds.size());
        return false;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        // Kinds must be equal, with no widening: an Int is refused where the signature declares a
        // Long. The log counts arguments from 1.
        if (args[i].kind != kinds[i]) {
            log("JavaBridge: %s.%s%s argument %zu is %s, not %s", className.c_str(), method.c_str(),
                signature.c_str(), i + 1, JavaValue::nameOf(args[i].kind), JavaValue::nameOf(kinds[i]));
            return false;
        }
    }
    return true;
}

// Checks the result kind before calling, so a mismatched method never runs and has no side
// effects. Asking for an Int from a signature that returns a String logs the mismatch and gives
// the default Int.
JavaValue callExpecting(JavaValue::Kind expected, const std::string& c, const std::string& m,
                        const std::string& sig, const JavaArgs& a) {
    std::vector<JavaValue::Kind> kinds;
    JavaValue::Kind resultKind = JavaValue::Kind::Void;
    // A signature that does not parse passes this test on purpose: callStatic() parses it again
    // and logs the problem, so it is reported there.
    if (JavaValue::parseSignature(sig, &kinds, &resultKind) && resultKind != expected) {
        log("JavaBridge: %s.%s%s returns %s, not %s", c.c_str(), m.c_str(), sig.c_str(),
            JavaValue::nameOf(resultKind), JavaValue::nameOf(expected));
        return JavaValue::defaultOf(expected);
    }
    return JavaBridge::callStatic(c, m, sig, a).as(expected);
}

}  // namespace

// Takes ownership and destroys the previous backend, so pointers from an earlier getBackend()
// become invalid. Null installs a fresh SimulatedJava.
void JavaBridge::setBackend(std::unique_ptr<JavaBackend> backend) {
    backendSlot() = backend ? std::move(backend) : std::make_unique<SimulatedJava>();
}

JavaBackend* JavaBridge::getBackend() {
    return backendSlot().get();
}

JavaValue JavaBridge::callStatic(const std::string& className, const std::string& method,
                                 const std::string& signature, const JavaArgs& args, bool* found) {
    // Cleared first so that each early return reports false.
    if (found) *found = false;
    std::vector<JavaValue::Kind> argumentKinds;
    JavaValue::Kind resultKind = JavaValue::Kind::Void;
    if (!JavaValue::parseSignature(signature, &argumentKinds, &resultKind)) {
        log("JavaBridge: %s.%s has an unsupported signature '%s'", className.c_str(), method.c_str(),
            signature.c_str());
        // Without a parsed signature the result kind is unknown, so no typed default can be
        // chosen.
        return JavaValue::ofVoid();
    }
    if (!argumentsMatch(className, method, signature, argumentKinds, args))
        return JavaValue::defaultOf(resultKind);
    JavaValue result;
    if (!getBackend()->callStatic(className, method, signature, args, &result)) {
        return JavaValue::defaultOf(resultKind);
    }
    if (found) *found = true;
    // The backend may answer in another convertible kind; callers get the declared one.
    return result.as(resultKind);
}

void JavaBridge::callStaticVoid(const std::string& c, const std::string& m, const std::string& sig,
                                const JavaArgs& a) {
    // Expecting Void means a signature that returns a value is refused, not silently ignored.
    callExpecting(JavaValue::Kind::Void, c, m, sig, a);
}

bool JavaBridge::callStaticBool(const std::string& c, const std::string& m, const std::string& sig,
                                const JavaArgs& a) {
    return callExpecting(JavaValue::Kind::Bool, c, m, sig, a).b;
}

int JavaBridge::callStaticInt(const std::string& c, const std::string& m, const std::string& sig,
                              const JavaArgs& a) {
    return callExpecting(JavaValue::Kind::Int, c, m, sig, a).i;
}

long long JavaBridge::callStaticLong(const std::string& c, const std::string& m, const std::string& sig,
                                     const JavaArgs& a) {
    return callExpecting(JavaValue::Kind::Long, c, m, sig, a).l;
}

float JavaBridge::callStaticFloat(const std::string& c, const std::string& m, const std::string& sig,
                                  const JavaArgs& a) {
    return callExpecting(JavaValue::Kind::Float, c, m, sig, a).f;
}

std::string JavaBridge::callStaticString(const std::string& c, const std::string& m, const std::string& sig,
                                         const JavaArgs& a) {
    // The text is returned by value, so it outlives the temporary JavaValue it comes from.
    return callExpecting(JavaValue::Kind::String, c, m, sig, a).s;
}

}  // namespace engine
