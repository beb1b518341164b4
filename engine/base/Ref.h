// Intrusive reference counting for every object of the scene graph. A new
// object starts with one reference owned by its creator; autorelease() hands
// that reference to the current autorelease pool, which the Director drains
// at the end of every frame.
#pragma once

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object is destroyed when the last one goes.
    void release();
    // Queues one release for the end of the frame and returns this object.
    Ref* autorelease();

    unsigned int getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    unsigned int referenceCount_ = 1;
};

}  // namespace engine
