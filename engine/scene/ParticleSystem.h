// A particle emitter read from a property-list particle file (gravity mode).
//
// The simulation runs in the node's per-frame update while the node is on
// stage: particles are emitted at maxParticles / particleLifespan per second
// (never more than maxParticles alive), each with its life, start position
// (the emitter's centre plus the position variance), direction (angle and
// speed), radial and tangential acceleration, size, colour and rotation
// drawn once at birth and then eased linearly to their finish values over
// its life. Every variance v spreads a value uniformly over ±v, drawn from
// the engine's Random, so a seed reproduces a run.
//
// Particles live in the node's own space: the emitter's centre is the node's
// origin and the node's position, scale and rotation apply to all of them.
//
// The number of particles alive at once is limited to kMaxParticles, many
// times what any real effect uses; a file that asks for more gets that many
// (with one log line).
//
// A finite system (duration ≥ 0) stops emitting once its duration has passed;
// with auto-remove on, it removes itself from its parent as soon as it has
// stopped and no particle is alive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/BlendFunc.h"
#include "engine/base/Color4B.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class Random;
class Texture2D;

class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr int kMaxParticles = 10000;
    // A finish size of -1 keeps the start size.
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;

    struct Color4F {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        float a = 0.0f;
    };

    struct Particle {
        Vec2 position;   // node space
        Vec2 direction;  // velocity, points per second
        Color4F color;   // 0..1
        Color4F deltaColor;
        float size = 0.0f;
        float deltaSize = 0.0f;
        float rotation = 0.0f;  // degrees, clockwise
        float deltaRotation = 0.0f;
        float timeToLive = 0.0f;
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;

        Color4B getColor4B() const;
    };

    // Null (with one log line) when the file is missing or not a particle
    // dictionary.
    static ParticleSystem* create(const std::string& plistFile);

    virtual bool initWithFile(const std::string& plistFile);

    // Emission.
    void stopSystem();
    // Starts again from the beginning; living particles are dropped.
    void resetSystem();
    // True while emitting. (Node::isActive tells whether the node is live on
    // stage; call it as Node::isActive() on a particle system.)
    bool isActive() const { return emitting_; }
    size_t getParticleCount() const { return particles_.size(); }
    // The living particles in the order they are drawn (assembled from the
    // per-quantity arrays on each call).
    const std::vector<Particle>& getParticles() const;

    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    // Settings (from the file; may be changed afterwards).
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    int getTotalParticles() const { return maxParticles_; }
    void setTotalParticles(int count);  // limited to 0..kMaxParticles
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond < 0.0f ? 0.0f : perSecond; }
    float getLife() const { return life_; }
    const Vec2& getGravity() const { return gravity_; }
    void setGravity(const Vec2& gravity) { gravity_ = gravity; }
    // Elapsed emission time since the start or the last reset.
    float getElapsed() const { return static_cast<float>(elapsed_); }

    // The particle picture: the file named in the particle file (relative to
    // its folder), or another one. False (keeping the current one) when the
    // file cannot be found.
    bool setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    const std::string& getTextureFile() const { return textureFile_; }
    void setBlendFunc(const BlendFunc& blend) { blendFunc_ = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc_; }

    // Draws come from this generator (default: the engine-wide one). Not owned.
    void setRandom(Random* random) { random_ = random; }

    const std::string& getFile() const { return file_; }
    std::string inspectImage() const override { return file_; }

    void onEnter() override;
    void update(float dt) override;

    ~ParticleSystem() override;

protected:
    friend class Factory;
    ParticleSystem();

