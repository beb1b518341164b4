// Replaces the Java side for one test with a recorder of every static call;
// getAppPageInfo answers what the test sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/java/JavaBridge.h"

namespace datatest {

class JavaRecording {
public:
    struct Call {
        std::string className, method, signature;
        engine::JavaArgs args;
    };

    JavaRecording() {
        auto backend = std::make_unique<Backend>();
        backend_ = backend.get();
        engine::JavaBridge::setBackend(std::move(backend));
    }
    ~JavaRecording() { engine::JavaBridge::setBackend(nullptr); }
    JavaRecording(const JavaRecording&) = delete;
    JavaRecording& operator=(const JavaRecording&) = delete;

    // The value of the last setUserProperty call for the name ("" if none).
    std::string userProperty(const std::string& name) const {
        std::string value;
        for (const Call& call : backend_->calls) {
            if (call.method == "setUserProperty" && call.args.size() == 2 && call.args[0].s == name) {
                value = call.args[1].s;
            }
        }
        return value;
    }
    void answerPageInfo(const std::string& info) { backend_->pageInfo = info; }
    const std::vector<Call>& calls() const { return backend_->calls; }

private:
    struct Backend : engine::JavaBackend {
        bool callStatic(const std::string& className, const std::string& method, const std::string& signature,
                        const engine::JavaArgs& args, engine::JavaValue* result) override {
            calls.push_back({className, method, signature, args});
            if (method == "getAppPageInfo") *result = engine::JavaValue::ofString(pageInfo);
            return true;
        }
        std::vector<Call> calls;
        std::string pageInfo;
    };

    Backend* backend_ = nullptr;
};

}  // namespace datatest
