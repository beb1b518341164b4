/*
 * Reads text commands line by line, runs them against the HostRuntime and answers in one-line JSON
 * objects. The constructor fills a table from command name to handler; execute splits a line,
 * looks up its first word and passes the remaining words, a JsonWriter and an error string to the
 * handler. The handler adds its own fields to the writer and returns whether it succeeded, and
 * execute puts "ok" and any error text in front of those fields. Among the handlers here only
 * frames, seconds, until and drag call advanceFrames; touches and keys are sent without moving the
 * frame count.
 */
#include "host/Driver.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>

#include "engine/base/Timing.h"
#include "engine/scene/Node.h"
#include "engine/storage/SettingsStore.h"
#include "host/AutoplayBot.h"
#include "host/HostRuntime.h"
#include "host/JsonWriter.h"
#include "host/SceneQuery.h"
#include "host/SongImport.h"

namespace host {
namespace {

// Reads the two words from index at onwards as a point. It only makes sure that both are there;
// refusing surplus words is left to the caller. The point is written only when both numbers are
// good.
bool parsePoint(const std::vector<CommandWord>& a, size_t at, engine::Vec2* p, std::string* e) {
    float x = 0;
    float y = 0;
    if (a.size() < at + 2 || !wordToFloat(a[at], &x) || !wordToFloat(a[at + 1], &y)) {
        *e = "expected X Y in design points";
        return false;
    }
    *p = engine::Vec2(x, y);
    return true;
}

// The type tag says which member of the value is looked at, so a bool is written as a JSON boolean
// and a string as a JSON string.
void writeStoreValue(JsonWriter& j, const engine::SettingsStore::Value& v) {
    using V = engine::SettingsStore::Value;
    switch (v.type) {
        case V::kBool:
            j.value(v.b);
            break;
        case V::kInt:
            j.value(v.i);
            break;
        case V::kFloat:
            j.value(v.f);
            break;
        case V::kDouble:
            j.value(v.d);
            break;
        case V::kString:
            j.value(v.s);
            break;
    }
}

// Void has no value to show and is written as null, which keeps its place in an argument list.
void writeJavaValue(JsonWriter& j, const engine::JavaValue& v) {
    using K = engine::JavaValue::Kind;
    switch (v.kind) {
        case K::Void:
            j.null();
            break;
        case K::Bool:
            j.value(v.b);
            break;
        case K::Int:
            j.value(v.i);
            break;
        case K::Long:
            j.value(v.l);
            break;
        case K::Float:
            j.value(v.f);
            break;
        case K::String:
            j.value(v.s);
            break;
    }
}

// Only the fields that go with the operation are written. An operation not listed here is reported
// by its name alone.
void writeAudioEvent(JsonWriter& j, const engine::AudioEvent& e) {
    j.beginObject();
    j.key("op").value(e.op);
    if (e.op == "playEffect" || e.op == "playMusic") {
        j.key("file").value(e.file);
        j.key("loop").value(e.loop);
    } else if (e.op == "preloadEffect" || e.op == "preloadMusic") {
        j.key("file").value(e.file);
    } else if (e.op == "seekMusic") {
        j.key("seconds").value(e.value);
    } else if (e.op == "musicVolume" || e.op == "effectsVolume") {
        // Volumes are narrowed to float before writing, whereas the seek position above is passed
        // on as it is.
        j.key("value").value(static_cast<float>(e.value));
    }
    j.endObject();
}

void writeJavaCall(JsonWriter& j, const engine::JavaCall& call) {
    j.beginObject();
    j.key("class").value(call.className);
    j.key("method").value(call.method);
    j.key("sig").value(call.signature);
    j.key("args").beginArray();
    for (const auto& a : call.args) writeJavaValue(j, a);
    j.endArray();
    j.endObject();
}

void writeStrings(JsonWriter& j, const char* key, const std::vector<std::string>& texts) {
    j.key(key).beginArray();
    for (const auto& text : texts) j.value(text);
    j.endArray();
}

}  // namespace

// Part of a frame counts as a whole one: at 60 frames a second 0.51 s is 30.6 frames and gives 31.
// Zero seconds comes out just below zero after the slack and rounds up to 0 frames.
long Driver::framesForSeconds(double seconds) const {
    // A microsecond of slack so that 0.5 s is 30 frames, not 31.
    return static_cast<long>(std::ceil((seconds - engine::kTimeTolerance) / runtime_.frameInterval()));
}

// The upper limit is kMaxFrames expressed in seconds, so whatever passes here turns into no more
// frames than the frames command accepts.
bool Driver::readSeconds(const CommandWord& w, double* seconds) const {
    return wordToReal(w, 0, static_cast<double>(kMaxFrames) * runtime_.frameInterval(), seconds);
}

// Gives one JSON object with a "songs" array, in the order of the results. With no results the
// array is empty but still there.
std::string Driver::resultsLine(const std::vector<HostRuntime::PlayResult>& results) {
    JsonWriter j;
    j.beginObject().key("songs").beginArray();
    for (const auto& r : results) {
        j.beginObject();
        j.key("song").value(r.song);
        j.key("processed").value(r.processed);
        j.key("notes").value(r.notes);
        j.key("stars").value(r.stars);
        j.key("score").value(r.score);
        j.key("perfectPlus").value(r.perfectPlus);
        j.key("perfect").value(r.perfect);
        j.key("great").value(r.great);
        j.endObject();
    }
    j.endArray().endObject();
    return j.str();
}

// Registers the handlers by command name. They hold this Driver's address, so they are good only
// while it lives at the same place.
Driver::Driver(HostRuntime& runtime) : runtime_(runtime) {
    using namespace std::placeholders;
// The three placeholders stand for the argument words, the field writer and the error text, which
// is why every cmd method bound here takes these three in this order.
#define RB_COMMAND(name, fn) add(name, std::bind(&Driver::fn, this, _1, _2, _3))
    RB_COMMAND("frames", cmdFrames);
    RB_COMMAND("seconds", cmdSeconds);
    RB_COMMAND("until", cmdUntil);
    RB_COMMAND("touch", cmdTouch);
    RB_COMMAND("tap", cmdTap);
    RB_COMMAND("click", cmdClick);
    RB_COMMAND("drag", cmdDrag);
    RB_COMMAND("key", cmdKey);
    RB_COMMAND("dump", cmdDump);
    RB_COMMAND("find", cmdFind);
    RB_COMMAND("count", cmdCount);
    RB_COMMAND("state", cmdState);
    RB_COMMAND("audio", cmdAudio);
    RB_COMMAND("java", cmdJava);
    RB_COMMAND("javaset", cmdJavaSet);
    RB_COMMAND("native", cmdNative);
    RB_COMMAND("notifications", cmdNotifications);
    RB_COMMAND("log", cmdLog);
    RB_COMMAND("store", cmdStore);
    RB_COMMAND("ads", cmdAds);
    RB_COMMAND("autoplay", cmdAutoplay);
    RB_COMMAND("screenshot", cmdScreenshot);
#undef RB_COMMAND
    // Import goes straight to SongImport and is not given the runtime.
    add("import", [](const Words& a, JsonWriter& j, std::string* e) { return SongImport::command(a, j, e); });
    add("background", [this](const Words& a, JsonWriter&, std::string* e) {
        if (!a.empty()) {
            *e = "background takes no arguments";
            return false;
        }
        runtime_.enterBackground();
        return true;
    });
    add("foreground", [this](const Words& a, JsonWriter&, std::string* e) {
        if (!a.empty()) {
            *e = "foreground takes no arguments";
            return false;
        }
        runtime_.enterForeground();
        return true;
    });
}

// Adding a name a second time replaces the earlier handler.
void Driver::add(const std::string& name, Handler handler) {
    handlers_[name] = std::move(handler);
}

// The loop ends on quit, on the end of the input or once the runtime has ended. The runtime is
// asked before getline, so no further line is taken from the input after it ends. The answer to
// quit itself is still written, because the flag is looked at only on the next round.
void Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    bool quit = false;
    while (!quit && !runtime_.isEnded() && std::getline(in, line)) {
        const std::string answer = execute(line, &quit);
        if (answer.empty()) continue;
        out << answer << '\n';
        // Flushed after each answer, so that a program on the other end of a pipe can wait for it
        // before sending its next command.
        out.flush();
    }
}

