/*
 * Fills a new texture inside Factory's callback, which accepts the names and sizes as given;
 * checking them is the caller's part.
 */
#include "engine/assets/Texture2D.h"

#include "engine/base/Factory.h"

namespace engine {

Texture2D* Texture2D::create(const std::string& fileName, const std::string& path, int pixelsWide,
                             int pixelsHigh) {
    return Factory::create<Texture2D>([&](Texture2D& t) {
        t.fileName_ = fileName;
        t.path_ = path;
        t.pixelsWide_ = pixelsWide;
        t.pixelsHigh_ = pixelsHigh;
        return true;
    });
}

}  // namespace engine
