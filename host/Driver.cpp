#include "host/Driver.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/storage/SettingsStore.h"
#include "host/HostRuntime.h"
#include "host/JsonWriter.h"
#include "host/SceneQuery.h"

namespace host {
namespace {

bool parseReal(const CommandWord& w, double* out) {
    if (w.quoted || w.text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(w.text.c_str(), &end);
    if (end != w.text.c_str() + w.text.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool parseWhole(const CommandWord& w, long* out) {
    if (w.quoted || w.text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(w.text.c_str(), &end, 10);
    if (end != w.text.c_str() + w.text.size()) return false;
    *out = v;
    return true;
}

bool parsePoint(const std::vector<CommandWord>& a, size_t at, engine::Vec2* p, std::string* e) {
    double x = 0;
    double y = 0;
    if (a.size() < at + 2 || !parseReal(a[at], &x) || !parseReal(a[at + 1], &y)) {
        *e = "expected X Y in design points";
        return false;
    }
    *p = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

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

long framesForSeconds(double seconds) {
    // A microsecond of slack so that 0.5 s is 30 frames, not 31.
    return static_cast<long>(std::ceil(seconds * 60.0 - 1e-6));
}

}  // namespace

Driver::Driver(HostRuntime& runtime) : runtime_(runtime) {
    using namespace std::placeholders;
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

void Driver::add(const std::string& name, Handler handler) {
    handlers_[name] = std::move(handler);
}

void Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    bool quit = false;
    while (!quit && !runtime_.isEnded() && std::getline(in, line)) {
        const std::string answer = execute(line, &quit);
        if (answer.empty()) continue;
        out << answer << '\n';
        out.flush();
    }
}

std::string Driver::execute(const std::string& line, bool* quit) {
    *quit = false;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') return {};

    std::vector<CommandWord> words;
    std::string error;
    JsonWriter fields;
    fields.beginObject();
    bool ok = false;
    if (!splitCommandWords(line, &words, &error)) {
        ok = false;
    } else if (words[0].quoted) {
        error = "a command name is a plain word";
    } else if (words[0].text == "quit") {
        *quit = true;
        ok = true;
    } else {
        auto it = handlers_.find(words[0].text);
        if (it == handlers_.end()) {
            error = "unknown command '" + words[0].text + "'";
        } else {
            const Words args(words.begin() + 1, words.end());
            ok = it->second(args, fields, &error);
        }
    }
    fields.endObject();

    // Fields come after "ok" (and "error"): splice the handler's object in.
    std::string body = fields.str().substr(1, fields.str().size() - 2);
    std::string answer = ok ? "{\"ok\":true" : "{\"ok\":false,\"error\":" + JsonWriter::quote(error);
    if (!body.empty()) answer += "," + body;
    answer += "}";
    return answer;
}

void Driver::writeFrameAndTime(JsonWriter& j) {
    j.key("frame").value(runtime_.frame());
    j.key("time").value(runtime_.time());
}

bool Driver::cmdFrames(const Words& a, JsonWriter& j, std::string* e) {
    long n = 0;
    if (a.size() != 1 || !parseWhole(a[0], &n) || n < 0) {
        *e = "usage: frames N (N >= 0)";
        return false;
    }
    runtime_.advanceFrames(n);
    writeFrameAndTime(j);
    return true;
}

bool Driver::cmdSeconds(const Words& a, JsonWriter& j, std::string* e) {
    double s = 0;
    if (a.size() != 1 || !parseReal(a[0], &s) || s < 0) {
        *e = "usage: seconds S (S >= 0)";
        return false;
    }
    runtime_.advanceFrames(framesForSeconds(s));
    writeFrameAndTime(j);
    return true;
}

bool Driver::cmdUntil(const Words& a, JsonWriter& j, std::string* e) {
    double maxSeconds = 30;
    if (a.empty() || a.size() > 2 || (a.size() == 2 && (!parseReal(a[1], &maxSeconds) || maxSeconds < 0))) {
        *e = "usage: until NAME [MAX_S]";
        return false;
    }
    const std::string& name = a[0].text;
    const long limit = framesForSeconds(maxSeconds);
    for (long i = 0;; ++i) {
        if (SceneQuery::count(runtime_.runningScene(), name) > 0) {
            writeFrameAndTime(j);
            return true;
        }
        if (i >= limit || runtime_.isEnded()) break;
        runtime_.advanceFrames(1);
    }
    writeFrameAndTime(j);
    *e = "no node named '" + name + "' appeared";
    return false;
}

bool Driver::cmdTouch(const Words& a, JsonWriter&, std::string* e) {
    if (a.empty()) {
        *e = "usage: touch down|move|up X Y, or touch cancel";
        return false;
    }
    const std::string& kind = a[0].text;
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
    const engine::Vec2 centre = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    j.key("x").value(centre.x);
    j.key("y").value(centre.y);
    runtime_.touchDown(centre);
    runtime_.touchUp(centre);
    return true;
}

bool Driver::cmdDrag(const Words& a, JsonWriter&, std::string* e) {
    engine::Vec2 from;
    engine::Vec2 to;
    long steps = 0;
    if (a.size() != 5 || !parsePoint(a, 0, &from, e) || !parsePoint(a, 2, &to, e) ||
        !parseWhole(a[4], &steps) || steps < 1) {
        *e = "usage: drag X1 Y1 X2 Y2 STEPS (STEPS >= 1)";
        return false;
    }
    runtime_.touchDown(from);
    for (long k = 1; k <= steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        runtime_.touchMove(engine::Vec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        runtime_.advanceFrames(1);
    }
    runtime_.touchUp(to);
    return true;
}

bool Driver::cmdKey(const Words& a, JsonWriter&, std::string* e) {
    if (a.size() != 1 || (a[0].text != "back" && a[0].text != "menu")) {
        *e = "usage: key back|menu";
        return false;
    }
    runtime_.pressKey(a[0].text == "back" ? HostRuntime::Key::Back : HostRuntime::Key::Menu);
    return true;
}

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
    if (!node) {
        *e = "no node named '" + a[0].text + "'";
        return false;
    }
    j.key("node");
    SceneQuery::write(j, node, true);
    return true;
}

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
    runtime_.writeState(j);
    return true;
}

bool Driver::cmdAudio(const Words& a, JsonWriter& j, std::string* e) {
    if (!a.empty()) {
        *e = "audio takes no arguments";
        return false;
    }
    runtime_.writeAudioEvents(j);
    return true;
}

bool Driver::cmdJava(const Words& a, JsonWriter& j, std::string* e) {
    if (!a.empty()) {
        *e = "java takes no arguments";
        return false;
    }
    runtime_.writeJavaCalls(j);
    return true;
}

bool Driver::cmdJavaSet(const Words& a, JsonWriter&, std::string* e) {
    if (a.size() != 3) {
        *e = "usage: javaset CLASS METHOD VALUE";
        return false;
    }
    return runtime_.setJavaAnswer(a[0].text, a[1].text, a[2], e);
}

bool Driver::cmdNative(const Words& a, JsonWriter&, std::string* e) {
    if (a.empty()) {
        *e = "usage: native NAME [ARG ...]";
        return false;
    }
    return runtime_.invokeNative(a[0].text, Words(a.begin() + 1, a.end()), e);
}

bool Driver::cmdNotifications(const Words& a, JsonWriter& j, std::string* e) {
    if (!a.empty()) {
        *e = "notifications takes no arguments";
        return false;
    }
    j.key("posted").beginArray();
    for (const auto& name : runtime_.takeNotifications()) j.value(name);
    j.endArray();
    return true;
}

bool Driver::cmdLog(const Words& a, JsonWriter& j, std::string* e) {
    if (!a.empty()) {
        *e = "log takes no arguments";
        return false;
    }
    j.key("lines").beginArray();
    for (const auto& line : runtime_.takeLogLines()) j.value(line);
    j.endArray();
    return true;
}

bool Driver::cmdStore(const Words& a, JsonWriter& j, std::string* e) {
    auto* store = engine::SettingsStore::getInstance();
    const std::string sub = a.empty() ? std::string() : a[0].text;
    if (sub == "get" && a.size() == 2) {
        engine::SettingsStore::Value v;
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
            j.key(key);
            writeStoreValue(j, value);
        }
        j.endObject();
        return true;
    }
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
            long n = 0;
            if (!parseWhole(v, &n) || n < INT32_MIN || n > INT32_MAX) {
                *e = "an int is a whole number in 32 bits";
                return false;
            }
            stored = store->setIntegerForKey(key, static_cast<int>(n));
        } else if (type == "float" || type == "double") {
            double d = 0;
            if (!parseReal(v, &d)) {
                *e = "expected a number";
                return false;
            }
            stored = type == "float" ? store->setFloatForKey(key, static_cast<float>(d))
                                     : store->setDoubleForKey(key, d);
        } else if (type == "string") {
            stored = store->setStringForKey(key, v.text);
        } else {
            *e = "type is bool, int, float, double or string";
            return false;
        }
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
    if (a.size() != 1 || !runtime_.setAdsMode(a[0].text)) {
        *e = "usage: ads viewed|canceled|none";
        return false;
    }
    return true;
}

bool Driver::cmdAutoplay(const Words& a, JsonWriter&, std::string* e) {
    if (a.size() != 1 || (a[0].text != "on" && a[0].text != "off" && a[0].text != "song")) {
        *e = "usage: autoplay on|off|song";
        return false;
    }
    return runtime_.setAutoplay(a[0].text, e);
}

bool Driver::cmdScreenshot(const Words& a, JsonWriter& j, std::string* e) {
    if (a.size() != 1) {
        *e = "usage: screenshot FILE";
        return false;
    }
    if (!runtime_.screenshot(a[0].text, e)) return false;
    j.key("file").value(a[0].text);
    return true;
}

}  // namespace host
