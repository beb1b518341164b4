// Engine log: printf-style lines without levels. Every line is written to
// standard error unless a sink is installed; the host's driver installs one
// to capture lines for its `log` command.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Formats one line and hands it to the current sink (a trailing newline is
// not part of the line).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;

// Replaces the sink; an empty function restores the standard-error sink.
void setLogSink(LogSink sink);

// When false, lines are still passed to the sink but never echoed to stderr.
void setLogEcho(bool echo);

}  // namespace engine
