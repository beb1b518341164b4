// One named animation of a model file (see Model3D): its name and length.
// Played on a model by Animate3D.
#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Animation3D : public Ref {
public:
    // The animation `animationName` of a model file; "" or "default" means
    // the file's unnamed ("default") animation, or its first one when it has
    // none of that name. Null when the file has no such animation (quietly)
    // or is missing or not a model (logged).
    static Animation3D* create(const std::string& file, const std::string& animationName = "");

    const std::string& getFile() const { return file_; }
    const std::string& getName() const { return name_; }
    float getDuration() const { return duration_; }

protected:
    friend class Factory;
    Animation3D() = default;

private:
    std::string file_;
    std::string name_;
    float duration_ = 0.0f;
};

}  // namespace engine
