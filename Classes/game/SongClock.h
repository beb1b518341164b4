// Keeps the song clock (the play layer's mCurTime) with the music.
//
// Each frame the clock moves on by the frame's time; while the music plays it
// also closes a fraction of its distance to where the music is, and learns the
// music's rate against the frame clock (a sound card's clock runs a little
// fast or slow; SDL's dummy device runs a few per cent fast), so it follows the
// music without lag once it has locked on. It never steps backwards and never
// moves more than 20 % further than a plain frame step, so blocks keep an even
// pace. A distance larger than the readings' noise can explain (the music or
// the game held up for a moment) is closed within a few frames, without
// touching the learned rate. Differences under kDeadband are left alone: a
// music position that advances with the frames themselves (the headless
// backend) leaves every step exactly the frame's time.
//
// The music's position may come in steps (a decoder or device that reports it
// once a buffer): each reading then only says the music is somewhere within a
// step after the reported value. The clock keeps, in a frame of reference that
// moves at the learned rate, the tightest lower and upper bounds the readings
// have given (each widened a little per second, so that a rate change cannot
// leave them stale) and aims at the middle of the two.
//
// resync() is for the moments the game sets the music to the clock (start,
// resume, seek): what was seen of the music before is forgotten, and until the
// music's reported position has moved the clock goes straight to it rather
// than closing in on it gradually (between 0 and the largest step), so a track
// that starts sounding a little after the seek does not leave the clock ahead.
//
// Pure: the caller passes the frame time and the music's state; nothing here
// reads a clock or the audio engine.
#pragma once

class SongClock {
public:
    // The music as the audio engine reports it.
    struct Music {
        // A track is playing and not paused.
        bool playing = false;
        // Seconds.
        double position = 0.0;
        // The position moves in steps of this many seconds (0: smoothly).
        double step = 0.0;
    };

    // How quickly the clock follows (its natural frequency, per second; the
    // follower is critically damped): quick when it first hears music, so it
    // learns the rate within seconds, then slower as it has listened longer,
    // so the steps' steady pace is not disturbed by the reports' noise.
    static constexpr double kStartBandwidth = 4.0;
    static constexpr double kSettledBandwidth = 1.0;
    // Seconds of music followed to halve the bandwidth from its start.
    static constexpr double kSettleSeconds = 2.0;
    // The learned rate stays within this fraction of the frame clock's, and a
    // frame's correction within this fraction of its time.
    static constexpr double kMaxRateError = 0.1;
    static constexpr double kMaxCorrection = 0.1;
    // Seconds: differences below this are not corrected.
    static constexpr double kDeadband = 1e-4;
    // Seconds: a distance this much beyond where the readings leave the music
    // is no reading's noise but the music or the game held up for a moment
    // (the sound thread or the frame waited on a busy machine). The clock
    // then closes kCatchUp of it in the frame, slowing to as little as
    // kSlowest of a step when it is ahead, and the learned rate stays as it
    // was: the music's pace did not change.
    static constexpr double kHeldUp = 0.008;
    static constexpr double kCatchUp = 0.5;
    static constexpr double kSlowest = 0.5;
    // Seconds: a music this far away is somewhere else in the track (it ended,
    // looped or was moved by something else); the clock then keeps frame time.
    static constexpr double kLostDistance = 0.5;
    // How fast the bounds on the music's position widen (seconds per second).
    static constexpr double kBoundsLeak = 0.0005;

    // `rate`: the music's rate against the frame clock as far as known (a
    // previous song's clock learned it).
    explicit SongClock(double rate = 1.0) : rate_(rate) {}

    // The clock was set to `time` and the music sought to it.
    void resync(double time);

    // One frame of `dt` seconds with the song clock at `clock` before it:
    // returns how far the clock moves (0 for a frame of no time; dt when the
    // music is not playing or the clock was never resynced).
    double advance(double clock, double dt, const Music& music);

    // The music's rate against the frame clock as learned so far (1 at first).
    double rate() const { return rate_; }

private:
    double rate_ = 1.0;
    // Seconds of music followed since the first resync.
    double listened_ = 0.0;
    // Where the music would be had it kept the learned rate since the resync;
    // the bounds are offsets from here.
    double reference_ = 0.0;
    double lastPosition_ = 0.0;
    // Frame time since the frame before the reported position last changed.
    double sinceChange_ = 0.0;
    bool haveBounds_ = false;
    double low_ = 0.0;
    double high_ = 0.0;
    bool snapping_ = false;
    // Until the first resync the clock has nothing to follow.
    bool synced_ = false;
};
