#include "host/Screenshot.h"

#include <memory>

#include "engine/render/OffscreenRenderer.h"
#include "engine/runtime/GLView.h"

namespace host {
namespace {

std::unique_ptr<engine::OffscreenRenderer>& kept() {
    static std::unique_ptr<engine::OffscreenRenderer> renderer;
    return renderer;
}

}  // namespace

bool Screenshot::write(engine::Scene* scene, engine::GLView* view, const std::string& path,
                       std::string* error) {
    if (!scene) {
        *error = "no running scene";
        return false;
    }
    if (!view) {
        *error = "no view";
        return false;
    }
    if (path.empty()) {
        *error = "no file name";
        return false;
    }
    const engine::Size design = view->getDesignResolutionSize();
    std::unique_ptr<engine::OffscreenRenderer>& renderer = kept();
    if (!renderer || !(renderer->getDesignSize() == design)) {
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
