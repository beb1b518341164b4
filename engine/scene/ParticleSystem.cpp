/*
 * Reads a particle emitter's settings from a property-list file, then emits, moves and removes its
 * particles frame by frame. initWithFile fills the settings, sizes the arrays and has planBirths
 * work out which random draws matter and which values hold steady; emitParticle and moveParticles
 * both rely on that plan. In update, births come first, then the check that may end emission, then
 * one step for the whole set and the removal of the dead. These steps share one block of
 * per-quantity arrays whose unused slots hold a huge life, so loops can run over whole groups of
 * four.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/assets/PlistParser.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Factory.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Timing.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
// The life held by a slot no particle uses.
constexpr float kUnusedLife = std::numeric_limits<float>::max();

using Value = PlistParser::Value;

float number(const Value& dict, const char* key, float def = 0.0f) {
    const Value* v = dict.find(key);
    return v ? v->asFloat(def) : def;
}

// The first of two spellings present in the file.
float number(const Value& dict, const char* key, const char* altKey) {
    // The first spelling wins when both are present; when neither is, the result is 0.
    return dict.find(key) ? number(dict, key) : number(dict, altKey);
}

// Builds each key from the prefix, so "startColor" reads startColorRed and so on. An absent
// channel is 0, alpha included.
ParticleSystem::Color4F color(const Value& dict, const std::string& prefix) {
    return {number(dict, (prefix + "Red").c_str()), number(dict, (prefix + "Green").c_str()),
            number(dict, (prefix + "Blue").c_str()), number(dict, (prefix + "Alpha").c_str())};
}

// One copy a quantity, without a loop.
#if defined(__GNUC__) && !defined(__clang__)
#define RB_UNROLL_FIELDS _Pragma("GCC unroll 19")
#else
#define RB_UNROLL_FIELDS
#endif

// Whether none of the four lives from `life` has run out.
inline bool fourAlive(const float* life) {
#if defined(__SSE2__)
    // The load is the unaligned one because a vector of floats promises only float alignment. The
    // comparison is strict, so a life of exactly 0 clears its bit and the mask falls short of 0xF;
    // a NaN does the same.
    return _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(life), _mm_setzero_ps())) == 0xF;
#else
    return (life[0] > 0.0f) & (life[1] > 0.0f) & (life[2] > 0.0f) & (life[3] > 0.0f);
#endif
}

float clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Clamps first because eased colours can drift slightly past 0..1. Halves round up: 0.5 gives
// 127.5, stored as 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f));
}

}  // namespace

Color4B ParticleSystem::Particle::getColor4B() const {
    return {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
}

// --- the particle arrays ----------------------------------------------------

void ParticleSystem::Particles::reserve(size_t n) {
    n = std::max(n, kLanes);
    if (n <= capacity_) return;
    // Rounds up to whole groups, so 5 becomes 8. paddedSize() depends on this to stay within the
    // arrays.
    const size_t capacity = (n + kLanes - 1) / kLanes * kLanes;
    std::vector<float> data(kFields * capacity, 0.0f);
    // The stride between arrays changes with the capacity, so each array is copied on its own:
    // going from 4 slots to 8, the second array moves from offset 4 to offset 8. Pointers taken
    // into the old block are no longer valid after the swap.
    for (size_t f = 0; f < kFields; ++f) {
        std::copy_n(data_.data() + f * capacity_, count_, data.data() + f * capacity);
    }
    // Writes at the front of the block, which is the life array only because kLife is the first
    // Field. The other arrays keep zeros in their free slots.
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(count_),
              data.begin() + static_cast<std::ptrdiff_t>(capacity), kUnusedLife);
    data_.swap(data);
    capacity_ = capacity;
}

// Expects n to be no more than count_. The fill has to come before count_ changes, since the old
// count marks where the stale lives end.
void ParticleSystem::Particles::release(size_t n) {
    std::fill((*this)[kLife] + n, (*this)[kLife] + count_, kUnusedLife);
    count_ = n;
}

void ParticleSystem::Particles::truncate(size_t n) {
    if (n < count_) release(n);
}

// Walks up from the front while n shrinks from the back. With lives {2, 0, 3, 0}, slot 1 is dead
// and takes slot 3, which is dead too; i has not moved, so slot 1 is tested again and takes slot
// 2, leaving {2, 3}.
void ParticleSystem::Particles::removeDead() {
    static_assert(kLanes == 4, "the walk below tests four lives at a time");
    float* const data = data_.data();
    const size_t stride = capacity_;
    float* const life = data + kLife * stride;
    size_t n = count_;
    for (size_t i = 0; i < n;) {
        // Four at a time past the living: a group lies within the padded
        // arrays, and what it holds past n (the unused) is never revisited.
        if (i % kLanes == 0 && fourAlive(life + i)) {
            i += kLanes;
        } else if (life[i] > 0.0f) {
            ++i;
        } else {
            // The last one takes its place, every quantity of it.
            --n;
            // The same slot of consecutive quantities lies one stride apart, so stepping both
            // pointers by the stride visits every field. If the dead one is itself the last, it is
            // copied onto itself and the loop ends.
            float* to = data + i;
            const float* from = data + n;
            RB_UNROLL_FIELDS
            for (size_t f = 0; f < kFields; ++f, to += stride, from += stride) *to = *from;
        }
    }
    // Until here the slots past n still hold old lives, some of them run out. Resetting them keeps
    // the next frame's step from reporting deaths among unused slots.
    release(n);
}

// Gathers slot i of every array into one value. The index is not checked, so it must be below
// size().
ParticleSystem::Particle ParticleSystem::Particles::at(size_t i) const {
    const Particles& q = *this;
    Particle p;
    p.timeToLive = q[kLife][i];
    p.position = Vec2(q[kX][i], q[kY][i]);
    p.direction = Vec2(q[kDx][i], q[kDy][i]);
    p.color = {q[kR][i], q[kG][i], q[kB][i], q[kA][i]};
    p.deltaColor = {q[kDr][i], q[kDg][i], q[kDb][i], q[kDa][i]};
    p.size = q[kSize][i];
    p.deltaSize = q[kDsize][i];
    p.rotation = q[kSpin][i];
    p.deltaRotation = q[kDspin][i];
    p.radialAccel = q[kRadial][i];
    p.tangentialAccel = q[kTangential][i];
    return p;
}

namespace {

// One frame of `dt` for `n` particles: each ages, gains (gx, gy) of speed,
// moves and eases its size. Nonzero when a life has run out.
int stepParticles(size_t n, float dt, float gx, float gy, float* __restrict life, float* __restrict x,
                  float* __restrict y, float* __restrict dx, float* __restrict dy, float* __restrict size,
                  const float* __restrict dsize) {
    int dead = 0;
    for (size_t i = 0; i < n; ++i) {
        // Subtracting an ordinary frame time from the largest float rounds back to the same value,
        // so unused slots do not age towards zero.
        life[i] -= dt;
        // Gathers deaths into a flag instead of leaving the loop, so every slot finishes its step.
        dead |= life[i] > 0.0f ? 0 : 1;
        dx[i] += gx;
        dy[i] += gy;
        // Uses the speed already raised by this frame's gain. From rest, with a gain of 10 and dt
        // of 0.1, the particle moves 1 in its first frame, not 0.
        x[i] += dx[i] * dt;
        y[i] += dy[i] * dt;
        // A shrinking size stops at 0 when the step would carry it below.
        size[i] = std::max(0.0f, size[i] + dsize[i] * dt);
    }
    return dead;
}

// Eases one quantity of `n` particles over `dt`.
void easeParticles(size_t n, float dt, float* __restrict value, const float* __restrict delta) {
    for (size_t i = 0; i < n; ++i) value[i] += delta[i] * dt;
}

}  // namespace

bool ParticleSystem::moveParticles(Particles& q, float dt, float gx, float gy, const bool steady[5]) {
    if (q.empty()) return false;
    using P = Particles;
    // With 5 living, 8 slots are stepped. The three extra ones hold the unused life and so cannot
    // raise the dead flag.
    const size_t n = q.paddedSize();
    // Only the living count: the slots past them may hold the dead.
    const bool dead = stepParticles(n, dt, gx, gy, q[P::kLife], q[P::kX], q[P::kY], q[P::kDx], q[P::kDy],
                                    q[P::kSize], q[P::kDsize]) != 0;
    // A steady quantity gains nothing (a zero times a finite step).
    const bool finite = std::isfinite(dt);
    // The order of these two lists must match the steady flags set in planBirths: red, green,
    // blue, alpha, spin.
    const P::Field values[5] = {P::kR, P::kG, P::kB, P::kA, P::kSpin};
    const P::Field deltas[5] = {P::kDr, P::kDg, P::kDb, P::kDa, P::kDspin};
    for (int k = 0; k < 5; ++k) {
        if (!(steady[k] && finite)) easeParticles(n, dt, q[values[k]], q[deltas[k]]);
    }
    return dead;
}

// --- the system --------------------------------------------------------------

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return Factory::create<ParticleSystem>([&](ParticleSystem& p) { return p.initWithFile(plistFile); });
}

// Returns false before any setting is touched when the file does not parse or has no maxParticles.
// A picture that cannot be loaded does not make it fail.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!init()) return false;
    Value root;
    if (!PlistParser::parseFile(plistFile, &root)) return false;  // logged by the parser
    if (!root.isDict() || !root.find("maxParticles")) {
        log("ParticleSystem: '%s' is not a particle file", plistFile.c_str());
        return false;
    }
    file_ = plistFile;

    const int64_t asked = root["maxParticles"].asInt64();
    if (asked > kMaxParticles) {
        log("ParticleSystem: '%s' asks for %lld particles; limited to %d", plistFile.c_str(),
            static_cast<long long>(asked), kMaxParticles);
    }
    // A negative count becomes 0, and anything above the limit becomes kMaxParticles.
    maxParticles_ = static_cast<int>(std::clamp<int64_t>(asked, 0, kMaxParticles));
    duration_ = number(root, "duration", DURATION_INFINITY);
    // Folds every negative duration into the one endless value; update takes a duration of 0 or
    // more as finite.
    if (duration_ < 0.0f) duration_ = DURATION_INFINITY;
    life_ = number(root, "particleLifespan");
    lifeVar_ = number(root, "particleLifespanVariance");
    angle_ = number(root, "angle");
    angleVar_ = number(root, "angleVariance");
    speed_ = number(root, "speed");
    speedVar_ = number(root, "speedVariance");
    gravity_ = Vec2(number(root, "gravityx"), number(root, "gravityy"));
    radialAccel_ = number(root, "radialAcceleration");
    radialAccelVar_ = number(root, "radialAccelerationVariance", "radialAccelVariance");
    tangentialAccel_ = number(root, "tangentialAcceleration");
    tangentialAccelVar_ = number(root, "tangentialAccelerationVariance", "tangentialAccelVariance");
    positionVar_ = Vec2(number(root, "sourcePositionVariancex"), number(root, "sourcePositionVariancey"));
    startSize_ = number(root, "startParticleSize");
    startSizeVar_ = number(root, "startParticleSizeVariance");
    endSize_ = number(root, "finishParticleSize");
    endSizeVar_ = number(root, "finishParticleSizeVariance");
    startSpin_ = number(root, "rotationStart");
    startSpinVar_ = number(root, "rotationStartVariance");
    endSpin_ = number(root, "rotationEnd");
    endSpinVar_ = number(root, "rotationEndVariance");
    startColor_ = color(root, "startColor");
    startColorVar_ = color(root, "startColorVariance");
    endColor_ = color(root, "finishColor");
    endColorVar_ = color(root, "finishColorVariance");
    blendFunc_.src = static_cast<uint32_t>(root["blendFuncSource"].asInt(BlendFunc::SRC_ALPHA));
    blendFunc_.dst =
        static_cast<uint32_t>(root["blendFuncDestination"].asInt(BlendFunc::ONE_MINUS_SRC_ALPHA));
    // Emitter types other than gravity are simulated as gravity.
    emissionRate_ = life_ > 0.0f ? static_cast<float>(maxParticles_) / life_ : 0.0f;
    particles_.reserve(static_cast<size_t>(maxParticles_));
    // Must follow the reading of all base values, variances and colours, since the plan is derived
    // from them.
    planBirths();

    const std::string texture = root["textureFileName"].asString();
    if (!texture.empty()) {
        const size_t slash = plistFile.find_last_of('/');
        // Keeps the slash: "fx/fire.plist" gives "fx/". A path without a slash leaves the
        // picture's name as it is.
        const std::string folder =
            slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
        setTexture(folder + texture);
    }
    return true;
}

bool ParticleSystem::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);  // logs when missing
    if (!texture) return false;
    setTexture(texture);
    // Has to come after the call above, which sets textureFile_ from the texture's own name; this
    // puts back the name that was asked for.
    textureFile_ = file;
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    texture_.reset(texture);
    textureFile_ = texture ? texture->getFileName() : std::string();
}

// Rebuilds one shared vector on each call, so the returned reference shows a snapshot that the
// next call overwrites.
const std::vector<ParticleSystem::Particle>& ParticleSystem::getParticles() const {
    particleView_.resize(particles_.size());
    for (size_t i = 0; i < particleView_.size(); ++i) particleView_[i] = particles_.at(i);
    return particleView_;
}

// Lowering the limit drops particles from the end of the draw order at once. Raising it needs no
// reservation here, because append grows the arrays when they are full.
void ParticleSystem::setTotalParticles(int count) {
    maxParticles_ = std::clamp(count, 0, kMaxParticles);
    particles_.truncate(static_cast<size_t>(maxParticles_));
}

// Ends births only: living particles go on ageing in update. Clearing the counter keeps leftover
// time from turning into births if emission starts again.
void ParticleSystem::stopSystem() {
    emitting_ = false;
    emitCounter_ = 0.0;
}

void ParticleSystem::resetSystem() {
    emitting_ = true;
    elapsed_ = 0.0;
    emitCounter_ = 0.0;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();  // again after a clean-up; a second request is ignored
}

// Decides for each value whether its random draw can affect the result, then packs the draws that
// can into steps, each with the number of draws to skip before it.
void ParticleSystem::planBirths() {
    // Without variance a value comes out the same whatever the draw (a zero
    // added changes nothing), unless it is a zero of negative sign or not a
    // number; an offset without variance is a zero either way.
    const auto fixed = [](float base, float var) {
        // A negative zero is excluded because its sign depends on the draw: adding +0 gives +0,
        // while adding -0 leaves -0.
        return var == 0.0f && !std::isnan(base) && !(base == 0.0f && std::signbit(base));
    };
    // Starts uninitialised, so every Draw below kDraws needs its entry set before the loop that
    // reads them. A new Draw needs a line here too.
    bool varies[kDraws];
    varies[kDrawLife] = !fixed(life_, lifeVar_);
    varies[kDrawY] = positionVar_.y != 0.0f;
    varies[kDrawX] = positionVar_.x != 0.0f;
    const float startColor[4] = {startColor_.r, startColor_.g, startColor_.b, startColor_.a};
    const float startColorVar[4] = {startColorVar_.r, startColorVar_.g, startColorVar_.b, startColorVar_.a};
    const float endColor[4] = {endColor_.r, endColor_.g, endColor_.b, endColor_.a};
    const float endColorVar[4] = {endColorVar_.r, endColorVar_.g, endColorVar_.b, endColorVar_.a};
    for (int c = 0; c < 4; ++c) {
        const bool startFixed = fixed(startColor[c], startColorVar[c]);
        const bool endFixed = fixed(endColor[c], endColorVar[c]);
        varies[kDrawStartColor + c] = !startFixed;
        varies[kDrawEndColor + c] = !endFixed;
        // Compares clamped ends because emitParticle clamps as well: a start of 1.5 and a finish
        // of 1 both give 1, so the channel never changes.
        plan_.steady[c] = startFixed && endFixed && clamp01(startColor[c]) == clamp01(endColor[c]);
    }
    varies[kDrawStartSize] = !fixed(startSize_, startSizeVar_);
    varies[kDrawEndSize] = !fixed(endSize_, endSizeVar_);
    const bool startSpinFixed = fixed(startSpin_, startSpinVar_);
    const bool endSpinFixed = fixed(endSpin_, endSpinVar_);
    varies[kDrawStartSpin] = !startSpinFixed;
    varies[kDrawEndSpin] = !endSpinFixed;
    // Spin is not clamped, so it must be finite: two equal infinities would subtract to NaN rather
    // than to a zero change.
    plan_.steady[4] = startSpinFixed && endSpinFixed && startSpin_ == endSpin_ && std::isfinite(startSpin_);
    varies[kDrawAngle] = !fixed(angle_, angleVar_);
    varies[kDrawSpeed] = !fixed(speed_, speedVar_);
    varies[kDrawRadial] = !fixed(radialAccel_, radialAccelVar_);
    varies[kDrawTangential] = !fixed(tangentialAccel_, tangentialAccelVar_);

    plan_.stepCount = 0;
    uint8_t skipped = 0;
    for (int d = 0; d < kDraws; ++d) {
        // A size kept from start to finish takes no draw for its finish.
        if (d == kDrawEndSize && endSize_ == START_SIZE_EQUAL_TO_END_SIZE) continue;
        if (!varies[d]) {
            ++skipped;
            continue;
        }
        // If life varies, the position does not and start red does, the first steps are
        // {kDrawLife, 0} and {kDrawStartColor, 2}.
        plan_.steps[plan_.stepCount++] = {static_cast<uint8_t>(d), skipped};
        skipped = 0;
    }
    plan_.skipAfter = skipped;
}

// Makes the planned draws, turns them into start values and changes per second, and appends the
// particle. Callers check the limit on living particles beforehand; it is not checked here.
void ParticleSystem::emitParticle() {
    // Each draw is a uniform spread in [-1, 1); a skipped one stays 0,
    // which leaves its value at the base.
    Random& random = random_ ? *random_ : *Random::getInstance();
    float s[kDraws] = {};
    for (uint8_t k = 0; k < plan_.stepCount; ++k) {
        const BirthPlan::Step& step = plan_.steps[k];
        // Skipped draws still advance the generator, so the other values get the same numbers
        // whether or not this one has a variance.
        if (step.skipBefore != 0) random.discard(step.skipBefore);
        s[step.draw] = static_cast<float>(random.real() * 2.0 - 1.0);
    }
    if (plan_.skipAfter != 0) random.discard(plan_.skipAfter);

    // A variance larger than the base can push the life below zero. Such a particle gets 0, takes
    // no easing and leaves in the same update.
    const float timeToLive = std::max(0.0f, life_ + lifeVar_ * s[kDrawLife]);
    const float x = positionVar_.x * s[kDrawX];
    const float y = positionVar_.y * s[kDrawY];
    const float* sc = s + kDrawStartColor;
    const float* ec = s + kDrawEndColor;
    const Color4F start{
        clamp01(startColor_.r + startColorVar_.r * sc[0]), clamp01(startColor_.g + startColorVar_.g * sc[1]),
        clamp01(startColor_.b + startColorVar_.b * sc[2]), clamp01(startColor_.a + startColorVar_.a * sc[3])};
    const Color4F end{
        clamp01(endColor_.r + endColorVar_.r * ec[0]), clamp01(endColor_.g + endColorVar_.g * ec[1]),
        clamp01(endColor_.b + endColorVar_.b * ec[2]), clamp01(endColor_.a + endColorVar_.a * ec[3])};
    const float inv = timeToLive > 0.0f ? 1.0f / timeToLive : 0.0f;
    // A life too short for its inverse: nothing stays steady any more.
    if (std::isinf(inv)) std::fill(std::begin(plan_.steady), std::end(plan_.steady), false);

    const float startSize = std::max(0.0f, startSize_ + startSizeVar_ * s[kDrawStartSize]);
    float deltaSize = 0.0f;
    if (endSize_ != START_SIZE_EQUAL_TO_END_SIZE) {
        const float endSize = std::max(0.0f, endSize_ + endSizeVar_ * s[kDrawEndSize]);
        // Change per second: from 64 to 16 over 2 seconds is -24.
        deltaSize = (endSize - startSize) * inv;
    }
    const float startSpin = startSpin_ + startSpinVar_ * s[kDrawStartSpin];
    const float endSpin = endSpin_ + endSpinVar_ * s[kDrawEndSpin];
    // The angle is in degrees, counted from the positive x axis towards positive y.
    const float radians = (angle_ + angleVar_ * s[kDrawAngle]) * kPi / 180.0f;
    const float speed = speed_ + speedVar_ * s[kDrawSpeed];
    const Vec2 direction = Vec2(std::cos(radians), std::sin(radians)) * speed;

    using P = Particles;
    Particles& q = particles_;
    // Appending may move the whole block, so array pointers are taken only after it.
    const size_t i = q.append();
    q[P::kLife][i] = timeToLive;
    q[P::kX][i] = x;
    q[P::kY][i] = y;
    q[P::kDx][i] = direction.x;
    q[P::kDy][i] = direction.y;
    q[P::kR][i] = start.r;
    q[P::kG][i] = start.g;
    q[P::kB][i] = start.b;
    q[P::kA][i] = start.a;
    // Multiplying by the inverse life makes the channel arrive at its finish as the life runs out:
    // from 1 to 0 over 2 seconds is -0.5 per second.
    q[P::kDr][i] = (end.r - start.r) * inv;
    q[P::kDg][i] = (end.g - start.g) * inv;
    q[P::kDb][i] = (end.b - start.b) * inv;
    q[P::kDa][i] = (end.a - start.a) * inv;
    q[P::kSize][i] = startSize;
    q[P::kDsize][i] = deltaSize;
    q[P::kSpin][i] = startSpin;
    q[P::kDspin][i] = (endSpin - startSpin) * inv;
    q[P::kRadial][i] = radialAccel_ + radialAccelVar_ * s[kDrawRadial];
    q[P::kTangential][i] = tangentialAccel_ + tangentialAccelVar_ * s[kDrawTangential];
}

void ParticleSystem::update(float dt) {
    // Removing itself from its parent may drop the last outside reference.
    RefPtr<Node> keep(this);

    if (emitting_ && emissionRate_ > 0.0f) {
        // With 100 particles and a life of 2 seconds, the rate is 50 and the interval 0.02.
        const double interval = 1.0 / emissionRate_;
        const auto cap = static_cast<size_t>(maxParticles_);
        // Time builds up only while there is room, so a full system does not save up births.
        if (particles_.size() < cap) emitCounter_ += dt;
        while (particles_.size() < cap && emitCounter_ + kTimeTolerance >= interval) {
            emitParticle();
            // Keeps the remainder for later frames. With an interval of 0.02, a frame of 0.05
            // bears two particles and carries 0.01 over.
            emitCounter_ -= interval;
        }
        // Having just filled up, the system keeps at most one interval of credit, so freed slots
        // are not all refilled in a single burst.
        if (particles_.size() >= cap) emitCounter_ = std::min(emitCounter_, interval);
    }
    if (emitting_) {
        elapsed_ += dt;
        // Tested after the births, so the frame that reaches the end still emits, and a duration
        // of 0 gets one frame of emission.
        if (duration_ >= 0.0f && elapsed_ + kTimeTolerance >= duration_) stopSystem();
    }

    // Every particle ages and the living move on; then the dead leave, each
    // replaced by the last one (the order they are drawn in). The dead move
    // on too, harmlessly, as they leave in this same frame.
    using P = Particles;
    Particles& q = particles_;
    // Counted after the births, so newborn particles are accelerated and moved by the full dt in
    // their first frame.
    const size_t n = q.size();
    bool dead = false;
    // The variances are tested too, since a base of 0 with a variance still gives particles an
    // acceleration of their own.
    if (radialAccel_ != 0.0f || radialAccelVar_ != 0.0f || tangentialAccel_ != 0.0f ||
        tangentialAccelVar_ != 0.0f) {
        float* x = q[P::kX];
        float* y = q[P::kY];
        float* dx = q[P::kDx];
        float* dy = q[P::kDy];
        const float* radialAccel = q[P::kRadial];
        const float* tangentialAccel = q[P::kTangential];
        for (size_t i = 0; i < n; ++i) {
            Vec2 radial;
            const Vec2 position(x[i], y[i]);
            // A particle exactly at the centre has no outward direction, and dividing by its zero
            // length is avoided. Newborns start there when the position has no variance.
            if (position.x != 0.0f || position.y != 0.0f) radial = position / position.length();
            // The outward direction turned by a quarter: at (3, 4), radial is (0.6, 0.8) and
            // tangential points along (-0.8, 0.6).
            const Vec2 tangential = Vec2(-radial.y, radial.x) * tangentialAccel[i];
            const Vec2 accel = radial * radialAccel[i] + tangential + gravity_;
            dx[i] += accel.x * dt;
            dy[i] += accel.y * dt;
        }
        // Gravity is already in the speeds from the loop above, so the gain passed here is zero;
        // passing it again would count it twice.
        dead = moveParticles(q, dt, 0.0f, 0.0f, plan_.steady);
    } else {
        // Gravity alone (every effect the game ships): the same sums without
        // a square root and a division per particle.
        dead = moveParticles(q, dt, gravity_.x * dt, gravity_.y * dt, plan_.steady);
    }
    if (dead) q.removeDead();

    // Comes last, once this frame's dead are gone, so the node can leave in the same frame as its
    // last particle.
    if (autoRemoveOnFinish_ && !emitting_ && particles_.empty() && getParent()) {
        unscheduleUpdate();
        removeFromParent();
    }
}

}  // namespace engine
