/*
 * Turns atlases into sprite frames and keeps them by name, each with the atlas that owns it.
 * Loading by file parses the plist, settles the texture path, gets the texture from TextureCache
 * and hands both to addSpriteFramesWithDictionary, which reads every frame into FrameData before
 * put stores the first. The plist string is the owner in frames_ and the entry in loadedFiles_,
 * compared as plain text, so loading, asking and removing must use the same spelling.
 */
#include "engine/assets/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

using Value = PlistParser::Value;

// The numbers of "{{x,y},{w,h}}", "{x,y}" or "{w,h}", in order.
std::vector<float> numbersIn(const std::string& text) {
    // Braces, commas and spaces merely separate: "{{2,3},{40,50}}" gives 2, 3, 40, 50. Nesting is
    // not checked; callers judge the text by the count alone.
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const float f = std::strtof(p, &end);
            // A lone sign or dot is no number, and strtof then leaves end at p. Stepping over it
            // keeps the loop moving.
            if (end == p) {
                ++p;
                continue;
            }
            // An overflowing number such as "1e999" counts as 0, so it keeps its place and the
            // later numbers do not shift.
            out.push_back(std::isfinite(f) ? f : 0.0f);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

bool readRect(const Value& v, Rect* out) {
    const std::vector<float> n = numbersIn(v.asString());
    if (n.size() != 4) return false;
    *out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

bool readPair(const Value& v, float* a, float* b) {
    const std::vector<float> n = numbersIn(v.asString());
    // On failure a and b stay untouched, and the callers fall back to a default of their own.
    if (n.size() != 2) return false;
    *a = n[0];
    *b = n[1];
    return true;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash stays on, so a file name can be appended directly: "ui/hero.plist" gives "ui/",
    // and a bare name gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct FrameData {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

bool readFrame(const Value& f, int format, FrameData* out, std::string* error) {
    if (!f.isDict()) {
        *error = "frame is not a dict";
        return false;
    }
    switch (format) {
        case 0: {
            out->rect = Rect(f["x"].asFloat(), f["y"].asFloat(), f["width"].asFloat(), f["height"].asFloat());
            out->offset = Vec2(f["offsetX"].asFloat(), f["offsetY"].asFloat());
            // The sign of an original size is dropped. If either side is zero, the pair is
            // replaced by the rect's size.
            const float ow = std::fabs(f["originalWidth"].asFloat());
            const float oh = std::fabs(f["originalHeight"].asFloat());
            out->originalSize = (ow > 0 && oh > 0) ? Size(ow, oh) : out->rect.size;
            return true;
        }
        case 1:
        case 2: {
            if (!readRect(f["frame"], &out->rect)) {
                *error = "bad 'frame'";
                return false;
            }
            // Format 1 shares this layout but has no rotation, so a "rotated" key is ignored
            // there.
            out->rotated = format == 2 && f["rotated"].asBool();
            float x = 0, y = 0;
            if (f.find("offset") && readPair(f["offset"], &x, &y)) out->offset = Vec2(x, y);
            float w = 0, h = 0;
            out->originalSize = readPair(f["sourceSize"], &w, &h) ? Size(w, h) : out->rect.size;
            return true;
        }
        case 3: {
            Rect textureRect;
            if (!readRect(f["textureRect"], &textureRect)) {
                *error = "bad 'textureRect'";
                return false;
            }
            float w = 0, h = 0;
            const Size spriteSize = readPair(f["spriteSize"], &w, &h) ? Size(w, h) : textureRect.size;
            // Only the position comes from textureRect. With {{10,20},{30,40}} and a spriteSize of
            // {28,38} the rect is 10, 20, 28, 38.
            out->rect = Rect(textureRect.origin, spriteSize);
            out->rotated = f["textureRotated"].asBool();
            float x = 0, y = 0;
            if (readPair(f["spriteOffset"], &x, &y)) out->offset = Vec2(x, y);
            out->originalSize = readPair(f["spriteSourceSize"], &w, &h) ? Size(w, h) : spriteSize;
            const Value& aliases = f["aliases"];
            if (aliases.isArray()) {
                for (size_t i = 0; i < aliases.size(); ++i) out->aliases.push_back(aliases.at(i).asString());
            }
            return true;
        }
        default:
            *error = "unsupported atlas format " + std::to_string(format);
            return false;
    }
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Created on first use and never deleted, so no frames are released during static destruction
    // at exit.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

void SpriteFrameCache::put(const std::string& name, SpriteFrame* frame, const std::string& owner) {
    // Only the first name sticks: an alias stored later shares the frame, which still reports its
    // main name.
    if (frame->getName().empty()) frame->setName(name);
    // The whole entry is replaced, owner included, so removing the atlas that had this name before
    // no longer touches it.
    frames_[name] = Entry{RefPtr<SpriteFrame>(frame), owner};
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // The empty owner keeps the frame out of reach when a named atlas is removed.
    if (frame && !name.empty()) put(name, frame, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const Value& atlas, Texture2D* texture,
                                                     const std::string& owner) {
    const Value* frames = atlas.find("frames");
    if (!texture || !frames || !frames->isDict()) {
        log("SpriteFrameCache: %s has no frames", owner.c_str());
        return false;
    }
    // Without metadata or a format key the lookups yield null values, and the atlas is read as
    // format 0.
    const int format = atlas["metadata"]["format"].asInt(0);
    // Read every frame first, so a bad atlas adds nothing.
    std::vector<std::pair<std::string, FrameData>> read;
    for (size_t i = 0; i < frames->size(); ++i) {
        FrameData data;
        std::string error;
        if (!readFrame(frames->at(i), format, &data, &error)) {
            log("SpriteFrameCache: %s: frame '%s': %s", owner.c_str(), frames->keyAt(i).c_str(),
                error.c_str());
            return false;
        }
        read.emplace_back(frames->keyAt(i), std::move(data));
    }
    for (const auto& entry : read) {
        const FrameData& d = entry.second;
        SpriteFrame* frame = SpriteFrame::create(texture, d.rect, d.rotated, d.offset, d.originalSize);
        put(entry.first, frame, owner);
        for (const std::string& alias : d.aliases) {
            // Aliases are further entries for the same frame object, with the same owner, so they
            // leave together with the atlas.
            if (!alias.empty()) put(alias, frame, owner);
        }
    }
    // Marked only once all frames are in; an atlas whose frames dict is empty counts as loaded
    // too.
    loadedFiles_.insert(owner);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addFromFile(plist, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // An empty name would make addFromFile consult the metadata, which this overload must not do.
    if (textureFile.empty()) {
        log("SpriteFrameCache: no texture named for %s", plist.c_str());
        return false;
    }
    return addFromFile(plist, textureFile);
}

bool SpriteFrameCache::addFromFile(const std::string& plist, const std::string& textureFile) {
    Value atlas;
    if (!PlistParser::parseFile(plist, &atlas)) return false;
    if (!atlas.isDict()) {
        log("SpriteFrameCache: %s is not an atlas", plist.c_str());
        return false;
    }
    std::string texturePath = textureFile;
    if (texturePath.empty()) {
        const Value& metadata = atlas["metadata"];
        std::string name = metadata["realTextureFileName"].asString();
        if (name.empty()) name = metadata["textureFileName"].asString();
        if (name.empty()) {
            // Without metadata the texture is the atlas' namesake.
            const size_t slash = plist.rfind('/');
            // "ui/hero.plist" becomes "hero.plist", then "hero", then "hero.png"; the directory is
            // put back below.
            name = plist.substr(slash == std::string::npos ? 0 : slash + 1);
            const size_t dot = name.rfind('.');
            if (dot != std::string::npos) name.resize(dot);
            name += ".png";
        }
        // Only a name found here is taken relative to the atlas; a texture file given by the
        // caller is used as it stands.
        texturePath = FileUtils::getInstance()->isAbsolutePath(name) ? name : directoryOf(plist) + name;
    }
    // The texture enters TextureCache before the frames are read, so it stays cached even if the
    // atlas is then refused.
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) return false;
    return addSpriteFramesWithDictionary(atlas, texture, plist);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    // The pointer is borrowed from the cache. A caller that needs the frame beyond its removal
    // must hold its own reference.
    return it == frames_.end() ? nullptr : it->second.frame.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedFiles_.count(plist) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    // The frames go once the cache is consistent again.
    std::vector<RefPtr<SpriteFrame>> released;
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second.owner == plist) {
            // The reference moves out before the entry is erased, so a destructor run by the last
            // release cannot disturb this loop.
            released.push_back(std::move(it->second.frame));
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    loadedFiles_.erase(plist);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    // Held until the function returns, so the frame is released after its entry has gone.
    // loadedFiles_ is left alone: the atlas still counts as loaded.
    const RefPtr<SpriteFrame> frame = std::move(it->second.frame);
    frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    std::unordered_map<std::string, Entry> old;
    // The old frames are released on return, when both containers are already empty.
    old.swap(frames_);
    loadedFiles_.clear();
}

}  // namespace engine
