#include "engine/java/JavaValue.h"

#include <cerrno>
#include <cstdlib>

namespace engine {

JavaValue JavaValue::defaultOf(Kind kind) {
    JavaValue v;
    v.kind = kind;
    return v;
}

JavaValue JavaValue::as(Kind target) const {
    if (kind == target) return *this;
    double number = 0.0;
    bool numeric = true;
    switch (kind) {
        case Kind::Bool: number = b ? 1.0 : 0.0; break;
        case Kind::Int: number = i; break;
        case Kind::Long: number = static_cast<double>(l); break;
        case Kind::Float: number = f; break;
        case Kind::String: {
            if (target == Kind::Bool && (s == "true" || s == "false")) return ofBool(s == "true");
            errno = 0;
            char* end = nullptr;
            number = std::strtod(s.c_str(), &end);
            numeric = !s.empty() && errno == 0 && end == s.c_str() + s.size();
            break;
        }
        case Kind::Void: numeric = false; break;
    }
    if (target == Kind::String) {
        switch (kind) {
            case Kind::Bool: return ofString(b ? "true" : "false");
            case Kind::Int: return ofString(std::to_string(i));
            case Kind::Long: return ofString(std::to_string(l));
            case Kind::Float: return ofString(std::to_string(f));
            default: return defaultOf(target);
        }
    }
    if (!numeric) return defaultOf(target);
    switch (target) {
        case Kind::Bool: return ofBool(number != 0.0);
        case Kind::Int:
            if (number >= -2147483648.0 && number <= 2147483647.0) return ofInt(static_cast<int>(number));
            return defaultOf(target);
        case Kind::Long:
            if (kind == Kind::Int) return ofLong(i);
            if (number >= -9.2e18 && number <= 9.2e18) return ofLong(static_cast<long long>(number));
            return defaultOf(target);
        case Kind::Float: return ofFloat(static_cast<float>(number));
        default: return defaultOf(target);
    }
}

const char* JavaValue::signatureOf(Kind kind) {
    switch (kind) {
        case Kind::Void: return "V";
        case Kind::Bool: return "Z";
        case Kind::Int: return "I";
        case Kind::Long: return "J";
        case Kind::Float: return "F";
        case Kind::String: return "Ljava/lang/String;";
    }
    return "V";
}

bool JavaValue::parseSignature(const std::string& signature, std::vector<Kind>* arguments, Kind* result) {
    arguments->clear();
    if (signature.empty() || signature[0] != '(') return false;
    size_t i = 1;
    auto readType = [&](Kind* out, bool allowVoid) -> bool {
        if (i >= signature.size()) return false;
        const char c = signature[i];
        static const std::string kString = "Ljava/lang/String;";
        switch (c) {
            case 'Z': *out = Kind::Bool; ++i; return true;
            case 'I': *out = Kind::Int; ++i; return true;
            case 'J': *out = Kind::Long; ++i; return true;
            case 'F': *out = Kind::Float; ++i; return true;
            case 'V':
                if (!allowVoid) return false;
                *out = Kind::Void;
                ++i;
                return true;
            case 'L':
                if (signature.compare(i, kString.size(), kString) != 0) return false;
                *out = Kind::String;
                i += kString.size();
                return true;
            default: return false;
        }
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
