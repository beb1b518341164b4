#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

using Value = PlistParser::Value;

float number(const Value& dict, const char* key, float def = 0.0f) {
    const Value* v = dict.find(key);
    return v ? v->asFloat(def) : def;
}

// The first of two spellings present in the file.
float number(const Value& dict, const char* key, const char* altKey) {
    return dict.find(key) ? number(dict, key) : number(dict, altKey);
}

ParticleSystem::Color4F color(const Value& dict, const std::string& prefix) {
    return {number(dict, (prefix + "Red").c_str()), number(dict, (prefix + "Green").c_str()),
            number(dict, (prefix + "Blue").c_str()), number(dict, (prefix + "Alpha").c_str())};
}

float clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f));
}

}  // namespace

Color4B ParticleSystem::Particle::getColor4B() const {
    return {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
}

// --- the particle arrays ----------------------------------------------------

// clang-format off
#define RB_EACH_PARTICLE_ARRAY(F)                                                                           \
    F(life)                                                                                                 \
    F(x)                                                                                                    \
    F(y)                                                                                                    \
    F(dx) F(dy) F(r) F(g) F(b) F(a) F(dr) F(dg) F(db) F(da) F(extent) F(dextent) F(spin) F(dspin) F(radial) \
        F(tangential)
// clang-format on

void ParticleSystem::Particles::reserve(size_t n) {
#define RB_RESERVE(v) v.reserve(n);
    RB_EACH_PARTICLE_ARRAY(RB_RESERVE)
#undef RB_RESERVE
}

void ParticleSystem::Particles::resize(size_t n) {
#define RB_RESIZE(v) v.resize(n);
    RB_EACH_PARTICLE_ARRAY(RB_RESIZE)
#undef RB_RESIZE
}

void ParticleSystem::Particles::replaceWithLast(size_t i) {
#define RB_REPLACE(v) \
    v[i] = v.back();  \
    v.pop_back();
    RB_EACH_PARTICLE_ARRAY(RB_REPLACE)
#undef RB_REPLACE
}

#undef RB_EACH_PARTICLE_ARRAY

void ParticleSystem::Particles::push_back(const Particle& p) {
    life.push_back(p.timeToLive);
    x.push_back(p.position.x);
    y.push_back(p.position.y);
    dx.push_back(p.direction.x);
    dy.push_back(p.direction.y);
    r.push_back(p.color.r);
    g.push_back(p.color.g);
    b.push_back(p.color.b);
    a.push_back(p.color.a);
    dr.push_back(p.deltaColor.r);
    dg.push_back(p.deltaColor.g);
    db.push_back(p.deltaColor.b);
    da.push_back(p.deltaColor.a);
    extent.push_back(p.size);
    dextent.push_back(p.deltaSize);
    spin.push_back(p.rotation);
    dspin.push_back(p.deltaRotation);
    radial.push_back(p.radialAccel);
    tangential.push_back(p.tangentialAccel);
}

ParticleSystem::Particle ParticleSystem::Particles::at(size_t i) const {
    Particle p;
    p.timeToLive = life[i];
    p.position = Vec2(x[i], y[i]);
    p.direction = Vec2(dx[i], dy[i]);
    p.color = {r[i], g[i], b[i], a[i]};
    p.deltaColor = {dr[i], dg[i], db[i], da[i]};
    p.size = extent[i];
    p.deltaSize = dextent[i];
    p.rotation = spin[i];
    p.deltaRotation = dspin[i];
    p.radialAccel = radial[i];
    p.tangentialAccel = tangential[i];
    return p;
}

namespace {

// One frame of `dt` for `n` particles: each ages, gains (gx, gy) of speed,
// moves, and eases its colour, size and spin.
void stepParticles(size_t n, float dt, float gx, float gy, float* __restrict life, float* __restrict x,
                   float* __restrict y, float* __restrict dx, float* __restrict dy, float* __restrict r,
                   float* __restrict g, float* __restrict b, float* __restrict a, const float* __restrict dr,
                   const float* __restrict dg, const float* __restrict db, const float* __restrict da,
                   float* __restrict size, const float* __restrict dsize, float* __restrict spin,
                   const float* __restrict dspin) {
    for (size_t i = 0; i < n; ++i) {
        life[i] -= dt;
        dx[i] += gx;
        dy[i] += gy;
        x[i] += dx[i] * dt;
        y[i] += dy[i] * dt;
        r[i] += dr[i] * dt;
        g[i] += dg[i] * dt;
        b[i] += db[i] * dt;
        a[i] += da[i] * dt;
        size[i] = std::max(0.0f, size[i] + dsize[i] * dt);
        spin[i] += dspin[i] * dt;
    }
}

}  // namespace

void ParticleSystem::moveParticles(Particles& q, float dt, float gx, float gy) {
    if (q.empty()) return;
    stepParticles(q.size(), dt, gx, gy, q.life.data(), q.x.data(), q.y.data(), q.dx.data(), q.dy.data(),
                  q.r.data(), q.g.data(), q.b.data(), q.a.data(), q.dr.data(), q.dg.data(), q.db.data(),
                  q.da.data(), q.extent.data(), q.dextent.data(), q.spin.data(), q.dspin.data());
}

// --- the system --------------------------------------------------------------

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return Factory::create<ParticleSystem>([&](ParticleSystem& p) { return p.initWithFile(plistFile); });
}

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
    maxParticles_ = static_cast<int>(std::clamp<int64_t>(asked, 0, kMaxParticles));
    duration_ = number(root, "duration", DURATION_INFINITY);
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

    const std::string texture = root["textureFileName"].asString();
    if (!texture.empty()) {
        const size_t slash = plistFile.find_last_of('/');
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
    textureFile_ = file;
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    texture_.reset(texture);
    textureFile_ = texture ? texture->getFileName() : std::string();
}