// Returns the answer without a line break, or an empty string for a line that needs none.
std::string Driver::execute(const std::string& line, bool* quit) {
    *quit = false;
    size_t first = line.find_first_not_of(" \t\r");
    // Blank lines and lines starting with # get no answer. Leaving here also means that a
    // successful split below yields at least one word, which makes words[0] valid.
    if (first == std::string::npos || line[first] == '#') return {};

    std::vector<CommandWord> words;
    std::string error;
    JsonWriter fields;
    // The object is opened here and closed after the handler, so handlers add keys only. It stays
    // empty when no handler runs.
    fields.beginObject();
    bool ok = false;
    if (!splitCommandWords(line, &words, &error)) {
        ok = false;
    } else if (words[0].quoted) {
        // A quoted name is refused even if its text matches a command, so "quit" in quotes does
        // not quit.
        error = "a command name is a plain word";
    } else if (words[0].text == "quit") {
        *quit = true;
        ok = true;
    } else {
        auto it = handlers_.find(words[0].text);
        if (it == handlers_.end()) {
            error = "unknown command '" + words[0].text + "'";
        } else {
            // The command name is dropped, so a handler's a[0] is the first argument.
            const Words args(words.begin() + 1, words.end());
            ok = it->second(args, fields, &error);
        }
    }
    fields.endObject();

    // Fields come after "ok" (and "error"): splice the handler's object in.
    std::string body = fields.str().substr(1, fields.str().size() - 2);
    // The outer braces were cut off above so that the handler's fields can follow: {"count":2}
    // becomes {"ok":true,"count":2}. A failed command keeps its fields too, placed after the
    // error.
    std::string answer = ok ? "{\"ok\":true" : "{\"ok\":false,\"error\":" + JsonWriter::quote(error);
    if (!body.empty()) answer += "," + body;
    answer += "}";
    return answer;
}

