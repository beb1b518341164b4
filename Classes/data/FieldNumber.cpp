#include "Classes/data/FieldNumber.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Exact powers of ten; every one up to 1e22 is representable in a double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common table number ("128", "-0.6", "1000.5") without strtod: an
// optional sign, up to 15 digits with at most one '.', and nothing after it
// that strtod would read on (an exponent, a hex prefix). Its value is the
// digits as an exact integer divided by an exact power of ten, which IEEE
// division rounds exactly as strtod does. False sends the text to strtod.
bool readPlainDecimal(const char* text, double* out) {
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t digits = 0;
    int count = 0;
    int fraction = 0;
    bool point = false;
    for (;; ++p) {
        if (isDigit(*p)) {
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<uint64_t>(*p - '0');
            if (point) ++fraction;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0) return false;
    if (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X') return false;
    const double value = static_cast<double>(digits) / kPowersOfTen[fraction];
    *out = negative ? -value : value;
    return true;
}

}  // namespace

int fieldToInt(const char* text) {
    if (text == nullptr) return 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double fieldToDouble(const char* text) {
    if (text == nullptr) return 0.0;
    double v;
    if (readPlainDecimal(text, &v)) return v;
    v = std::strtod(text, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

float fieldToFloat(const char* text) {
    const double v = fieldToDouble(text);
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

int fieldToTruncatedInt(const char* text) {
    const double v = std::trunc(fieldToDouble(text));
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}
