/*
 * Writes copies of the burst fixture with other particle counts and checks that the engine holds
 * them to kMaxParticles, both when it reads the file and when the count is set later. SetUp makes
 * a temporary directory and loads the fixture's text, burstOf() turns that text into a new file,
 * and TearDown deletes the directory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/ParticleSystem.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace {

using engine::ParticleSystem;
using engine::RefPtr;
using scene_test::fixture;
using scene_test::LogCapture;

class ParticleLimits : public scene_test::StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        // An array and not a string literal, because mkdtemp writes the final name over the six
        // X's.
        char pattern[] = "/tmp/rb_particles_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ifstream in(fixture("burst.plist"));
        burst_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // burstOf() relies on this text being there: replacing at npos would throw.
        ASSERT_NE(burst_.find("<integer>10</integer>"), std::string::npos);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        StageTest::TearDown();
    }

    // The burst fixture asking for `count` particles.
    std::string burstOf(const std::string& count) {
        std::string text = burst_;
        // 21 is the length of the text replaced: 9 for the opening tag, 2 for the digits and 10
        // for the closing tag.
        text.replace(text.find("<integer>10</integer>"), 21, "<integer>" + count + "</integer>");
        const std::string path = dir_ + "/burst_" + std::to_string(++files_) + ".plist";
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(path) << text;
        return path;
    }

    std::string dir_;
    std::string burst_;
    int files_ = 0;
};

TEST_F(ParticleLimits, AFileAskingForMoreParticlesThanTheLimitGetsTheLimit) {
    // The second number doesn't fit in 64 bits and must still give the limit. Exactly 10000 is
    // allowed and so not logged, and a negative count becomes 0 without a line.
    const struct {
        const char* asked;
        int total;
        bool logged;
    } cases[] = {
        {"2147483647", ParticleSystem::kMaxParticles, true},
        {"99999999999999999999", ParticleSystem::kMaxParticles, true},
        {"10001", ParticleSystem::kMaxParticles, true},
        {"10000", ParticleSystem::kMaxParticles, false},
        {"-5", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        LogCapture log;
        RefPtr<ParticleSystem> ps(ParticleSystem::create(burstOf(c.asked)));
        ASSERT_TRUE(ps);
        EXPECT_EQ(ps->getTotalParticles(), c.total);
        EXPECT_EQ(log.count("limited to 10000"), c.logged ? 1u : 0u);
    }
}

TEST_F(ParticleLimits, AnExplosionOfTheLargestCountStaysWithinTheLimit) {
    LogCapture log;
    RefPtr<ParticleSystem> ps(ParticleSystem::create(burstOf("2147483647")));
    ASSERT_TRUE(ps);
    scene_->addChild(ps.get());
    size_t peak = 0;
    for (int f = 0; f < 60; ++f) {
        frame();
        peak = std::max(peak, ps->getParticleCount());
    }
    // Shows that the burst really happened, since a system that emitted nothing would also stay
    // within the limit.
    EXPECT_GT(peak, 100u);
    EXPECT_LE(peak, static_cast<size_t>(ParticleSystem::kMaxParticles));
    ps->setTotalParticles(2147483647);
    EXPECT_EQ(ps->getTotalParticles(), ParticleSystem::kMaxParticles);
}

}  // namespace