// Shared by the commands that advance time, so that their answers report where the run stands in
// the same two fields.
void Driver::writeFrameAndTime(JsonWriter& j) {
    j.key("frame").value(runtime_.frame());
    j.key("time").value(runtime_.time());
}

// N may be 0, which asks for no frames and simply reports the present frame and time.
bool Driver::cmdFrames(const Words& a, JsonWriter& j, std::string* e) {
    long long n = 0;
    if (a.size() != 1 || !wordToWhole(a[0], 0, kMaxFrames, &n)) {
        *e = "usage: frames N (0 <= N <= " + std::to_string(kMaxFrames) + ")";
        return false;
    }
    runtime_.advanceFrames(static_cast<long>(n));
    writeFrameAndTime(j);
    return true;
}

bool Driver::cmdSeconds(const Words& a, JsonWriter& j, std::string* e) {
    double s = 0;
    if (a.size() != 1 || !readSeconds(a[0], &s)) {
        *e = "usage: seconds S (S >= 0, at most " + std::to_string(kMaxFrames) + " frames)";
        return false;
    }
    runtime_.advanceFrames(framesForSeconds(s));
    writeFrameAndTime(j);
    return true;
}

// Looks for the node before each step, so one that is already there is reported without advancing.
// The frame and time are written on failure as well, which shows how far the wait got.
bool Driver::cmdUntil(const Words& a, JsonWriter& j, std::string* e) {
    double maxSeconds = 30;
    if (a.empty() || a.size() > 2 || (a.size() == 2 && !readSeconds(a[1], &maxSeconds))) {
        *e = "usage: until NAME [MAX_S] (MAX_S >= 0, at most " + std::to_string(kMaxFrames) + " frames)";
        return false;
    }
    const std::string& name = a[0].text;
    const long limit = framesForSeconds(maxSeconds);
    // With MAX_S of 0.5 at 60 frames a second the limit is 30 frames, and the scene is looked at
    // up to 31 times: once at the start and once after each frame. The scene is fetched anew each
    // time, so a change of scene during the wait is followed.
    for (long i = 0;; ++i) {
        if (SceneQuery::count(runtime_.runningScene(), name) > 0) {
            writeFrameAndTime(j);
            return true;
        }
        // The limit is tested after the look at the scene, so a node that appears in the last
        // allowed frame still counts.
        if (i >= limit || runtime_.isEnded()) break;
        runtime_.advanceFrames(1);
    }
    writeFrameAndTime(j);
    *e = "no node named '" + name + "' appeared";
    return false;
}

