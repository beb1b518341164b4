// Where static Java calls go: the real JVM through JNI on a phone, or the
// host's simulated Java side on a desktop.
#pragma once

#include <string>

#include "engine/java/JavaValue.h"

namespace engine {

class JavaBackend {
public:
    virtual ~JavaBackend() = default;

    // Calls the static method `method` with JNI signature `signature` of the
    // class `className` ("cn/kelpmoor/toolkit/FunctionLibrary"). False when
    // the class or method does not exist; otherwise *result holds the answer
    // (of the signature's result kind, or convertible to it).
    virtual bool callStatic(const std::string& className, const std::string& method,
                            const std::string& signature, const JavaArgs& args, JavaValue* result) = 0;
};

}  // namespace engine
