#include "Classes/gui/ozkFormat.h"

#include <cstdio>
#include <cstring>

#include "engine/base/RefString.h"

namespace {

// Widths and precisions beyond this are cut to it; no key needs more.
constexpr int kMaxFieldWidth = 64;

bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number at *pos (advancing it), limited to kMaxFieldWidth.
int readCount(const std::string& s, size_t* pos) {
    int n = 0;
    while (*pos < s.size() && isDigit(s[*pos])) {
        if (n <= kMaxFieldWidth) n = n * 10 + (s[*pos] - '0');
        ++*pos;
    }
    return n > kMaxFieldWidth ? kMaxFieldWidth : n;
}

}  // namespace

std::string ozk_formatText(const std::string& format, int value) {
    std::string out;
    out.reserve(format.size() + 12);
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            i += 2;
            continue;
        }
        // Parse one directive: flags, width, precision, length, conversion.
        size_t p = i + 1;
        std::string spec = "%";
        while (p < format.size() && isFlag(format[p])) spec.push_back(format[p++]);
        if (p < format.size() && isDigit(format[p])) spec += std::to_string(readCount(format, &p));
        if (p < format.size() && format[p] == '.') {
            ++p;
            spec += "." + std::to_string(readCount(format, &p));
        }
        // Length modifiers change nothing for a 32-bit value.
        while (p < format.size() && std::strchr("hlLqjzt", format[p]) != nullptr) ++p;
        const char conv = p < format.size() ? format[p] : '\0';
        if (conv == '\0' || std::strchr("diouxX", conv) == nullptr) {
            // Not an integer conversion: keep the text of the directive.
            const size_t end = conv == '\0' ? p : p + 1;
            out.append(format, i, end - i);
            i = end;
            continue;
        }
        spec.push_back(conv);
        char buffer[2 * kMaxFieldWidth + 32];
        int n;
        if (conv == 'd' || conv == 'i') {
            n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
        } else {
            n = std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned int>(value));
        }
        if (n > 0) out.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
        i = p + 1;
    }
    return out;
}

const char* ozk_formatString(const char* format, int value) {
    return engine::RefString::create(ozk_formatText(format ? format : "", value))->getCString();
}
