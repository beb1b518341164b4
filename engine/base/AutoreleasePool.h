// The per-frame autorelease pool. Objects handed to it keep one reference
// until the pool is cleared; the Director clears it at the end of every frame,
// so an object made between frames lives until the end of the next frame.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every object added so far. Objects autoreleased while the pool
    // is being cleared (by destructors) stay for the next clear.
    void clear();

    size_t getObjectCount() const { return objects_.size(); }
    bool contains(const Ref* object) const;

private:
    AutoreleasePool() = default;

    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

}  // namespace engine
