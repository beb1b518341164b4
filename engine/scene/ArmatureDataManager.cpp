/*
 * Turns JSON export files into shared armature definitions and keeps them by name.
 * addArmatureFileInfo() first reads the armatures with their bones, then attaches the movements,
 * because key frames take missing values from the set-up bones. Results gather in a local list and
 * enter the registry only at the end, so a file that fails to parse leaves it untouched. Two maps
 * must agree: one from armature name to definition, the other from resolved path to the names that
 * file owns, which removal relies on.
 */
#include "engine/scene/ArmatureDataManager.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <unordered_set>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

using JsonValue = rapidjson::Value;

// Key frames and durations past a million frames (over four hours at 60 a
// second) are read as that many; negative ones as 0.
constexpr double kMaxFrame = 1000000.0;

// The limit is applied before the cast because converting a double outside int's range is
// undefined. Fractions are cut off: 12.9 becomes 12.
int frameNumber(double frames) {
    if (!(frames > 0.0)) return 0;  // NaN too
    return static_cast<int>(std::min(frames, kMaxFrame));
}

// A missing key and a value of another type both give the default, so an x written as a string
// reads as def. Like the two readers below, it needs obj to be a JSON object, which callers check
// first.
float num(const JsonValue& obj, const char* key, float def) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsNumber() ? static_cast<float>(it->value.GetDouble()) : def;
}

std::string str(const JsonValue& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString()) : std::string();
}

const JsonValue* array(const JsonValue& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

// Orders bones so that every parent comes before its children. A bone whose
// parent is unknown (or part of a cycle) goes on the armature itself.
void orderBones(const std::string& file, ArmatureData* data) {
    // Works in passes, each placing the bones whose parent is already placed. Listed as hand (on
    // arm), arm (on body), body, the first pass places body, the second arm, the third hand. Names
    // must be unique, as placed goes by name; readArmature() sees to that.
    std::vector<ArmatureBoneData> in = std::move(data->bones);
    std::vector<ArmatureBoneData> out;
    std::unordered_set<std::string> placed;
    std::unordered_set<std::string> known;
    for (const auto& b : in) known.insert(b.name);
    for (auto& b : in) {
        if (!b.parent.empty() && (!known.count(b.parent) || b.parent == b.name)) {
            log("ArmatureDataManager: '%s': bone '%s' has an unknown parent '%s'", file.c_str(),
                b.name.c_str(), b.parent.c_str());
            b.parent.clear();
        }
    }
    bool progress = true;
    while (out.size() < in.size() && progress) {
        progress = false;
        for (auto& b : in) {
            if (placed.count(b.name)) continue;
            if (b.parent.empty() || placed.count(b.parent)) {
                placed.insert(b.name);
                out.push_back(b);
                progress = true;
            }
        }
    }
    // A pass that placed nothing leaves only bones on a cycle or hanging below one. Each of them
    // loses its parent, so the result still holds every bone.
    if (out.size() < in.size()) {
        for (auto& b : in) {
            if (placed.count(b.name)) continue;
            log("ArmatureDataManager: '%s': bone '%s' is in a parent cycle", file.c_str(), b.name.c_str());
            b.parent.clear();
            placed.insert(b.name);
            out.push_back(b);
        }
    }
    data->bones = std::move(out);
}

// Fills data from one armature entry. Only a non-object or an empty name fails it; unusable bones
// are skipped one by one.
bool readArmature(const std::string& file, const std::string& folder, const JsonValue& a,
                  ArmatureData* data) {
    if (!a.IsObject()) return false;
    data->name = str(a, "name");
    data->file = file;
    if (data->name.empty()) return false;
    std::unordered_set<std::string> names;
    if (const JsonValue* bones = array(a, "bones")) {
        for (const JsonValue& b : bones->GetArray()) {
            if (!b.IsObject()) continue;
            ArmatureBoneData bone;
            bone.name = str(b, "name");
            // The first bone of a name wins. Parents and tracks refer to bones by name, so a
            // second one could not be told apart.
            if (bone.name.empty() || !names.insert(bone.name).second) {
                log("ArmatureDataManager: '%s': armature '%s' has a bone without a unique name", file.c_str(),
                    data->name.c_str());
                continue;
            }
            bone.parent = str(b, "parent");
            bone.x = num(b, "x", 0.0f);
            bone.y = num(b, "y", 0.0f);
            bone.scaleX = num(b, "scaleX", 1.0f);
            bone.scaleY = num(b, "scaleY", 1.0f);
            bone.rotation = num(b, "rotation", 0.0f);
            if (const JsonValue* displays = array(b, "displays")) {
                for (const JsonValue& d : displays->GetArray()) {
                    if (d.IsString() && d.GetStringLength() > 0)
                        bone.displays.push_back(folder + d.GetString());
                }
            }
            data->bones.push_back(std::move(bone));
        }
    }
    orderBones(file, data);
    return true;
}

ArmatureMovementData readMovement(const JsonValue& m, const ArmatureData& armature) {
    ArmatureMovementData movement;
    movement.name = str(m, "name");
    auto loop = m.FindMember("loop");
    movement.loop = loop != m.MemberEnd() && loop->value.IsBool() && loop->value.GetBool();
    int lastFrame = 0;
    if (const JsonValue* bones = array(m, "bones")) {
        for (const JsonValue& b : bones->GetArray()) {
            if (!b.IsObject()) continue;
            ArmatureMovementBoneData track;
            track.bone = str(b, "name");
            auto setup = std::find_if(armature.bones.begin(), armature.bones.end(),
                                      [&](const ArmatureBoneData& d) { return d.name == track.bone; });
            // The key frames of an unknown bone don't count towards lastFrame either.
            if (setup == armature.bones.end()) continue;  // no such bone: nothing to move
            if (const JsonValue* frames = array(b, "frames")) {
                for (const JsonValue& f : frames->GetArray()) {
                    if (!f.IsObject()) continue;
                    ArmatureKeyFrame k;
                    k.frame = frameNumber(num(f, "frame", 0.0f));
                    k.x = num(f, "x", setup->x);
                    k.y = num(f, "y", setup->y);
                    k.scaleX = num(f, "scaleX", setup->scaleX);
                    k.scaleY = num(f, "scaleY", setup->scaleY);
                    k.rotation = num(f, "rotation", setup->rotation);
                    k.opacity = std::min(255.0f, std::max(0.0f, num(f, "opacity", 255.0f)));
                    lastFrame = std::max(lastFrame, k.frame);
                    track.frames.push_back(k);
                }
            }
            // poseAt() searches by frame and needs ascending order. Being stable, the sort keeps
            // keys of the same frame in file order, so with keys at 0, 10, 10 and 20 the pose
            // jumps at 10 to the later of the two.
            std::stable_sort(
                track.frames.begin(), track.frames.end(),
                [](const ArmatureKeyFrame& a, const ArmatureKeyFrame& b) { return a.frame < b.frame; });
            // poseAt() reads the first and last key frame without a check, so an empty track must
            // not get through.
            if (!track.frames.empty()) movement.bones.push_back(std::move(track));
        }
    }
    auto duration = m.FindMember("durationFrames");
    if (duration != m.MemberEnd() && duration->value.IsNumber()) {
        // A given duration wins even over later keys: with 20 here and a last key at 30, playback
        // ends at 20, before reaching that key.
        movement.durationFrames = frameNumber(duration->value.GetDouble());
    } else {
        movement.durationFrames = lastFrame;
    }
    return movement;
}

}  // namespace

