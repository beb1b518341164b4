/*
 * Follows particle systems from the property list to single particles: settings read, emission by
 * rate, easing over a life, removal when empty, and the random draws behind a birth. The first
 * tests use ready fixtures and step the stage frame by frame. Those on ParticleFiles write their
 * own files, and start() puts such a system on stage with a generator the test owns. A second
 * generator with the same seed then tells which draws were taken, so the number and order of draws
 * are part of what is checked here.
 */
#include "engine/scene/ParticleSystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace {

using engine::BlendFunc;
using engine::ParticleSystem;
using engine::Random;
using engine::RefPtr;
using scene_test::fixture;
using scene_test::kFrame;
using scene_test::LogCapture;

class ParticleSystemTest : public scene_test::StageTest {};

TEST_F(ParticleSystemTest, ReadsTheParticleFile) {
    RefPtr<ParticleSystem> ps(ParticleSystem::create(fixture("burst.plist")));
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->getTotalParticles(), 10);
    EXPECT_FLOAT_EQ(ps->getDuration(), 0.5f);
    // The rate isn't in the file but worked out from it: 10 particles over a life of 0.25 s make
    // 40 a second.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 40.0f);  // maxParticles / particleLifespan
    EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ADDITIVE);
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTextureFile(), fixture("spark.png"));  // beside the plist
    EXPECT_TRUE(ps->setTexture(fixture("gun.png")));
    EXPECT_FALSE(ps->setTexture(fixture("none.png")));
    // The failed load just before leaves the earlier texture in use.
    EXPECT_EQ(ps->getTextureFile(), fixture("gun.png"));

    LogCapture log;
    EXPECT_EQ(ParticleSystem::create(fixture("none.plist")), nullptr);
    // An atlas property list is not a particle file.
    EXPECT_EQ(ParticleSystem::create(std::string(RB_SOURCE_DIR) + "/tests/fixtures/engine/atlas.plist"),
              nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ParticleSystemTest, FiniteSystemRemovesItselfOnceEmptied) {
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove);
        // This hold keeps the system readable after it has removed itself from the scene.
        RefPtr<ParticleSystem> ps(ParticleSystem::create(fixture("burst.plist")));
        ps->setAutoRemoveOnFinish(autoRemove);
        scene_->addChild(ps.get());

        size_t peak = 0;
        int stoppedAt = 0;
        int removedAt = 0;
        // Stops at the first frame without a parent. With auto-remove off that never comes, and
        // the full 120 frames (2 s) show that the emptied system stays.
        for (int f = 1; f <= 120 && !removedAt; ++f) {
            frame();
            peak = std::max(peak, ps->getParticleCount());
            EXPECT_LE(ps->getParticleCount(), 10u);
            if (!stoppedAt && !ps->isActive()) stoppedAt = f;
            if (!ps->getParent()) removedAt = f;
        }
        // 0.5 s at sixty frames a second.
        EXPECT_EQ(stoppedAt, 30);  // 0.5 s of emission
        // 40 a second times 0.25 s is 10 alive at once; 9 leaves room for one dying in the frame
        // that bears another.
        EXPECT_GE(peak, 9u);       // about rate × life alive at once
        if (autoRemove) {
            // The last particle, born by frame 30, lives at most 0.3 s.
            EXPECT_GT(removedAt, 30);
            // 0.3 s is 18 frames, and one more is allowed for noticing that the system is empty.
            EXPECT_LE(removedAt, 30 + 18 + 1);
            EXPECT_EQ(ps->getParticleCount(), 0u);
        } else {
            EXPECT_EQ(removedAt, 0);
            EXPECT_EQ(ps->getParent(), scene_);
            EXPECT_EQ(ps->getParticleCount(), 0u);
            // Nothing else takes it off stage in this case.
            ps->removeFromParent();
        }
    }

    // Removal with no other owner: the system goes away without a fault.
    ParticleSystem* loose = ParticleSystem::create(fixture("burst.plist"));
    loose->setAutoRemoveOnFinish(true);
    scene_->addChild(loose, 0, "loose");
    frames(60);
    // Looked up by name, because the pointer may no longer point at a live system. Sixty frames
    // are more than the 49 within which the system above had to leave.
    EXPECT_EQ(scene_->getChildByName("loose"), nullptr);
}

