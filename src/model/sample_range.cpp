#include "model/sample_range.h"

#include <cmath>

namespace vt {

namespace {

constexpr int kJumpRun = 3;

}  // namespace

bool physical(const Sample& s) {
    if (!std::isfinite(s.t)) return false;
    if (s.has(Sample::kV) && !(s.v >= 0 && s.v <= kMaxRoadSpeed)) return false;
    if (s.has(Sample::kLat) && !(std::fabs(s.lat) <= 90)) return false;
    if (s.has(Sample::kLon) && !(std::fabs(s.lon) <= 180)) return false;
    return true;
}

bool SampleGate::accept(const Sample& s) {
    if (last_ && last_->sourceText() != s.sourceText()) restart();
    if (!physical(s)) {
        ++dropped_;
        return false;
    }
    if (last_) {
        if (s.t == last_->t) return false;
        if (s.t < last_->t) {
            ++dropped_;
            return false;
        }
    }
    if (quality(s)) {
        // Between good samples only: a receiver without a fix reports a
        // speed of 0 that says nothing about the next good one.
        auto steep = [](const Sample& from, const Sample& to) {
            return std::fabs(to.v - from.v) > kMaxRoadAccel * (to.t - from.t);
        };
        if (good_ && steep(*good_, s)) {
            jumpRun_ = jump_ && s.t > jump_->t && !steep(*jump_, s) ? jumpRun_ + 1 : 1;
            jump_ = s;
            if (jumpRun_ < kJumpRun) {
                ++dropped_;
                return false;
            }
        }
        jump_.reset();
        jumpRun_ = 0;
        good_ = s;
    }
    last_ = s;
    return true;
}

void SampleGate::restart() {
    last_.reset();
    good_.reset();
    jump_.reset();
    jumpRun_ = 0;
}

Samples physicalSamples(const Samples& list, std::size_t* dropped) {
    SampleGate gate;
    Samples out;
    out.reserve(list.size());
    for (const Sample& s : list) {
        std::size_t before = gate.dropped();
        // A repeated epoch is the list's own business: only what the gate
        // counts as impossible goes.
        if (gate.accept(s) || gate.dropped() == before) out.push_back(s);
    }
    if (dropped) *dropped = gate.dropped();
    return out;
}

}  // namespace vt