// The pointer leads into the movements vector, so it is good only while the definition lives and
// the list is unchanged.
const ArmatureMovementData* ArmatureData::findMovement(const std::string& movement) const {
    for (const auto& m : movements) {
        if (m.name == movement) return &m;
    }
    return nullptr;
}

ArmatureDataManager* ArmatureDataManager::getInstance() {
    // Created on first use and not deleted here, so it can still be used while other statics are
    // being destroyed.
    static ArmatureDataManager* instance = new ArmatureDataManager();
    return instance;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(file);
    if (path.empty()) {
        log("ArmatureDataManager: armature file '%s' not found", file.c_str());
        return false;
    }
    // Keyed by the resolved path, so two spellings of one file count as the same.
    if (files_.count(path)) return true;

    const std::string text = fu->getStringFromFile(path);
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        log("ArmatureDataManager: '%s' is not valid JSON (%s at %zu)", file.c_str(),
            rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return false;
    }
    const JsonValue* armatures = doc.IsObject() ? array(doc, "armatures") : nullptr;
    if (!armatures) {
        log("ArmatureDataManager: '%s' has no armatures", file.c_str());
        return false;
    }
    // Taken from the name as passed in, not from the resolved path: for ui/hero.ExportJson the
    // folder is ui/ and a display a.png becomes ui/a.png. Without a slash it is empty.
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);

    std::vector<std::shared_ptr<ArmatureData>> read;
    for (const JsonValue& a : armatures->GetArray()) {
        auto data = std::make_shared<ArmatureData>();
        if (readArmature(file, folder, a, data.get())) {
            read.push_back(std::move(data));
        } else {
            log("ArmatureDataManager: '%s' has an armature without a name", file.c_str());
        }
    }
    if (const JsonValue* animations = array(doc, "animations")) {
        for (const JsonValue& an : animations->GetArray()) {
            if (!an.IsObject()) continue;
            const std::string owner = str(an, "armature");
            auto target =
                std::find_if(read.begin(), read.end(), [&](const auto& d) { return d->name == owner; });
            if (target == read.end()) {
                log("ArmatureDataManager: '%s': animation for unknown armature '%s'", file.c_str(),
                    owner.c_str());
                continue;
            }
            if (const JsonValue* movements = array(an, "movements")) {
                for (const JsonValue& m : movements->GetArray()) {
                    if (!m.IsObject()) continue;
                    ArmatureMovementData movement = readMovement(m, **target);
                    if (movement.name.empty()) continue;
                    auto& list = (*target)->movements;
                    auto same = std::find_if(list.begin(), list.end(),
                                             [&](const auto& x) { return x.name == movement.name; });
                    // A repeated movement name replaces the earlier one in place, so names stay
                    // unique for findMovement() and the first position is kept.
                    if (same != list.end()) {
                        *same = std::move(movement);
                    } else {
                        list.push_back(std::move(movement));
                    }
                }
            }
        }
    }

    // Creates the entry even when no armature was read, so the file then counts as registered and
    // isn't read again.
    std::vector<std::string>& names = files_[path];
    for (auto& data : read) {
        // A name registered by another file moves to this one.
        for (auto& entry : files_) {
            if (entry.first == path) continue;
            auto& other = entry.second;
            // Without this, removing the other file later would erase the definition that now
            // belongs to this one.
            other.erase(std::remove(other.begin(), other.end(), data->name), other.end());
        }
        names.push_back(data->name);
        armatures_[data->name] = std::move(data);
    }
    return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    auto it = files_.find(path);
    if (it == files_.end()) return;
    for (const std::string& name : it->second) armatures_.erase(name);
    files_.erase(it);
}

bool ArmatureDataManager::isFileRegistered(const std::string& file) const {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    return !path.empty() && files_.count(path) != 0;
}

// Sharing ownership keeps the definition alive for its holder after it is removed or replaced
// here.
std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

void ArmatureDataManager::clear() {
    armatures_.clear();
    files_.clear();
}

}  // namespace engine
