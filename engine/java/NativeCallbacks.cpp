/*
 * Maps each exported name to its expected argument kinds and a handler, and runs the handler only
 * when a call matches them. add() fills the map; invoke() finds the entry, compares count and then
 * kinds, and calls.
 */
#include "engine/java/NativeCallbacks.h"

namespace engine {

NativeCallbacks* NativeCallbacks::getInstance() {
    // Allocated once and never deleted, so it stays usable while static objects are destroyed at
    // exit.
    static NativeCallbacks* instance = new NativeCallbacks();
    return instance;
}

bool NativeCallbacks::add(const std::string& exportedName, std::vector<JavaValue::Kind> argumentKinds,
                          Handler handler) {
    if (exportedName.empty()) return false;
    // Checked before the map is touched, so a rejected call leaves an earlier registration of that
    // name in place.
    for (JavaValue::Kind kind : argumentKinds) {
        if (kind == JavaValue::Kind::Void) return false;
    }
    entries_[exportedName] = Entry{std::move(argumentKinds), std::move(handler)};
    return true;
}

void NativeCallbacks::remove(const std::string& exportedName) {
    entries_.erase(exportedName);
}

bool NativeCallbacks::has(const std::string& exportedName) const {
    return entries_.count(exportedName) != 0;
}

bool NativeCallbacks::argumentKinds(const std::string& exportedName,
                                    std::vector<JavaValue::Kind>* out) const {
    auto it = entries_.find(exportedName);
    if (it == entries_.end()) return false;
    *out = it->second.kinds;
    return true;
}

bool NativeCallbacks::invoke(const std::string& exportedName, const JavaArgs& args) {
    auto it = entries_.find(exportedName);
    if (it == entries_.end()) return false;
    const auto& kinds = it->second.kinds;
    // Must come before the loop, which indexes kinds by the position in args.
    if (args.size() != kinds.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].kind != kinds[i]) return false;
    }
    // A copy, so a handler that re-registers or removes itself stays valid.
    Handler handler = it->second.handler;
    // An empty handler counts as a match and still answers true; calling it would throw
    // std::bad_function_call.
    if (handler) handler(args);
    return true;
}

std::vector<std::string> NativeCallbacks::names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

}  // namespace engine
