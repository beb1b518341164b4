/*
 * Formats each line once, strips its trailing newlines, then offers it to two independent outputs:
 * standard error while echo is on, and the sink if one is set.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>

#include "engine/base/StringFormat.h"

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
    std::string line = formatStringV(format, args);
    va_end(args);
    while (!line.empty() && line.back() == '\n') line.pop_back();

    if (echo()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Calling an empty std::function throws, so the sink is tested first.
    if (sink()) sink()(line);
}

void setLogSink(LogSink s) {
    sink() = std::move(s);
}

void setLogEcho(bool e) {
    echo() = e;
}

}  // namespace engine
