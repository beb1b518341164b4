#include "Classes/game/SongClock.h"

#include <algorithm>
#include <cmath>

void SongClock::resync(double time) {
    synced_ = true;
    reference_ = time;
    lastPosition_ = time;
    sinceChange_ = 0.0;
    haveBounds_ = false;
    snapping_ = true;
}

double SongClock::advance(double clock, double dt, const Music& music) {
    if (!(dt > 0.0)) return 0.0;
    if (!synced_ || !music.playing || !std::isfinite(music.position)) {
        // Nothing to follow; what was seen no longer holds when it plays again.
        haveBounds_ = false;
        return dt;
    }

    reference_ += dt * rate_;
    const bool changed = music.position != lastPosition_;
    lastPosition_ = music.position;
    sinceChange_ = changed ? dt : sinceChange_ + dt;
    // The music is at least where it reports; at most a step further, and no
    // further than it can have moved since the frame before the report
    // changed.
    double ahead = sinceChange_ * rate_;
    if (music.step >= 0.0 && music.step < ahead) ahead = music.step;
    const double low = music.position - reference_;
    const double high = low + ahead;
    if (haveBounds_) {
        const double leak = kBoundsLeak * dt;
        low_ = std::max(low_ - leak, low);
        high_ = std::min(high_ + leak, high);
    }
    if (!haveBounds_ || low_ > high_) {
        low_ = low;
        high_ = high;
        haveBounds_ = true;
    }
    const double target = reference_ + 0.5 * (low_ + high_);
    const double error = target - (clock + dt * rate_);
    const double maxStep = dt * (1.0 + kMaxRateError + kMaxCorrection);

    if (snapping_) {
        if (changed) snapping_ = false;
        if (std::fabs(error) < kDeadband) return dt * rate_;
        return std::min(maxStep, std::max(0.0, target - clock));
    }
    if (std::fabs(error) > kLostDistance) {
        haveBounds_ = false;
        return dt;
    }
    const double bandwidth =
        std::max(kSettledBandwidth, kStartBandwidth / (1.0 + listened_ / kSettleSeconds));
    listened_ += dt;
    if (std::fabs(error) < kDeadband) return dt * rate_;

    const double limit = kMaxCorrection * dt;
    // Beyond what the readings leave open (half the bounds' width) and more.
    if (std::fabs(error) > kHeldUp + 0.5 * (high_ - low_)) {
        const double slowest = -(1.0 - kSlowest) * dt * rate_;
        return dt * rate_ + std::min(limit, std::max(slowest, kCatchUp * error));
    }
    const double fraction = std::min(1.0, 2.0 * bandwidth * dt);
    const double correction = std::min(limit, std::max(-limit, fraction * error));
    const double step = dt * rate_ + correction;
    const double rate = rate_ + bandwidth * bandwidth * dt * error;
    rate_ = std::min(1.0 + kMaxRateError, std::max(1.0 - kMaxRateError, rate));
    return step;
}