TEST_F(ParticleSystemTest, ParticlesMoveAndEaseOverTheirLife) {
    RefPtr<ParticleSystem> ps(ParticleSystem::create(fixture("steady.plist")));
    // Place and scale are set to show that they don't reach the particles, whose positions below
    // are still told from the node's own origin.
    ps->setPosition(300, 400);
    ps->setScale(2.0f);
    scene_->addChild(ps.get());
    // One emission every 0.025 s: the first on the second frame.
    frame();
    // One frame is about 0.0167 s, short of 0.025 s; two are 0.033 s, enough for one birth but not
    // for two.
    EXPECT_EQ(ps->getParticleCount(), 0u);
    frame();
    ASSERT_EQ(ps->getParticleCount(), 1u);
    frames(5);  // the first particle has now been advanced 6 frames
    const ParticleSystem::Particle& p = ps->getParticles()[0];
    // About 0.1 s, counting the frame of birth, in which the particle already moves. It then
    // stands at a height of 10 with size 16 − 5.6 = 10.4, alpha 0.6 and a turn of 72 degrees.
    const float t = 6 * kFrame;
    // Straight up at 100 points per second, in the node's own space.
    EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 100.0f * t, 1e-3f);
    // Size 16 → 2, alpha 1 → 0 and rotation 0 → 180 over 0.25 s.
    EXPECT_NEAR(p.size, 16.0f - 56.0f * t, 1e-3f);
    EXPECT_NEAR(p.color.a, 1.0f - 4.0f * t, 1e-4f);
    EXPECT_NEAR(p.rotation, 720.0f * t, 1e-2f);
    // At 0.1 s this is 255 − 102 = 153.
    EXPECT_EQ(p.getColor4B().r, 255 - static_cast<int>(std::lround(255 * 4.0f * t)));

    // An endless system keeps emitting; stop, then reset.
    frames(120);
    EXPECT_TRUE(ps->isActive());
    EXPECT_GE(ps->getParticleCount(), 9u);  // rate × life, less the deaths of this frame
    ps->stopSystem();
    // 20 frames are 0.33 s, longer than the life of 0.25 s, so the particles left when emission
    // stopped have died out.
    frames(20);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), scene_);  // auto-remove is off
    ps->resetSystem();
    frames(2);
    EXPECT_TRUE(ps->isActive());
    // The same count as two frames after the first start, so a reset begins the wait for a birth
    // afresh.
    EXPECT_EQ(ps->getParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    // Runs a whole system on a generator of its own and returns a copy of its particles, so that
    // the runs can be compared after their systems are gone.
    auto run = [this](uint64_t seed) {
        // Declared before the system, and so destroyed after it, because the system is handed just
        // a pointer to it.
        Random random(seed);
        RefPtr<ParticleSystem> ps(ParticleSystem::create(fixture("burst.plist")));
        ps->setRandom(&random);
        scene_->addChild(ps.get());
        frames(12);
        std::vector<ParticleSystem::Particle> out = ps->getParticles();
        ps->removeFromParent();
        return out;
    };
    const auto a = run(7);
    const auto b = run(7);
    const auto c = run(8);
    ASSERT_EQ(a.size(), b.size());
    // Guards the loop below, which would pass without comparing anything if both runs were empty.
    ASSERT_GT(a.size(), 3u);
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].timeToLive, b[i].timeToLive);
        // Another seed may leave another number of particles alive, so the index is checked
        // against c first. One difference is enough.
        if (i < c.size() && !(a[i].position == c[i].position)) differs = true;
    }
    EXPECT_TRUE(differs);
    // Variances spread the start: positions within ±(8, 4) of the centre plus
    // at most 12 frames of flight.
    for (const auto& p : a) {
        EXPECT_LE(std::abs(p.position.x), 8.0f + 120.0f * 12 * kFrame);
        EXPECT_GE(p.size, 0.0f);
    }
}

