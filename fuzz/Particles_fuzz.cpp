// A particle file, and one second of its simulation.
#include <cstddef>
#include <cstdint>

#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ParticleSystem.h"
#include "fuzz/FuzzSupport.h"

// Builds a particle system from the input and steps it through 60 frames of 1/60 second, checking
// the particle limit after each one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rbfuzz::setUpEngine();
    // Reseeded for each input, so random draws do not depend on the inputs run before it.
    engine::Random::getInstance()->seed(1);
    const std::string path = rbfuzz::writeInput("particle.plist", data, size);
    engine::RefPtr<engine::ParticleSystem> system(engine::ParticleSystem::create(path));
    if (system) {
        for (int frame = 0; frame < 60; ++frame) {
            system->update(1.0f / 60.0f);
            if (system->getParticleCount() > static_cast<size_t>(engine::ParticleSystem::kMaxParticles))
                __builtin_trap();
        }
    }
    // Drops this reference before endInput clears the pool.
    system.reset();
    rbfuzz::endInput();
    return 0;
}
