#include "engine/scene/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 40.0f);  // maxParticles / particleLifespan
    EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ADDITIVE);
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTextureFile(), fixture("spark.png"));  // beside the plist
    EXPECT_TRUE(ps->setTexture(fixture("gun.png")));
    EXPECT_FALSE(ps->setTexture(fixture("none.png")));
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
        RefPtr<ParticleSystem> ps(ParticleSystem::create(fixture("burst.plist")));
        ps->setAutoRemoveOnFinish(autoRemove);
        scene_->addChild(ps.get());

        size_t peak = 0;
        int stoppedAt = 0;
        int removedAt = 0;
        for (int f = 1; f <= 120 && !removedAt; ++f) {
            frame();
            peak = std::max(peak, ps->getParticleCount());
            EXPECT_LE(ps->getParticleCount(), 10u);
            if (!stoppedAt && !ps->isActive()) stoppedAt = f;
            if (!ps->getParent()) removedAt = f;
        }
        EXPECT_EQ(stoppedAt, 30);  // 0.5 s of emission
        EXPECT_GE(peak, 9u);       // about rate × life alive at once
        if (autoRemove) {
            // The last particle, born by frame 30, lives at most 0.3 s.
            EXPECT_GT(removedAt, 30);
            EXPECT_LE(removedAt, 30 + 18 + 1);
            EXPECT_EQ(ps->getParticleCount(), 0u);
        } else {
            EXPECT_EQ(removedAt, 0);
            EXPECT_EQ(ps->getParent(), scene_);
            EXPECT_EQ(ps->getParticleCount(), 0u);
            ps->removeFromParent();
        }
    }

    // Removal with no other owner: the system goes away without a fault.
    ParticleSystem* loose = ParticleSystem::create(fixture("burst.plist"));
    loose->setAutoRemoveOnFinish(true);
    scene_->addChild(loose, 0, "loose");
    frames(60);
    EXPECT_EQ(scene_->getChildByName("loose"), nullptr);
}

TEST_F(ParticleSystemTest, ParticlesMoveAndEaseOverTheirLife) {
    RefPtr<ParticleSystem> ps(ParticleSystem::create(fixture("steady.plist")));
    ps->setPosition(300, 400);
    ps->setScale(2.0f);
    scene_->addChild(ps.get());
    // One emission every 0.025 s: the first on the second frame.
    frame();
    EXPECT_EQ(ps->getParticleCount(), 0u);
    frame();
    ASSERT_EQ(ps->getParticleCount(), 1u);
    frames(5);  // the first particle has now been advanced 6 frames
    const ParticleSystem::Particle& p = ps->getParticles()[0];
    const float t = 6 * kFrame;
    // Straight up at 100 points per second, in the node's own space.
    EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 100.0f * t, 1e-3f);
    // Size 16 → 2, alpha 1 → 0 and rotation 0 → 180 over 0.25 s.
    EXPECT_NEAR(p.size, 16.0f - 56.0f * t, 1e-3f);
    EXPECT_NEAR(p.color.a, 1.0f - 4.0f * t, 1e-4f);
    EXPECT_NEAR(p.rotation, 720.0f * t, 1e-2f);
    EXPECT_EQ(p.getColor4B().r, 255 - static_cast<int>(std::lround(255 * 4.0f * t)));

    // An endless system keeps emitting; stop, then reset.
    frames(120);
    EXPECT_TRUE(ps->isActive());
    EXPECT_GE(ps->getParticleCount(), 9u);  // rate × life, less the deaths of this frame
    ps->stopSystem();
    frames(20);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), scene_);  // auto-remove is off
    ps->resetSystem();
    frames(2);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, SameSeedSameParticles) {
    auto run = [this](uint64_t seed) {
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
    ASSERT_GT(a.size(), 3u);
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].timeToLive, b[i].timeToLive);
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

}  // namespace