// Sends a single touch step and leaves the frames to the caller, so a press can be held by putting
// a frames command between down and up.
bool Driver::cmdTouch(const Words& a, JsonWriter&, std::string* e) {
    if (a.empty()) {
        *e = "usage: touch down|move|up X Y, or touch cancel";
        return false;
    }
    const std::string& kind = a[0].text;
    // Cancel is handled first because it is the one kind without a point.
    if (kind == "cancel") {
        if (a.size() != 1) {
            *e = "touch cancel takes no point";
            return false;
        }
        runtime_.touchCancel();
        return true;
    }
    engine::Vec2 p;
    if (a.size() != 3 || !parsePoint(a, 1, &p, e)) {
        // With the wrong number of words parsePoint is never called and the error is still empty,
        // since execute starts it that way. If parsePoint ran, its own message is kept.
        if (e->empty()) *e = "usage: touch down|move|up X Y";
        return false;
    }
    if (kind == "down") {
        runtime_.touchDown(p);
    } else if (kind == "move") {
        runtime_.touchMove(p);
    } else if (kind == "up") {
        runtime_.touchUp(p);
    } else {
        *e = "touch needs down, move, up or cancel";
        return false;
    }
    return true;
}

// Down and up are sent back to back with no frame between them. Use touch down, frames and touch
// up for a press that lasts.
bool Driver::cmdTap(const Words& a, JsonWriter&, std::string* e) {
    engine::Vec2 p;
    if (a.size() != 2 || !parsePoint(a, 0, &p, e)) {
        *e = "usage: tap X Y";
        return false;
    }
    runtime_.touchDown(p);
    runtime_.touchUp(p);
    return true;
}

// Finds the node by name and taps its middle. It succeeds once the touch is sent, so it does not
// tell whether the node reacted or something in front took the touch.
bool Driver::cmdClick(const Words& a, JsonWriter& j, std::string* e) {
    if (a.size() != 1) {
        *e = "usage: click NAME";
        return false;
    }
    engine::Node* node = SceneQuery::findTopmost(runtime_.runningScene(), a[0].text, true);
    if (!node) {
        *e = "no visible node named '" + a[0].text + "'";
        return false;
    }
    const engine::Size& size = node->getContentSize();
    // The middle is taken in the node's own space and then converted, so the position, scale and
    // rotation of the node and its parents are accounted for. The point is also put in the answer.
    const engine::Vec2 centre = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    j.key("x").value(centre.x);
    j.key("y").value(centre.y);
    runtime_.touchDown(centre);
    runtime_.touchUp(centre);
    return true;
}

