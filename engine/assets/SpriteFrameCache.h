// Sprite frames by name, mostly read from property-list atlases (formats 0 to
// 3 of the common atlas layout: a "frames" dict and a "metadata" dict naming
// the texture, which is looked up beside the atlas). Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/PlistParser.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Adds every frame of the atlas, on the texture its metadata names.
    // False, with a log line, when the atlas or its texture cannot be read
    // (no frame is added then). A name already present is replaced.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same on a given texture file.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // From an already parsed atlas; `owner` is what removeSpriteFramesFromFile
    // later names.
    bool addSpriteFramesWithDictionary(const PlistParser::Value& atlas, Texture2D* texture,
                                       const std::string& owner);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null when absent (no log: callers probe the cache).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    size_t getSpriteFrameCount() const { return frames_.size(); }

    // Removes the frames that the atlas added (and that no later file replaced).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;

    struct Entry {
        RefPtr<SpriteFrame> frame;
        std::string owner;  // the atlas it came from, or empty
    };

    bool addFromFile(const std::string& plist, const std::string& textureFile);
    void put(const std::string& name, SpriteFrame* frame, const std::string& owner);

    std::unordered_map<std::string, Entry> frames_;
    std::unordered_set<std::string> loadedFiles_;
};

}  // namespace engine
