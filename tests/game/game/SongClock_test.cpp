// The song clock against simulated music: a device clock running fast or
// slow, reporting its position in steps, under jittering frame times, over
// minutes of play; the start, pause and resume; and music that advances with
// the frames themselves, which must leave every step exactly the frame time.
#include "Classes/game/SongClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Music on its own device clock: `rate` seconds of music per real second
// (drifting by up to `wander` of it and back over 40 s, as SDL's dummy device
// does with the load of the machine), reporting the position it had at the
// last of its `step`-long updates (0: exact).
class SimulatedMusic {
public:
    SimulatedMusic(double rate, double step, double wander = 0.0)
        : rate_(rate), step_(step), wander_(wander) {}

    // Starts sounding from `position` after `delay` real seconds.
    void seek(double position, double delay = 0.0) {
        start_ = position;
        moved_ = 0.0;
        wait_ = delay;
    }
    void run(double seconds) {
        if (!playing_) return;
        clock_ += seconds;
        const double waited = std::min(wait_, seconds);
        wait_ -= waited;
        moved_ += (seconds - waited) * rate_ * (1.0 + wander_ * std::sin(clock_ * (2.0 * M_PI / 40.0)));
    }
    void setPlaying(bool playing) { playing_ = playing; }
    // Stands still for `seconds` of real time (an underrun).
    void stall(double seconds) { wait_ += seconds; }

    double truePosition() const { return start_ + moved_; }
    SongClock::Music reading() const {
        const double reported = step_ > 0 ? std::floor(moved_ / step_) * step_ : moved_;
        return {playing_, start_ + reported, step_};
    }

private:
    double rate_;
    double step_;
    double wander_;
    double start_ = 0.0;
    double moved_ = 0.0;
    double wait_ = 0.0;
    double clock_ = 0.0;  // real seconds played
    bool playing_ = true;
};

// Frame times of `frame` ± `jitter` seconds, the same on every run.
class Frames {
public:
    Frames(double frame, double jitter) : frame_(frame), jitter_(jitter) {}
    double next() {
        const double u = static_cast<double>(random_()) / 4294967296.0;  // [0, 1)
        return frame_ + jitter_ * (2.0 * u - 1.0);
    }

private:
    double frame_;
    double jitter_;
    std::mt19937 random_{20261222u};
};

struct RunResult {
    double finalError = 0;      // clock minus music at the end
    double worstLateError = 0;  // largest |clock - music| over the last minute
    double smallestStep = 1e9;
    double largestStep = 0;
};

// `seconds` of play from a resync at 0.25 s.
RunResult play(SongClock& clock, SimulatedMusic& music, Frames& frames, double seconds) {
    RunResult r;
    double t = 0.25;
    clock.resync(t);
    music.seek(t);
    for (double elapsed = 0; elapsed < seconds;) {
        const double dt = frames.next();
        elapsed += dt;
        music.run(dt);
        const double step = clock.advance(t, dt, music.reading());
        r.smallestStep = std::min(r.smallestStep, step);
        r.largestStep = std::max(r.largestStep, step);
        t += step;
        if (elapsed > seconds - 60.0) {
            r.worstLateError = std::max(r.worstLateError, std::fabs(t - music.truePosition()));
        }
    }
    r.finalError = t - music.truePosition();
    return r;
}

// `count` frames on from the clock at `t`: the largest |clock - music| from
// frame `from` on. The clock never steps back.
double follow(SongClock& clock, SimulatedMusic& music, Frames& frames, double& t, int count, int from) {
    double worst = 0;
    for (int i = 0; i < count; ++i) {
        const double dt = frames.next();
        music.run(dt);
        const double step = clock.advance(t, dt, music.reading());
        EXPECT_GE(step, 0.0) << "frame " << i;
        t += step;
        if (i >= from) worst = std::max(worst, std::fabs(t - music.truePosition()));
    }
    return worst;
}

