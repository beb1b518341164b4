#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine {
namespace {

LogSink& sink() {
    static LogSink s;
    return s;
}

bool& echo() {
    static bool e = true;
    return e;
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (needed > 0) {
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
    while (!line.empty() && line.back() == '\n') line.pop_back();

    if (echo()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (sink()) sink()(line);
}

void setLogSink(LogSink s) { sink() = std::move(s); }

void setLogEcho(bool e) { echo() = e; }

}  // namespace engine