// Unlike tap, this advances the game by STEPS frames while the finger is down.
bool Driver::cmdDrag(const Words& a, JsonWriter&, std::string* e) {
    engine::Vec2 from;
    engine::Vec2 to;
    long long steps = 0;
    if (a.size() != 5 || !parsePoint(a, 0, &from, e) || !parsePoint(a, 2, &to, e) ||
        !wordToWhole(a[4], 1, kMaxFrames, &steps)) {
        *e = "usage: drag X1 Y1 X2 Y2 STEPS (1 <= STEPS <= " + std::to_string(kMaxFrames) + ")";
        return false;
    }
    runtime_.touchDown(from);
    for (long long k = 1; k <= steps; ++k) {
        // k starts at 1, as the finger is already at the start point, and the last t is exactly 1.
        // A drag from x 0 to x 100 in 4 steps moves to 25, 50, 75 and 100, with one frame after
        // each.
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        runtime_.touchMove(engine::Vec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        runtime_.advanceFrames(1);
    }
    // The finger is lifted after the last frame, so that frame still runs with the finger down at
    // the end point.
    runtime_.touchUp(to);
    return true;
}

// The check admits just two words, so a word that is not "back" must be "menu" when the key is
// chosen below.
bool Driver::cmdKey(const Words& a, JsonWriter&, std::string* e) {
    if (a.size() != 1 || (a[0].text != "back" && a[0].text != "menu")) {
        *e = "usage: key back|menu";
        return false;
    }
    runtime_.pressKey(a[0].text == "back" ? HostRuntime::Key::Back : HostRuntime::Key::Menu);
    return true;
}

// Without a name it starts at the scene itself, otherwise at the node found by that name.
bool Driver::cmdDump(const Words& a, JsonWriter& j, std::string* e) {
    engine::Node* scene = runtime_.runningScene();
    if (a.size() > 1) {
        *e = "usage: dump [NAME]";
        return false;
    }
    if (!scene) {
        *e = "no running scene";
        return false;
    }
    engine::Node* node = a.empty() ? scene : SceneQuery::findTopmost(scene, a[0].text, false);
    // The scene is known to exist here, so a null node means that a name was given and a[0] can be
    // read for the message.
    if (!node) {
        *e = "no node named '" + a[0].text + "'";
        return false;
    }
    j.key("node");
    SceneQuery::write(j, node, true);
    return true;
}

// Unlike dump it needs a name, and it adds the path of names that leads to the node, which helps
// to tell apart nodes that share a name.
bool Driver::cmdFind(const Words& a, JsonWriter& j, std::string* e) {
    if (a.size() != 1) {
        *e = "usage: find NAME";
        return false;
    }
    engine::Node* scene = runtime_.runningScene();
    engine::Node* node = SceneQuery::findTopmost(scene, a[0].text, false);
    if (!node) {
        *e = "no node named '" + a[0].text + "'";
        return false;
    }
    j.key("node");
    SceneQuery::write(j, node, false);
    j.key("path").beginArray();
    for (const auto& name : SceneQuery::path(scene, node)) j.value(name);
    j.endArray();
    return true;
}

// Finding nothing is a good answer here, with a count of 0, whereas find reports it as an error.
bool Driver::cmdCount(const Words& a, JsonWriter& j, std::string* e) {
    if (a.size() != 1) {
        *e = "usage: count NAME";
        return false;
    }
    j.key("count").value(SceneQuery::count(runtime_.runningScene(), a[0].text));
    return true;
}

bool Driver::cmdState(const Words& a, JsonWriter& j, std::string* e) {
    if (!a.empty()) {
        *e = "state takes no arguments";
        return false;
    }
    // One snapshot is taken and all fields come from it, so they belong to the same moment.
    const HostRuntime::State s = runtime_.state();
    j.key("scene").value(s.scene);
    j.key("design").beginArray().value(s.design.width).value(s.design.height).endArray();
    j.key("frameSize").beginArray().value(s.frameWidth).value(s.frameHeight).endArray();
    j.key("frame").value(s.frame);
    j.key("time").value(s.time);
    j.key("clock").value(s.clock);
    j.key("music").beginObject();
    j.key("file").value(s.music.file);
    j.key("playing").value(s.music.playing);
    j.key("paused").value(s.music.paused);
    j.key("position").value(s.music.position);
    // The volume is kept beside the track in the state but is written inside the music object,
    // while the effects volume stays at the top level.
    j.key("volume").value(s.musicVolume);
    j.key("loop").value(s.music.loop);
    j.endObject();
    j.key("effectsVolume").value(s.effectsVolume);
    return true;
}

bool Driver::cmdAudio(const Words& a, JsonWriter& j, std::string* e) {
    if (!a.empty()) {
        *e = "audio takes no arguments";
        return false;
    }
    // The array is written even when there are no events, so a reader can rely on the key. The
    // calls of the java command are written the same way.
    j.key("events").beginArray();
    for (const auto& event : runtime_.takeAudioEvents()) writeAudioEvent(j, event);
    j.endArray();
    return true;
}

bool Driver::cmdJava(const Words& a, JsonWriter& j, std::string* e) {
    if (!a.empty()) {
        *e = "java takes no arguments";
        return false;
    }
    j.key("calls").beginArray();
    for (const auto& call : runtime_.takeJavaCalls()) writeJavaCall(j, call);
    j.endArray();
    return true;
}

// Sets what the Java side answers for one method of one class. The form of VALUE settles its type:
// 5 is a long, 5.0 a float and "5" in quotes a string.
bool Driver::cmdJavaSet(const Words& a, JsonWriter&, std::string* e) {
    if (a.size() != 3) {
        *e = "usage: javaset CLASS METHOD VALUE";
        return false;
    }
    engine::JavaValue value;
    if (!wordToJavaAnswer(a[2], &value)) {
        *e = "VALUE is true, false, a number or a JSON string";
        return false;
    }
    runtime_.setJavaAnswer(a[0].text, a[1].text, value);
    return true;
}

// Calls a native callback by name. The name, the argument count and every argument are checked
// before anything is invoked, so a bad last argument does not leave a half-made call.
bool Driver::cmdNative(const Words& a, JsonWriter&, std::string* e) {
    if (a.empty()) {
        *e = "usage: native NAME [ARG ...]";
        return false;
    }
    const std::string& name = a[0].text;
    std::vector<engine::JavaValue::Kind> kinds;
    if (!runtime_.nativeArgumentKinds(name, &kinds)) {
        *e = "no native callback named " + name;
        return false;
    }
    // The first word is the callback's name, hence the minus one: a callback of two arguments
    // needs three words here.
    if (kinds.size() != a.size() - 1) {
        *e = name + " takes " + std::to_string(kinds.size()) + " argument(s)";
        return false;
    }
    engine::JavaArgs values(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        // The words are shifted by one against the kinds because of the name, and the message
        // counts arguments from 1 in the same way.
        if (!wordToJavaValue(a[i + 1], kinds[i], &values[i])) {
            *e = "argument " + std::to_string(i + 1) + " must be " + javaKindDescription(kinds[i]);
            return false;
        }
    }
    return runtime_.invokeNative(name, values);
}

bool Driver::cmdNotifications(const Words& a, JsonWriter& j, std::string* e) {
    if (!a.empty()) {
        *e = "notifications takes no arguments";
        return false;
    }
    writeStrings(j, "posted", runtime_.takeNotifications());
    return true;
}

bool Driver::cmdLog(const Words& a, JsonWriter& j, std::string* e) {
    if (!a.empty()) {
        *e = "log takes no arguments";
        return false;
    }
    writeStrings(j, "lines", runtime_.takeLogLines());
    return true;
}

// Reads and writes the settings store directly, without going through the runtime. Each form is
// matched by its sub-command and its word count together, so a known sub-command with too few or
// too many words falls through to the usage text.
bool Driver::cmdStore(const Words& a, JsonWriter& j, std::string* e) {
    auto* store = engine::SettingsStore::getInstance();
    // No arguments at all become an empty sub-command, which matches no form and so ends at the
    // usage text too.
    const std::string sub = a.empty() ? std::string() : a[0].text;
    if (sub == "get" && a.size() == 2) {
        engine::SettingsStore::Value v;
        // A missing key is no error: the answer has present false and a null value, so it can be
        // told apart from a stored empty string or zero.
        const bool present = store->getValue(a[1].text, &v);
        j.key("present").value(present);
        j.key("value");
        if (present) {
            writeStoreValue(j, v);
        } else {
            j.null();
        }
        return true;
    }
    if (sub == "dump" && a.size() == 1) {
        j.key("values").beginObject();
        for (const auto& [key, value] : store->allValues()) {
            // The store's own keys become the keys of the JSON object, and each value keeps its
            // stored type.
            j.key(key);
            writeStoreValue(j, value);
        }
        j.endObject();
        return true;
    }
    // The type is given by the caller and not guessed from the value, so 1 can be stored as an
    // int, a float, a double or a string.
    if (sub == "set" && a.size() == 4) {
        const std::string& key = a[1].text;
        const std::string& type = a[2].text;
        const CommandWord& v = a[3];
        bool stored = false;
        if (type == "bool") {
            if (v.text != "true" && v.text != "false") {
                *e = "a bool is true or false";
                return false;
            }
            stored = store->setBoolForKey(key, v.text == "true");
        } else if (type == "int") {
            long long n = 0;
            if (!wordToWhole(v, INT32_MIN, INT32_MAX, &n)) {
                *e = "an int is a whole number in 32 bits";
                return false;
            }
            // The cast loses nothing, because the range was limited to 32 bits above.
            stored = store->setIntegerForKey(key, static_cast<int>(n));
        } else if (type == "float") {
            float f = 0;
            if (!wordToFloat(v, &f)) {
                *e = "a float is a finite number within a float's range";
                return false;
            }
            stored = store->setFloatForKey(key, f);
        } else if (type == "double") {
            double d = 0;
            if (!wordToReal(v, -DBL_MAX, DBL_MAX, &d)) {
                *e = "a double is a finite number";
                return false;
            }
            stored = store->setDoubleForKey(key, d);
        } else if (type == "string") {
            // A plain word will do for a string without spaces; quotes are needed for spaces or an
            // empty text.
            stored = store->setStringForKey(key, v.text);
        } else {
            *e = "type is bool, int, float, double or string";
            return false;
        }
        // The setters' result is checked in one place for all types, so a value that did not reach
        // the file is reported as a failed command.
        if (!stored) {
            *e = "the value is kept in memory only: the store file could not be written";
            return false;
        }
        return true;
    }
    *e = "usage: store get KEY | store set KEY bool|int|float|double|string VALUE | store dump";
    return false;
}

bool Driver::cmdAds(const Words& a, JsonWriter&, std::string* e) {
    engine::SimulatedJava::AdsMode mode;
    // The mode has no value until the parse succeeds, so it is used only after this check.
    if (a.size() != 1 || !engine::SimulatedJava::parseAdsMode(a[0].text, &mode)) {
        *e = "usage: ads viewed|canceled|none";
        return false;
    }
    runtime_.setAdsMode(mode);
    return true;
}

bool Driver::cmdAutoplay(const Words& a, JsonWriter&, std::string* e) {
    AutoplayBot::Mode mode;
    // The bot's own parser decides which words are modes, so a new mode has to be added there and
    // in the usage text below.
    if (a.size() != 1 || !AutoplayBot::parseMode(a[0].text, &mode)) {
        *e = "usage: autoplay on|off|song";
        return false;
    }
    runtime_.setAutoplay(mode);
    return true;
}

bool Driver::cmdScreenshot(const Words& a, JsonWriter& j, std::string* e) {
    if (a.size() != 1) {
        *e = "usage: screenshot FILE";
        return false;
    }
    // The error string is passed on, so that a failure can be explained by the runtime itself. The
    // file name goes into the answer only after success.
    if (!runtime_.screenshot(a[0].text, e)) return false;
    j.key("file").value(a[0].text);
    return true;
}

}  // namespace host
