// The headless driver: reads one command a line and answers each with one
// JSON object on one line (see docs/driver.md). It owns the protocol: it
// reads the words (host/CommandWords) and writes every answer
// (host/JsonWriter); the runtime only runs the module.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "host/CommandWords.h"
#include "host/HostRuntime.h"

namespace host {

class JsonWriter;

class Driver {
public:
    // The most frames one command may ask for (`frames`, `seconds`, `until`,
    // `drag`): about 193 days of game time at 60 frames a second.
    static constexpr long long kMaxFrames = 1000000000;

    explicit Driver(HostRuntime& runtime);

    // Runs every command of the stream until `quit` or its end, writing the
    // answers to `out` (flushed after each line).
    void run(std::istream& in, std::ostream& out);

    // Runs one line; returns its answer (empty for blank and comment lines).
    // Sets *quit when the line was `quit`.
    std::string execute(const std::string& line, bool* quit);

    // The line `--autoplay --frames N` prints at exit:
    // {"songs":[{"song":ID,"processed":P,...},...]}.
    static std::string resultsLine(const std::vector<HostRuntime::PlayResult>& results);

private:
    using Words = std::vector<CommandWord>;
    // A handler writes the answer's fields after "ok"; returning false with
    // *error makes the answer {"ok":false,"error":...}. Fields written on
    // failure are kept (until reports frame and time on time-out).
    using Handler = std::function<bool(const Words& args, JsonWriter& json, std::string* error)>;

    void add(const std::string& name, Handler handler);

    bool cmdFrames(const Words& a, JsonWriter& j, std::string* e);
    bool cmdSeconds(const Words& a, JsonWriter& j, std::string* e);
    bool cmdUntil(const Words& a, JsonWriter& j, std::string* e);
    bool cmdTouch(const Words& a, JsonWriter& j, std::string* e);
    bool cmdTap(const Words& a, JsonWriter& j, std::string* e);
    bool cmdClick(const Words& a, JsonWriter& j, std::string* e);
    bool cmdDrag(const Words& a, JsonWriter& j, std::string* e);
    bool cmdKey(const Words& a, JsonWriter& j, std::string* e);
    bool cmdDump(const Words& a, JsonWriter& j, std::string* e);
    bool cmdFind(const Words& a, JsonWriter& j, std::string* e);
    bool cmdCount(const Words& a, JsonWriter& j, std::string* e);
    bool cmdState(const Words& a, JsonWriter& j, std::string* e);
    bool cmdAudio(const Words& a, JsonWriter& j, std::string* e);
    bool cmdJava(const Words& a, JsonWriter& j, std::string* e);
    bool cmdJavaSet(const Words& a, JsonWriter& j, std::string* e);
    bool cmdNative(const Words& a, JsonWriter& j, std::string* e);
    bool cmdNotifications(const Words& a, JsonWriter& j, std::string* e);
    bool cmdLog(const Words& a, JsonWriter& j, std::string* e);
    bool cmdStore(const Words& a, JsonWriter& j, std::string* e);
    bool cmdAds(const Words& a, JsonWriter& j, std::string* e);
    bool cmdAutoplay(const Words& a, JsonWriter& j, std::string* e);
    bool cmdScreenshot(const Words& a, JsonWriter& j, std::string* e);

    void writeFrameAndTime(JsonWriter& j);
    // Seconds as a whole number of frames, rounded up.
    long framesForSeconds(double seconds) const;
    // A number of seconds from 0 up to kMaxFrames frames.
    bool readSeconds(const CommandWord& w, double* seconds) const;

    HostRuntime& runtime_;
    std::map<std::string, Handler> handlers_;
};

}  // namespace host
