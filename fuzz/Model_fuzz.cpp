// A 3D model file (".c3b" text).
#include <cstddef>
#include <cstdint>

#include "engine/base/RefPtr.h"
#include "engine/scene/Model3D.h"
#include "fuzz/FuzzSupport.h"

// Reads the input as a model file and, if that works, builds a model from the same path and
// exercises its attach points and rotation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpEngine();
    const std::string path = rbfuzz::writeInput("model.c3b", data, size);
    engine::Model3D::FileData file;
    if (engine::Model3D::readFile(path, &file)) {
        engine::RefPtr<engine::Model3D> model(engine::Model3D::create(path));
        // A readable file may still give no model, which is not treated as a failure.
        if (model) {
            for (const auto& point : file.attachPoints) model->hasAttachPoint(point.name);
            model->setRotation3D(engine::Vec3(10.0f, -145.0f, 0.0f));
        }
    }
    rbfuzz::endInput();
    return 0;
}
