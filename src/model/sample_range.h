#pragma once
// What a road car can do, as a gate for every sample taken from outside (a
// receiver, a run file, another logger's log): a speed of 0 to 500 km/h, at
// most 30 m/s² either way between two good samples, a position on the globe
// and times that increase. One absurd value (a speed of 1e308 m/s in a
// hand-edited file, a bit flip the checksum missed) would otherwise stand
// in every interval and fit it meets; outside these ranges a sample is
// dropped and counted, and what it was used for says how many went.
#include <cstddef>
#include <optional>

#include "model/sample.h"

namespace vt {

inline constexpr double kMaxRoadSpeed = 500 / 3.6;  // m/s
inline constexpr double kMaxRoadAccel = 30;         // m/s²

// The checks a sample passes on its own: a finite time, a finite speed in
// range (when it has one), latitude and longitude on the globe (when given).
bool physical(const Sample& s);

// The stream as a whole: each sample against the ones accepted before it.
class SampleGate {
public:
    // True when s may be used; false when it is dropped (and counted). A
    // sample with the time of the last accepted one is a repeated epoch:
    // ignored, not counted. A change of source starts a new stream, whose
    // times are on another clock.
    bool accept(const Sample& s);
    std::size_t dropped() const { return dropped_; }
    // Forgets the stream (a new time base); the count stays.
    void restart();
    void resetCount() { dropped_ = 0; }
    // Samples dropped by the caller on the gate's grounds (times behind).
    void count(std::size_t n) { dropped_ += n; }

private:
    std::optional<Sample> last_;  // the last accepted sample
    std::optional<Sample> good_;  // the last accepted good one: acceleration is measured from it
    // Good samples refused for their acceleration, in a row and consistent
    // with each other: a single spike stays refused, a speed the stream
    // keeps (a splice, a receiver that was wrong before) is taken on the
    // third.
    std::optional<Sample> jump_;
    int jumpRun_ = 0;
    std::size_t dropped_ = 0;
};

// The samples of list that pass the gate, in order; *dropped gets the count.
Samples physicalSamples(const Samples& list, std::size_t* dropped);

}  // namespace vt
