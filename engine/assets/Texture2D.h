// A picture file known to the engine: its name and pixel size. No pixels are
// held here; a renderer decodes the file (through FileUtils, so scrambled
// files work) when it draws. Made by TextureCache.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Size.h"

namespace engine {

class Texture2D : public Ref {
public:
    static Texture2D* create(const std::string& fileName, const std::string& path, int pixelsWide,
                             int pixelsHigh);

    // The name it was asked for ("home/bg.png").
    const std::string& getFileName() const { return fileName_; }
    // The file it resolved to.
    const std::string& getPath() const { return path_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    // The pixel size in points (one pixel per point).
    Size getContentSize() const {
        return Size(static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_));
    }

protected:
    friend class Factory;
    Texture2D() = default;

private:
    std::string fileName_;
    std::string path_;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
};

}  // namespace engine