const std::vector<ParticleSystem::Particle>& ParticleSystem::getParticles() const {
    particleView_.resize(particles_.size());
    for (size_t i = 0; i < particleView_.size(); ++i) particleView_[i] = particles_.at(i);
    return particleView_;
}

void ParticleSystem::setTotalParticles(int count) {
    maxParticles_ = std::clamp(count, 0, kMaxParticles);
    if (particles_.size() > static_cast<size_t>(maxParticles_)) particles_.resize(maxParticles_);
}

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

void ParticleSystem::emitParticle() {
    // Uniform in [-1, 1), from the generator looked up once per particle.
    Random& random = random_ ? *random_ : *Random::getInstance();
    const auto spread = [&random] { return static_cast<float>(random.real() * 2.0 - 1.0); };
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * spread());
    p.position = Vec2(positionVar_.x * spread(), positionVar_.y * spread());

    const Color4F start{clamp01(startColor_.r + startColorVar_.r * spread()),
                        clamp01(startColor_.g + startColorVar_.g * spread()),
                        clamp01(startColor_.b + startColorVar_.b * spread()),
                        clamp01(startColor_.a + startColorVar_.a * spread())};
    const Color4F end{
        clamp01(endColor_.r + endColorVar_.r * spread()), clamp01(endColor_.g + endColorVar_.g * spread()),
        clamp01(endColor_.b + endColorVar_.b * spread()), clamp01(endColor_.a + endColorVar_.a * spread())};
    const float inv = p.timeToLive > 0.0f ? 1.0f / p.timeToLive : 0.0f;
    p.color = start;
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                    (end.a - start.a) * inv};

    const float startSize = std::max(0.0f, startSize_ + startSizeVar_ * spread());
    p.size = startSize;
    if (endSize_ != START_SIZE_EQUAL_TO_END_SIZE) {
        const float endSize = std::max(0.0f, endSize_ + endSizeVar_ * spread());
        p.deltaSize = (endSize - startSize) * inv;
    }

    const float startSpin = startSpin_ + startSpinVar_ * spread();
    const float endSpin = endSpin_ + endSpinVar_ * spread();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;

    const float radians = (angle_ + angleVar_ * spread()) * kPi / 180.0f;
    const float speed = speed_ + speedVar_ * spread();
    p.direction = Vec2(std::cos(radians), std::sin(radians)) * speed;
    p.radialAccel = radialAccel_ + radialAccelVar_ * spread();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * spread();
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Removing itself from its parent may drop the last outside reference.
    RefPtr<Node> keep(this);

    if (emitting_ && emissionRate_ > 0.0f) {
        const double interval = 1.0 / emissionRate_;
        const auto cap = static_cast<size_t>(maxParticles_);
        if (particles_.size() < cap) emitCounter_ += dt;
        while (particles_.size() < cap && emitCounter_ + kTimeTolerance >= interval) {
            emitParticle();
            emitCounter_ -= interval;
        }
        if (particles_.size() >= cap) emitCounter_ = std::min(emitCounter_, interval);
    }
    if (emitting_) {
        elapsed_ += dt;
        if (duration_ >= 0.0f && elapsed_ + kTimeTolerance >= duration_) stopSystem();
    }

    // Every particle ages and the living move on; then the dead leave, each
    // replaced by the last one (the order they are drawn in). The dead move
    // on too, harmlessly, as they leave in this same frame.
    Particles& q = particles_;
    const size_t n = q.size();
    if (radialAccel_ != 0.0f || radialAccelVar_ != 0.0f || tangentialAccel_ != 0.0f ||
        tangentialAccelVar_ != 0.0f) {
        for (size_t i = 0; i < n; ++i) {
            Vec2 radial;
            const Vec2 position(q.x[i], q.y[i]);
            if (position.x != 0.0f || position.y != 0.0f) radial = position / position.length();
            const Vec2 tangential = Vec2(-radial.y, radial.x) * q.tangential[i];
            const Vec2 accel = radial * q.radial[i] + tangential + gravity_;
            q.dx[i] += accel.x * dt;
            q.dy[i] += accel.y * dt;
        }
        moveParticles(q, dt, 0.0f, 0.0f);
    } else {
        // Gravity alone (every effect the game ships): the same sums without
        // a square root and a division per particle.
        moveParticles(q, dt, gravity_.x * dt, gravity_.y * dt);
    }
    for (size_t i = 0; i < q.size();) {
        if (q.life[i] > 0.0f) {
            ++i;
        } else {
            q.replaceWithLast(i);
        }
    }

    if (autoRemoveOnFinish_ && !emitting_ && particles_.empty() && getParent()) {
        unscheduleUpdate();
        removeFromParent();
    }
}

}  // namespace engine
