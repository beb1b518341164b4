/*
 * Converts tagged values between boolean, int, long, float and String, and maps each kind to and
 * from JNI signature text. One table pairs a kind with its signature letters and Java name; the
 * lookups and the signature parser both walk it. convert() first brings a number, boolean or text
 * to an exact long long or a double, then narrows that to the target with range checks. as() runs
 * convert() and puts the target's default in place of a failure. Nothing is kept between calls.
 */
#include "engine/java/JavaValue.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

// The shortest decimal text that reads back to the same float.
std::string floatText(float f) {
    // Handled before the loop because NaN never equals itself, so the read-back test there could
    // not succeed.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    // Nine significant digits tell any two floats apart, so the last precision always reads back.
    // 3.1f tries "3", which is another value, and stops at precision 2 with "3.1".
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    return buf;
}

// Each kind's JNI type letters and Java name.
struct KindInfo {
    JavaValue::Kind kind;
    const char* signature;
    const char* name;
};

// Void must stay first, since kindInfo() falls back to entry 0. No signature is a prefix of
// another, so parseSignature() can take the first match.
const KindInfo kKinds[] = {
    {JavaValue::Kind::Void, "V", "void"},   {JavaValue::Kind::Bool, "Z", "boolean"},
    {JavaValue::Kind::Int, "I", "int"},     {JavaValue::Kind::Long, "J", "long"},
    {JavaValue::Kind::Float, "F", "float"}, {JavaValue::Kind::String, "Ljava/lang/String;", "String"},
};

// A kind outside the table reads as void.
const KindInfo& kindInfo(JavaValue::Kind kind) {
    for (const KindInfo& info : kKinds) {
        if (info.kind == kind) return info;
    }
    return kKinds[0];
}

bool parseWhole(const std::string& s, long long* out) {
    // On empty text strtoll leaves end at the start, which would pass the size test below and read
    // as 0.
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(s.c_str(), &end, 10);
    // The complete text must be consumed without overflow: "12.5" stops at the point and
    // "9223372036854775808" sets errno, so both are left to parseReal().
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    *out = n;
    return true;
}

bool parseReal(const std::string& s, double* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size()) return false;
    *out = d;
    return true;
}

}  // namespace

JavaValue JavaValue::defaultOf(Kind kind) {
    JavaValue v;
    v.kind = kind;
    return v;
}

bool JavaValue::convert(Kind target, JavaValue* out) const {
    if (kind == target) {
        *out = *this;
        return true;
    }
    if (kind == Kind::Void || target == Kind::Void) return false;

    if (target == Kind::String) {
        switch (kind) {
            case Kind::Bool:
                *out = ofString(b ? "true" : "false");
                return true;
            case Kind::Int:
                *out = ofString(std::to_string(i));
                return true;
            case Kind::Long:
                *out = ofString(std::to_string(l));
                return true;
            case Kind::Float:
                *out = ofString(floatText(f));
                return true;
            default:
                return false;
        }
    }

    // Whole numbers stay exact; reals go through double.
    bool whole = true;
    long long n = 0;
    double d = 0.0;
    switch (kind) {
        case Kind::Bool:
            n = b ? 1 : 0;
            break;
        case Kind::Int:
            n = i;
            break;
        case Kind::Long:
            n = l;
            break;
        case Kind::Float:
            whole = false;
            d = f;
            break;
        case Kind::String:
            // Only a Bool target takes the words; "true" for an Int goes on to the number parsers
            // and fails. Other text for a Bool counts as a number, so "2" gives true.
            if (target == Kind::Bool && (s == "true" || s == "false")) {
                *out = ofBool(s == "true");
                return true;
            }
            // Whole parsing comes first to keep every digit: through a double, "9007199254740993"
            // would end in 2.
            if (!parseWhole(s, &n)) {
                whole = false;
                if (!parseReal(s, &d)) return false;
            }
            break;
        default:
            return false;
    }
    if (!whole) {
        if (target == Kind::Float) {
            *out = ofFloat(static_cast<float>(d));
            return true;
        }
        if (target == Kind::Bool) {
            // NaN != 0.0 holds, so without this test NaN would become true.
            if (std::isnan(d)) return false;
            *out = ofBool(d != 0.0);
            return true;
        }
        // Towards zero, as Java's (int) and (long) casts do; out of range fails.
        if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
        // The test above also stops NaN, whose comparisons are false, so the cast is defined here.
        // -1.9 becomes -1.
        n = static_cast<long long>(d);
    }
    switch (target) {
        case Kind::Bool:
            *out = ofBool(n != 0);
            return true;
        case Kind::Int:
            // Refused, not wrapped: 3000000000 does not turn into -1294967296, and as(Int) answers
            // 0 for it.
            if (n < -2147483648LL || n > 2147483647LL) return false;
            *out = ofInt(static_cast<int>(n));
            return true;
        case Kind::Long:
            *out = ofLong(n);
            return true;
        case Kind::Float:
            *out = ofFloat(static_cast<float>(n));
            return true;
        default:
            return false;
    }
}

JavaValue JavaValue::as(Kind target) const {
    JavaValue out;
    if (!convert(target, &out)) return defaultOf(target);
    return out;
}

const char* JavaValue::signatureOf(Kind kind) {
    return kindInfo(kind).signature;
}

const char* JavaValue::nameOf(Kind kind) {
    return kindInfo(kind).name;
}

bool JavaValue::parseSignature(const std::string& signature, std::vector<Kind>* arguments, Kind* result) {
    arguments->clear();
    if (signature.empty() || signature[0] != '(') return false;
    size_t i = 1;
    // The kind whose type letters stand at i (void only where allowed).
    auto readType = [&](Kind* out, bool allowVoid) -> bool {
        for (const KindInfo& info : kKinds) {
            if (info.kind == Kind::Void && !allowVoid) continue;
            const size_t length = std::strlen(info.signature);
            // compare() accepts i equal to the size and clips the length, so a cut-off "()" simply
            // matches nothing.
            if (signature.compare(i, length, info.signature) != 0) continue;
            *out = info.kind;
            i += length;
            return true;
        }
        return false;
    };
    while (i < signature.size() && signature[i] != ')') {
        Kind k;
        if (!readType(&k, false)) return false;
        arguments->push_back(k);
    }
    if (i >= signature.size()) return false;
    ++i;  // ')'
    Kind r;
    if (!readType(&r, true) || i != signature.size()) return false;
    *result = r;
    return true;
}

}  // namespace engine
