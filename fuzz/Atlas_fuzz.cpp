// A sprite atlas: its property list turned into sprite frames.
#include <cstddef>
#include <cstdint>

#include "engine/assets/PlistParser.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/RefPtr.h"
#include "fuzz/FuzzSupport.h"

// Parses the input as a property list and, if that succeeds, loads the resulting dictionary into
// the shared frame cache against one texture.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpEngine();
    // Static, so the texture is created by the first input, after setUpEngine, and reused by the
    // later ones.
    static engine::RefPtr<engine::Texture2D> texture(
        engine::Texture2D::create("atlas.png", rbfuzz::scratchDir() + "atlas.png", 256, 128));
    engine::PlistParser::Value atlas;
    if (engine::PlistParser::parseData(reinterpret_cast<const char*>(data), size, &atlas)) {
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        frames->addSpriteFramesWithDictionary(atlas, texture.get(), "fuzz.plist");
        // The cache is a singleton, so it is emptied before the next input.
        frames->removeSpriteFrames();
    }
    rbfuzz::endInput();
    return 0;
}