// Particle files written for a test: every setting given, defaults that
// vary nothing, no picture.
class ParticleFiles : public scene_test::StageTest {
protected:
    using Settings = std::map<std::string, double>;

    void SetUp() override {
        StageTest::SetUp();
        char pattern[] = "/tmp/rb_particle_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        StageTest::TearDown();
    }

    // Writes a property list from the defaults with the given changes laid over them, and returns
    // its path. The default life of 1000 s means that no particle dies within a short test, so the
    // number alive is the number born.
    std::string write(const Settings& changes) {
        Settings all = {
            {"maxParticles", 100},
            {"duration", -1},
            {"particleLifespan", 1000},
            {"particleLifespanVariance", 0},
            {"angle", 90},
            {"angleVariance", 0},
            {"speed", 0},
            {"speedVariance", 0},
            {"gravityx", 0},
            {"gravityy", 0},
            {"radialAcceleration", 0},
            {"radialAccelVariance", 0},
            {"tangentialAcceleration", 0},
            {"tangentialAccelVariance", 0},
            {"sourcePositionVariancex", 0},
            {"sourcePositionVariancey", 0},
            {"startParticleSize", 10},
            {"startParticleSizeVariance", 0},
            {"finishParticleSize", 10},
            {"finishParticleSizeVariance", 0},
            {"rotationStart", 0},
            {"rotationStartVariance", 0},
            {"rotationEnd", 0},
            {"rotationEndVariance", 0},
            {"startColorRed", 0.5},
            {"startColorGreen", 0.5},
            {"startColorBlue", 0.5},
            {"startColorAlpha", 0.5},
            {"startColorVarianceRed", 0},
            {"startColorVarianceGreen", 0},
            {"startColorVarianceBlue", 0},
            {"startColorVarianceAlpha", 0},
            {"finishColorRed", 0.5},
            {"finishColorGreen", 0.5},
            {"finishColorBlue", 0.5},
            {"finishColorAlpha", 0.5},
            {"finishColorVarianceRed", 0},
            {"finishColorVarianceGreen", 0},
            {"finishColorVarianceBlue", 0},
            {"finishColorVarianceAlpha", 0},
        };
        // A key among the defaults is replaced and an unknown one is added, so a misspelt setting
        // would end up in the file without a complaint here.
        for (const auto& [key, value] : changes) all[key] = value;
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& [key, value] : all) {
            if (key == "maxParticles") {
                text += "<key>maxParticles</key><integer>" + std::to_string(static_cast<int>(value)) +
                        "</integer>\n";
            } else {
                // to_string writes six decimals, which is plenty for the values used here, and it
                // keeps the sign of −0.0, on which one of the cases below depends.
                text += "<key>" + key + "</key><real>" + std::to_string(value) + "</real>\n";
            }
        }
        text += "</dict>\n</plist>\n";
        const std::string path = dir_ + "/p" + std::to_string(++files_) + ".plist";
        std::ofstream(path) << text;
        return path;
    }

    // A system of the file drawing from `random`, on stage, one birth a frame.
    RefPtr<ParticleSystem> start(const Settings& changes, Random* random) {
        RefPtr<ParticleSystem> ps(ParticleSystem::create(write(changes)));
        // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and can't be used
        // in a function that returns one. Callers get the empty pointer and assert on it
        // themselves.
        EXPECT_TRUE(ps);
        if (!ps) return ps;
        // Set before the system goes on stage, so that the very first birth already draws from
        // this generator.
        ps->setRandom(random);
        // The file's own settings would give 100 / 1000 = 0.1 births a second; 60 makes it one a
        // frame.
        ps->setEmissionRate(60.0f);
        scene_->addChild(ps.get());
        return ps;
    }

    std::string dir_;
    int files_ = 0;
};