TEST(SongClockTest, FollowsTheMusicOverFiveMinutes) {
    struct Case {
        const char* name;
        double rate;    // the music's seconds per real second
        double step;    // its reported position's steps (s)
        double frame;   // frame time (s) ...
        double jitter;  // ... plus or minus this
        double within;  // the clock's largest distance from the music in the last minute (s)
        double wander = 0.0;
    };
    const Case cases[] = {
        {"0.1 % fast, 20 ms steps", 1.001, 0.020, kFrame, 0.004, 0.001},
        {"0.1 % slow, 20 ms steps", 0.999, 0.020, kFrame, 0.004, 0.001},
        {"exact rate, smooth position", 1.0, 0.0, kFrame, 0.004, 0.0002},
        {"4 % fast, smooth position, 40 ms frames", 1.04, 0.0, 0.040, 0.002, 0.001},
        {"0.1 % fast, 20 ms steps, 40 ms frames", 1.001, 0.020, 0.040, 0.004, 0.0015},
        {"0.1 % fast, 23 ms steps, 11.6 ms frames", 1.001, 0.0232, 0.0116, 0.002, 0.001},
        {"4 % fast and wandering by 0.3 %, 60 ms frames", 1.04, 0.0, 0.060, 0.010, 0.001, 0.003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongClock clock;
        SimulatedMusic music(c.rate, c.step, c.wander);
        Frames frames(c.frame, c.jitter);
        const RunResult r = play(clock, music, frames, 300.0);
        EXPECT_LT(std::fabs(r.finalError), std::min(c.within, 0.001));
        EXPECT_LT(r.worstLateError, c.within);
        EXPECT_GE(r.smallestStep, 0.0) << "the clock stepped backwards";
        // A block moves by its velocity times the step: never more than half
        // again its usual step at this frame rate.
        EXPECT_LE(r.largestStep, 1.5 * c.frame);
        if (c.wander == 0.0) {
            EXPECT_NEAR(clock.rate(), c.rate, 0.001);
        }
    }
}

// Music that moves with the frames (the headless backend adds the frame time
// in double precision while the play layer gets it in single precision) is
// never corrected: every step is exactly the frame's time.
TEST(SongClockTest, MusicThatMovesWithTheFramesLeavesTheStepsAlone) {
    SongClock clock;
    const float dt = static_cast<float>(kFrame);
    double t = 0.25;
    double music = 0.25;
    clock.resync(t);
    for (int i = 0; i < 20000; ++i) {
        music += kFrame;
        const double step = clock.advance(t, dt, {true, music, 0.0});
        ASSERT_EQ(static_cast<float>(step), dt) << "frame " << i;
        t += static_cast<float>(step);
    }
    EXPECT_EQ(clock.rate(), 1.0);
}

TEST(SongClockTest, WithoutPlayingMusicItKeepsFrameTime) {
    SongClock never;
    EXPECT_EQ(never.advance(1.0, 0.02, {true, 5.0, 0.0}), 0.02) << "never resynced";

    SongClock clock;
    clock.resync(1.0);
    EXPECT_EQ(clock.advance(1.0, 0.0, {true, 1.0, 0.0}), 0.0) << "a frame of no time";
    EXPECT_EQ(clock.advance(1.0, 0.02, {false, 1.0, 0.0}), 0.02) << "paused music";
    EXPECT_EQ(clock.advance(1.02, 0.02, {true, NAN, 0.0}), 0.02) << "no position";
}

// Paused for a while and resumed: the music stood still with the clock, and
// the follower picks up where it was, with the rate it had learned.
TEST(SongClockTest, PickUpAfterPauseAndResume) {
    SongClock clock;
    SimulatedMusic music(1.001, 0.020);
    Frames frames(kFrame, 0.004);
    play(clock, music, frames, 60.0);
    const double learned = clock.rate();
    EXPECT_NEAR(learned, 1.001, 0.001);

    // The play layer stops calling while paused; on resume it seeks the
    // music to its clock and resyncs.
    music.setPlaying(false);
    const double t = 42.0;
    music.setPlaying(true);
    clock.resync(t);
    music.seek(t);
    double now = t;
    EXPECT_LT(follow(clock, music, frames, now, 600, 121), 0.002);
    EXPECT_NEAR(clock.rate(), learned, 0.001);
}

// The next song's clock starts from the rate the last one learned (it is the
// sound device's): from the first frames on it stays with music that runs 4 %
// fast, where a clock that starts from the frame clock's rate trails behind
// while it learns.
TEST(SongClockTest, ALearnedRateCarriesOverToTheNextSong) {
    double worstFresh = 0;
    double worstLearned = 0;
    for (double* worst : {&worstFresh, &worstLearned}) {
        SongClock clock(worst == &worstLearned ? 1.04 : 1.0);
        SimulatedMusic music(1.04, 0.0);
        Frames frames(0.040, 0.002);
        double t = 0.25;
        clock.resync(t);
        music.seek(t);
        for (double elapsed = 0; elapsed < 5.0;) {
            const double dt = frames.next();
            elapsed += dt;
            music.run(dt);
            t += clock.advance(t, dt, music.reading());
            *worst = std::max(*worst, std::fabs(t - music.truePosition()));
        }
    }
    EXPECT_LT(worstLearned, 0.0005);
    EXPECT_GT(worstFresh, 0.002);
}

// A track sounds a few milliseconds after the seek (the device's buffer):
// the clock does not run ahead of it and waits rather than stepping back.
TEST(SongClockTest, WaitsForMusicThatStartsLate) {
    SongClock clock;
    SimulatedMusic music(1.0, 0.0);
    clock.resync(0.25);
    music.seek(0.25, 0.030);
    double t = 0.25;
    double worst = 0;
    for (int i = 0; i < 300; ++i) {
        music.run(kFrame);
        const double step = clock.advance(t, kFrame, music.reading());
        ASSERT_GE(step, 0.0);
        t += step;
        worst = std::max(worst, t - music.truePosition());
    }
    EXPECT_LT(worst, 0.001) << "the clock ran ahead of the music";
    EXPECT_NEAR(t, music.truePosition(), 0.0002);
}

// Music held up for 60 ms (the sound thread waited on a busy machine) is met
// again within a few frames, slowing but never stepping back, and the rate
// learned before stays: the music goes on at its pace afterwards.
TEST(SongClockTest, MusicHeldUpIsMetAgainQuickly) {
    SongClock clock;
    SimulatedMusic music(1.04, 0.0);
    Frames frames(0.050, 0.004);
    play(clock, music, frames, 30.0);
    const double learned = clock.rate();
    double t = music.truePosition();
    music.stall(0.060);
    EXPECT_LT(follow(clock, music, frames, t, 100, 5), 0.005)
        << "still off five frames after the music went on";
    EXPECT_NEAR(clock.rate(), learned, 0.002);
    EXPECT_NEAR(t, music.truePosition(), 0.001);
}

// Music that jumps far (it ended, looped or was moved elsewhere) is not
// chased: the clock keeps frame time and never jumps or steps back.
TEST(SongClockTest, MusicFarAwayIsNotChased) {
    for (double jump : {-30.0, 2.0}) {
        SCOPED_TRACE(jump);
        SongClock clock;
        SimulatedMusic music(1.0, 0.0);
        Frames frames(kFrame, 0.004);
        play(clock, music, frames, 10.0);
        double t = music.truePosition();
        music.seek(music.truePosition() + jump);
        for (int i = 0; i < 120; ++i) {
            const double dt = frames.next();
            music.run(dt);
            const double step = clock.advance(t, dt, music.reading());
            EXPECT_GE(step, 0.0);
            EXPECT_LE(step, 1.2 * dt);
            t += step;
        }
    }
}

}  // namespace
