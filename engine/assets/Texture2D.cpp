#include "engine/assets/Texture2D.h"

namespace engine {

Texture2D* Texture2D::create(const std::string& fileName, const std::string& path, int pixelsWide,
                             int pixelsHigh) {
    auto* t = new Texture2D(fileName, path, pixelsWide, pixelsHigh);
    t->autorelease();
    return t;
}

}  // namespace engine
