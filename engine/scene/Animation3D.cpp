/*
 * Reads the model file, picks one animation entry by name and copies its name and duration, so the
 * object does not depend on the parsed data afterwards.
 */
#include "engine/scene/Animation3D.h"

#include "engine/base/Factory.h"
#include "engine/scene/Model3D.h"

namespace engine {

Animation3D* Animation3D::create(const std::string& file, const std::string& animationName) {
    Model3D::FileData data;
    if (!Model3D::readFile(file, &data)) return nullptr;  // logged
    const Model3D::AnimationInfo* found = nullptr;
    const bool wantDefault = animationName.empty() || animationName == "default";
    for (const Model3D::AnimationInfo& a : data.animations) {
        if (a.name == (wantDefault ? std::string("default") : animationName)) {
            found = &a;
            break;
        }
    }
    // Only a default request falls back to the first entry; an unknown explicit name gives null.
    if (!found && wantDefault && !data.animations.empty()) found = &data.animations.front();
    if (!found) return nullptr;
    return Factory::create<Animation3D>([&](Animation3D& a) {
        a.file_ = file;
        a.name_ = found->name;
        a.duration_ = found->duration;
        return true;
    });
}

}  // namespace engine
