// One Java argument or result as the bridge passes it: void, boolean, int,
// long, float or String.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct JavaValue {
    enum class Kind { Void, Bool, Int, Long, Float, String };

    Kind kind = Kind::Void;
    bool b = false;
    int i = 0;
    long long l = 0;
    float f = 0.0f;
    std::string s;

    static JavaValue ofVoid() { return {}; }
    static JavaValue ofBool(bool v) {
        JavaValue x;
        x.kind = Kind::Bool;
        x.b = v;
        return x;
    }
    static JavaValue ofInt(int v) {
        JavaValue x;
        x.kind = Kind::Int;
        x.i = v;
        return x;
    }
    static JavaValue ofLong(long long v) {
        JavaValue x;
        x.kind = Kind::Long;
        x.l = v;
        return x;
    }
    static JavaValue ofFloat(float v) {
        JavaValue x;
        x.kind = Kind::Float;
        x.f = v;
        return x;
    }
    static JavaValue ofString(std::string v) {
        JavaValue x;
        x.kind = Kind::String;
        x.s = std::move(v);
        return x;
    }

    // The default of a kind: false, 0, 0.0f, "".
    static JavaValue defaultOf(Kind kind);
    // This value as another kind. Numbers and booleans convert into each
    // other (reals towards zero into int and long), anything into String as
    // text, and a String holding "true"/"false" or a number into that kind.
    // False (and *out untouched) for void, text that is not such a value, or
    // a number outside an int's range.
    bool convert(Kind kind, JavaValue* out) const;
    // The same, with the kind's default when it does not convert.
    JavaValue as(Kind kind) const;

    // The JNI type letter(s): V Z I J F Ljava/lang/String;
    static const char* signatureOf(Kind kind);
    // The Java name: void, boolean, int, long, float, String.
    static const char* nameOf(Kind kind);
    // Reads a method signature such as "(ZI)V". False for anything else
    // (unsupported types included).
    static bool parseSignature(const std::string& signature, std::vector<Kind>* arguments, Kind* result);
};

using JavaArgs = std::vector<JavaValue>;

}  // namespace engine