private:
    void emitParticle();

    std::string file_;
    std::string textureFile_;
    RefPtr<Texture2D> texture_;
    BlendFunc blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Random* random_ = nullptr;

    // Settings.
    int maxParticles_ = 0;
    float duration_ = DURATION_INFINITY;
    float life_ = 0.0f, lifeVar_ = 0.0f;
    float angle_ = 0.0f, angleVar_ = 0.0f;
    float speed_ = 0.0f, speedVar_ = 0.0f;
    Vec2 gravity_;
    float radialAccel_ = 0.0f, radialAccelVar_ = 0.0f;
    float tangentialAccel_ = 0.0f, tangentialAccelVar_ = 0.0f;
    Vec2 positionVar_;
    float startSize_ = 0.0f, startSizeVar_ = 0.0f;
    float endSize_ = 0.0f, endSizeVar_ = 0.0f;
    float startSpin_ = 0.0f, startSpinVar_ = 0.0f;
    float endSpin_ = 0.0f, endSpinVar_ = 0.0f;
    Color4F startColor_, startColorVar_, endColor_, endColorVar_;
    float emissionRate_ = 0.0f;

    // The particles, one array per quantity in one block, so that the
    // per-frame update is plain loops over floats the compiler vectorizes.
    // Each array has room for capacity() particles, a multiple of kLanes;
    // the update runs over whole groups of kLanes, so the slots past the
    // living move along harmlessly. Those slots always hold a life that has
    // not run out, so that a death among the living shows in the lives of
    // whole groups.
    class Particles {
    public:
        static constexpr size_t kLanes = 4;
        enum Field : size_t {
            kLife,
            kX,
            kY,
            kDx,
            kDy,
            kR,
            kG,
            kB,
            kA,
            kDr,
            kDg,
            kDb,
            kDa,
            kSize,
            kDsize,
            kSpin,
            kDspin,
            kRadial,
            kTangential,
            kFields
        };

        float* operator[](Field f) { return data_.data() + f * capacity_; }
        const float* operator[](Field f) const { return data_.data() + f * capacity_; }
        size_t size() const { return count_; }
        // The living rounded up to whole groups of kLanes (within capacity()).
        size_t paddedSize() const { return (count_ + kLanes - 1) / kLanes * kLanes; }
        size_t capacity() const { return capacity_; }
        bool empty() const { return count_ == 0; }
        // Room for n particles at least; the living keep their values.
        void reserve(size_t n);
        void clear() { truncate(0); }
        void truncate(size_t n);
        // A new particle at the end; returns its index.
        size_t append() {
            if (count_ == capacity_) reserve(capacity_ * 2);
            return count_++;
        }
        // Drops the particles whose life is over, each replaced by the last
        // one (the order they are drawn in).
        void removeDead();
        Particle at(size_t i) const;

    private:
        // Marks the slots from n to the end of the living as unused.
        void release(size_t n);

        std::vector<float> data_;  // kFields arrays of capacity_ each
        size_t count_ = 0;
        size_t capacity_ = 0;
    };

    // Ages and moves every particle (the dead too: they leave this frame);
    // (gx, gy) is the speed gained this frame besides what they have. The
    // colour channels and the spin marked steady are left as they are.
    // False when every particle is still alive.
    static bool moveParticles(Particles& particles, float dt, float gx, float gy, const bool steady[5]);

    // The draws of a birth, in the order they are made: one per varying
    // value. A value without variance comes out the same whatever its draw,
    // so its draw is skipped over rather than worked out (the generator
    // still moves on by it).
    enum Draw : uint8_t {
        kDrawLife,
        kDrawY,
        kDrawX,
        kDrawStartColor,  // r, g, b, a
        kDrawEndColor = kDrawStartColor + 4,
        kDrawStartSize = kDrawEndColor + 4,
        kDrawEndSize,
        kDrawStartSpin,
        kDrawEndSpin,
        kDrawAngle,
        kDrawSpeed,
        kDrawRadial,
        kDrawTangential,
        kDraws
    };
    struct BirthPlan {
        struct Step {
            uint8_t draw;        // the value it spreads
            uint8_t skipBefore;  // draws skipped over first
        };
        Step steps[kDraws];
        uint8_t stepCount = 0;
        uint8_t skipAfter = 0;
        // Red, green, blue, alpha and spin: the same for every particle and
        // through its life (no variance, the same start and finish).
        bool steady[5] = {};
    };
    void planBirths();

    // State.
    Particles particles_;
    BirthPlan plan_;
    mutable std::vector<Particle> particleView_;
    bool emitting_ = true;
    double elapsed_ = 0.0;
    double emitCounter_ = 0.0;
    bool autoRemoveOnFinish_ = false;
};

}  // namespace engine
