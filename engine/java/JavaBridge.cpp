#include "engine/java/JavaBridge.h"

#include "engine/java/SimulatedJava.h"

namespace engine {
namespace {

std::unique_ptr<JavaBackend>& backendSlot() {
    static std::unique_ptr<JavaBackend> backend = std::make_unique<SimulatedJava>();
    return backend;
}

}  // namespace

void JavaBridge::setBackend(std::unique_ptr<JavaBackend> backend) {
    backendSlot() = backend ? std::move(backend) : std::make_unique<SimulatedJava>();
}

JavaBackend* JavaBridge::getBackend() { return backendSlot().get(); }

JavaValue JavaBridge::callStatic(const std::string& className, const std::string& method,
                                 const std::string& signature, const JavaArgs& args) {
    std::vector<JavaValue::Kind> argumentKinds;
    JavaValue::Kind resultKind = JavaValue::Kind::Void;
    if (!JavaValue::parseSignature(signature, &argumentKinds, &resultKind)) return JavaValue::ofVoid();
    JavaValue result;
    if (!getBackend()->callStatic(className, method, signature, args, &result)) {
        return JavaValue::defaultOf(resultKind);
    }
    return result.as(resultKind);
}

void JavaBridge::callStaticVoid(const std::string& c, const std::string& m, const std::string& sig,
                                const JavaArgs& a) {
    callStatic(c, m, sig, a);
}

bool JavaBridge::callStaticBool(const std::string& c, const std::string& m, const std::string& sig,
                                const JavaArgs& a) {
    return callStatic(c, m, sig, a).as(JavaValue::Kind::Bool).b;
}

int JavaBridge::callStaticInt(const std::string& c, const std::string& m, const std::string& sig,
                              const JavaArgs& a) {
    return callStatic(c, m, sig, a).as(JavaValue::Kind::Int).i;
}

long long JavaBridge::callStaticLong(const std::string& c, const std::string& m, const std::string& sig,
                                     const JavaArgs& a) {
    return callStatic(c, m, sig, a).as(JavaValue::Kind::Long).l;
}

float JavaBridge::callStaticFloat(const std::string& c, const std::string& m, const std::string& sig,
                                  const JavaArgs& a) {
    return callStatic(c, m, sig, a).as(JavaValue::Kind::Float).f;
}

std::string JavaBridge::callStaticString(const std::string& c, const std::string& m, const std::string& sig,
                                         const JavaArgs& a) {
    return callStatic(c, m, sig, a).as(JavaValue::Kind::String).s;
}

}  // namespace engine
