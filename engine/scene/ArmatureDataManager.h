// The registry of armature definitions read from `.ExportJson` export files
// (our JSON form: armatures with their bones, animations with their
// movements and key frames). Armature::create(name) builds from what is
// registered here. Singleton for the process; main thread only.
//
// Key frames hold a bone's full local transform (position, scale, rotation,
// opacity); a value a key frame leaves out is the bone's set-up value
// (opacity 255). Display pictures are file names relative to the export
// file's folder; they are stored here already joined to that folder.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct ArmatureBoneData {
    std::string name;
    std::string parent;  // empty for a bone on the armature itself
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;              // degrees, clockwise
    std::vector<std::string> displays;  // the first one is shown
};

struct ArmatureKeyFrame {
    int frame = 0;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    float opacity = 255.0f;  // 0..255
};

struct ArmatureMovementBoneData {
    std::string bone;
    std::vector<ArmatureKeyFrame> frames;  // by frame, ascending
};

struct ArmatureMovementData {
    std::string name;
    int durationFrames = 0;  // at 60 frames per second
    bool loop = false;
    std::vector<ArmatureMovementBoneData> bones;
};

struct ArmatureData {
    std::string name;
    std::string file;                     // the export file it came from
    std::vector<ArmatureBoneData> bones;  // parents before their children
    std::vector<ArmatureMovementData> movements;

    const ArmatureMovementData* findMovement(const std::string& movement) const;
};

class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();

    // Reads an export file through FileUtils and registers its armatures
    // (an armature of the same name from another file is replaced). A file
    // already registered is not read again. False, with one log line, for a
    // missing or malformed file.
    bool addArmatureFileInfo(const std::string& file);
    // Forgets the armatures of a file (armatures already built keep theirs).
    void removeArmatureFileInfo(const std::string& file);
    bool isFileRegistered(const std::string& file) const;

    // Null when no armature of that name is registered.
    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    size_t getArmatureCount() const { return armatures_.size(); }

    // Forgets everything (tests).
    void clear();

private:
    ArmatureDataManager() = default;

    std::unordered_map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    // Resolved file path → names of the armatures it registered.
    std::unordered_map<std::string, std::vector<std::string>> files_;
};

}  // namespace engine
