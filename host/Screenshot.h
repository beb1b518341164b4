// Screenshots for the driver's `screenshot FILE` and the `--screenshot`
// option: the running scene drawn off-screen (SDL's software renderer, no
// display needed) at the view's design size, written as a PNG.
#pragma once

#include <string>

namespace engine {
class View;
class Scene;
}  // namespace engine

namespace host {

class Screenshot {
public:
    // Draws `scene` as the view shows it now and writes `path` (replacing it
    // atomically). The off-screen renderer and its decoded pictures are kept
    // between calls while the design size stays the same. False with *error
    // without a scene or a view, when `path` names something other than a
    // regular file or lies in no existing folder (no folder is made), or
    // when the file cannot be written.
    static bool write(engine::Scene* scene, engine::View* view, const std::string& path, std::string* error);
    // Drops the kept renderer (before the engine shuts down, or in tests).
    static void release();
};

}  // namespace host