// The generator is shared with the game's rules, so a birth must move it on
// by the same number of draws whatever varies, or every later draw of the
// game would change.
TEST_F(ParticleFiles, EveryBirthMovesTheGeneratorOnByItsFullSetOfDraws) {
    // The 19 draws are life, two for position, four for the start colour, four for the finish
    // colour, two sizes, two spins, angle, speed, and radial and tangential acceleration. A finish
    // size of −1 keeps the start size and takes no draw of its own, which leaves 18.
    const struct {
        const char* name;
        Settings settings;
        int draws;
    } cases[] = {
        {"nothing varies", {}, 19},
        {"everything varies",
         {{"particleLifespanVariance", 1},
          {"sourcePositionVariancex", 3},
          {"sourcePositionVariancey", 4},
          {"startColorVarianceRed", 0.1},
          {"startColorVarianceGreen", 0.1},
          {"startColorVarianceBlue", 0.1},
          {"startColorVarianceAlpha", 0.1},
          {"finishColorVarianceRed", 0.1},
          {"finishColorVarianceGreen", 0.1},
          {"finishColorVarianceBlue", 0.1},
          {"finishColorVarianceAlpha", 0.1},
          {"startParticleSizeVariance", 2},
          {"finishParticleSizeVariance", 2},
          {"rotationStartVariance", 5},
          {"rotationEndVariance", 5},
          {"angleVariance", 30},
          {"speedVariance", 10},
          {"radialAccelVariance", 1},
          {"tangentialAccelVariance", 1}},
         19},
        {"some vary",
         {{"particleLifespanVariance", 1}, {"speedVariance", 10}, {"rotationEndVariance", 5}},
         19},
        {"a negative zero base is drawn", {{"rotationStart", -0.0}}, 19},
        {"the size kept from start to finish", {{"finishParticleSize", -1}, {"angleVariance", 30}}, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Random random(99);
        RefPtr<ParticleSystem> ps = start(c.settings, &random);
        ASSERT_TRUE(ps);
        frames(7);
        const size_t births = ps->getParticleCount();
        // If a particle had died, the number alive would fall short of the births and the sum
        // below would be wrong.
        ASSERT_EQ(births, 7u);
        Random expected(99);
        // Moves a twin generator on by the expected total, 7 × 19 = 133 draws or 7 × 18 = 126. If
        // the next outputs agree, both stand at the same place in the sequence.
        expected.discard(births * static_cast<uint64_t>(c.draws));
        EXPECT_EQ(random.nextU64(), expected.nextU64());
        ps->removeFromParent();
    }
}

// Each value of a birth is spread by its own draw, in a fixed order, so that
// a seed gives the particles it always gave.
TEST_F(ParticleFiles, EachValueIsSpreadByItsOwnDrawInOrder) {
    using P = ParticleSystem::Particle;
    // The default life in seconds. The finish values below are worked out by carrying a particle's
    // rate of change on to this age.
    const float life = 1000.0f;
    // Each row varies one value and names the draw, counted from 0, that must spread it. The
    // position takes y before x. The value functions read a particle already one frame old, so
    // life adds that frame back, and finish size and finish spin run on for 1000 s less one frame.
    const struct {
        const char* name;
        Settings settings;
        int draw;      // which draw of the birth spreads it
        float base;    // the value without spread
        float spread;  // its variance
        float (*value)(const P&);
    } cases[] = {
        {"life",
         {{"particleLifespanVariance", 100}},
         0,
         life,
         100,
         [](const P& p) { return p.timeToLive + scene_test::kFrame; }},
        {"position y", {{"sourcePositionVariancey", 40}}, 1, 0, 40, [](const P& p) { return p.position.y; }},
        {"position x", {{"sourcePositionVariancex", 40}}, 2, 0, 40, [](const P& p) { return p.position.x; }},
        {"start red",
         {{"startColorVarianceRed", 0.25}},
         3,
         0.5f,
         0.25f,
         [](const P& p) { return p.color.r; }},
        {"start alpha",
         {{"startColorVarianceAlpha", 0.25}},
         6,
         0.5f,
         0.25f,
         [](const P& p) { return p.color.a; }},
        {"finish green",
         {{"finishColorVarianceGreen", 0.25}},
         8,
         0.5f,
         0.25f,
         [](const P& p) { return 0.5f + p.deltaColor.g * 1000.0f; }},
        {"start size", {{"startParticleSizeVariance", 4}}, 11, 10, 4, [](const P& p) { return p.size; }},
        {"finish size",
         {{"finishParticleSizeVariance", 4}},
         12,
         10,
         4,
         [](const P& p) { return p.size + p.deltaSize * (1000.0f - scene_test::kFrame); }},
        {"start spin", {{"rotationStartVariance", 30}}, 13, 0, 30, [](const P& p) { return p.rotation; }},
        {"finish spin",
         {{"rotationEndVariance", 30}},
         14,
         0,
         30,
         [](const P& p) { return p.rotation + p.deltaRotation * (1000.0f - scene_test::kFrame); }},
        {"angle",
         {{"speed", 100}, {"angleVariance", 60}},
         15,
         90,
         60,
         [](const P& p) { return std::atan2(p.direction.y, p.direction.x) * 180.0f / 3.14159265f; }},
        {"speed",
         {{"speed", 100}, {"speedVariance", 50}},
         16,
         100,
         50,
         [](const P& p) { return p.direction.length(); }},
        {"radial",
         {{"radialAcceleration", 5}, {"radialAccelVariance", 2}},
         17,
         5,
         2,
         [](const P& p) { return p.radialAccel; }},
        {"tangential",
         {{"tangentialAccelVariance", 2}},
         18,
         0,
         2,
         [](const P& p) { return p.tangentialAccel; }},
        // Without a finish size the later values move up by one draw.
        {"angle, size kept",
         {{"finishParticleSize", -1}, {"speed", 100}, {"angleVariance", 60}},
         14,
         90,
         60,
         [](const P& p) { return std::atan2(p.direction.y, p.direction.x) * 180.0f / 3.14159265f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Random random(4242);
        RefPtr<ParticleSystem> ps = start(c.settings, &random);
        ASSERT_TRUE(ps);
        // One frame gives exactly one birth, so the draws taken are those of a single particle.
        frame();
        ASSERT_EQ(ps->getParticleCount(), 1u);
        Random draws(4242);
        // Skips the draws that belong to earlier values; for the start size that is 11 of them.
        draws.discard(static_cast<uint64_t>(c.draw));
        // Stretches a draw from 0..1 to −1..1. A draw of 0.75 gives 0.5, and a start size of 10
        // with a spread of 4 then comes out as 12.
        const float s = static_cast<float>(draws.real() * 2.0 - 1.0);
        const float got = c.value(ps->getParticles()[0]);
        // The tolerance grows with the base, as float error does: 0.002 for a base of 1 or less,
        // 0.18 for an angle of 90 and 2 for a life of 1000.
        EXPECT_NEAR(got, c.base + c.spread * s, 2e-3f * std::max(1.0f, std::abs(c.base)));
        // Another draw would have given another value.
        EXPECT_GT(std::abs(got - c.base), 1e-3f * c.spread);
        ps->removeFromParent();
    }
}

// Particles die out of order and the arrays grow under a running system:
// each particle keeps every one of its quantities, the living are all kept
// and the dead all leave.
TEST_F(ParticleFiles, ParticlesStayWholeWhileOthersDieAndTheArraysGrow) {
    Random random(7);
    // Lives run from 0.05 to 0.55 s, about 3 to 33 frames, so later particles often die before
    // earlier ones and leave gaps anywhere in the arrays.
    RefPtr<ParticleSystem> ps = start({{"maxParticles", 40},
                                       {"particleLifespan", 0.3},
                                       {"particleLifespanVariance", 0.25},
                                       {"speed", 100},
                                       {"speedVariance", 50},
                                       {"angleVariance", 180},
                                       {"tangentialAccelVariance", 20},
                                       {"rotationEndVariance", 90},
                                       {"startColorGreen", 1},
                                       {"finishColorGreen", 0},
                                       {"finishParticleSize", 2}},
                                      &random);
    ASSERT_TRUE(ps);
    // Four births a frame. At a mean life of 0.3 s that would be about 72 alive, so the limit of
    // 40 is reached as well.
    ps->setEmissionRate(240.0f);
    // Each particle is told apart by its spin rate, drawn at birth and fixed.
    auto bySpin = [](const std::vector<ParticleSystem::Particle>& ps) {
        std::map<float, ParticleSystem::Particle> out;
        for (const auto& p : ps) out[p.deltaRotation] = p;
        // Two particles with the same rate would fall into one entry and spoil the comparison, so
        // the sizes must match.
        EXPECT_EQ(out.size(), ps.size());
        return out;
    };
    std::map<float, ParticleSystem::Particle> before;
    size_t deaths = 0;
    size_t peak = 0;
    for (int f = 0; f < 90; ++f) {
        if (f == 40) {
            // Well past the arrays made for the file's 40.
            ps->setTotalParticles(400);
            // 100 births a frame, enough to fill the new limit of 400 within a few frames while
            // old particles are still alive.
            ps->setEmissionRate(6000.0f);
        }
        frame();
        const auto now = bySpin(ps->getParticles());
        peak = std::max(peak, now.size());
        size_t kept = 0;
        // Compares the last frame with this one, particle by particle. On the first frame there is
        // nothing to compare, and everything alive counts as a birth.
        for (const auto& [key, p] : before) {
            const auto it = now.find(key);
            // A particle whose life ends within a millionth of a second of this frame is skipped
            // by both branches, since rounding decides whether it is still there.
            if (p.timeToLive - kFrame > 1e-6f) {
                // ASSERT, because the iterator is used right after it.
                ASSERT_NE(it, now.end()) << "frame " << f;
                const ParticleSystem::Particle& q = it->second;
                ++kept;
                EXPECT_NEAR(q.timeToLive, p.timeToLive - kFrame, 1e-5f);
                // The speed gained first, then the move.
                EXPECT_NEAR(q.position.x, p.position.x + q.direction.x * kFrame, 1e-3f);
                EXPECT_NEAR(q.position.y, p.position.y + q.direction.y * kFrame, 1e-3f);
                // A sideways pull of at most 20 changes the speed by no more than 20 / 60 = 0.33
                // in a frame, so 1 is a loose bound. A speed taken from another particle would
                // mostly miss it.
                EXPECT_NEAR(q.direction.length(), p.direction.length(), 1.0f);
                EXPECT_NEAR(q.color.g, p.color.g + p.deltaColor.g * kFrame, 1e-5f);
                EXPECT_EQ(q.color.r, 0.5f);  // no change from start to finish: exactly kept
                // The size eases down from 10 to 2 and is held at 0 or above.
                EXPECT_NEAR(q.size, std::max(0.0f, p.size + p.deltaSize * kFrame), 1e-4f);
                EXPECT_NEAR(q.rotation, p.rotation + p.deltaRotation * kFrame, 1e-3f);
                // Rates of change and accelerations are fixed at birth, so they are compared
                // exactly. A slot filled from the wrong particle shows up here.
                EXPECT_EQ(q.deltaColor.g, p.deltaColor.g);
                EXPECT_EQ(q.deltaSize, p.deltaSize);
                EXPECT_EQ(q.radialAccel, p.radialAccel);
                EXPECT_EQ(q.tangentialAccel, p.tangentialAccel);
            } else if (p.timeToLive - kFrame < -1e-6f) {
                EXPECT_EQ(it, now.end()) << "frame " << f;
                ++deaths;
            }
        }
        // A particle whose time has run out must be gone in the same frame, not kept for one more.
        for (const auto& [key, q] : now) EXPECT_GT(q.timeToLive, 0.0f);
        // Births a frame are 240 / 60 = 4 at first and 6000 / 60 = 100 from frame 40, with one
        // more allowed for the fraction carried over. A larger rest would mean that something dead
        // or doubled is in the list.
        EXPECT_LE(now.size() - kept, f >= 40 ? 101u : 5u);  // the rest are this frame's births
        before = now;
    }
    // These two show that the run did what it was meant to: many deaths, and a crowd far beyond
    // the 40 of the file.
    EXPECT_GT(deaths, 100u);
    EXPECT_GT(peak, 300u);
}

}  // namespace
