/*
 * Draws a scene off-screen and saves it as a PNG. Scene, view and path are checked before any
 * drawing; then a renderer of the view's design size draws and writes the file. That renderer sits
 * in a function-local static shared by write and release, and is kept until release or a change of
 * size.
 */
#include "host/Screenshot.h"

#include <sys/stat.h>

#include <memory>

#include "engine/render/OffscreenRenderer.h"
#include "engine/runtime/View.h"

namespace host {
namespace {

std::unique_ptr<engine::OffscreenRenderer>& kept() {
    static std::unique_ptr<engine::OffscreenRenderer> renderer;
    return renderer;
}

// A screenshot replaces a regular file or makes a new one in a folder that
// exists; it never replaces a folder, a link, a device or a pipe, and never
// makes folders.
bool isWritableTarget(const std::string& path, std::string* error) {
    struct stat st {};
    // lstat describes a link itself where stat would follow it, so even a link to a regular file
    // is refused.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            *error = path + " exists and is not a regular file";
            return false;
        }
        return true;
    }
    const size_t slash = path.find_last_of('/');
    // A bare name means the current folder; "/a.png" has its slash at 0, where substr would give
    // an empty folder.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "no folder " + folder + " for " + path;
        return false;
    }
    return true;
}

}  // namespace

bool Screenshot::write(engine::Scene* scene, engine::View* view, const std::string& path,
                       std::string* error) {
    if (!scene) {
        *error = "no running scene";
        return false;
    }
    if (!view) {
        *error = "no view";
        return false;
    }
    if (path.empty() || path.back() == '/') {
        *error = "no file name";
        return false;
    }
    if (!isWritableTarget(path, error)) return false;
    const engine::Size design = view->getDesignResolutionSize();
    std::unique_ptr<engine::OffscreenRenderer>& renderer = kept();
    if (!renderer || !(renderer->getDesignSize() == design)) {
        // Frees the old renderer before the new one is made; if create fails, the slot stays null
        // and the next call tries again.
        renderer.reset();
        renderer = engine::OffscreenRenderer::create(design, error);
        if (!renderer) return false;
    }
    renderer->render(scene);
    return renderer->writePng(path, error);
}

void Screenshot::release() {
    kept().reset();
}

}  // namespace host
