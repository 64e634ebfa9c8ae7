#pragma once
// Both directions of one road. Driven there and back, a slope that helps
// one way brakes the other, and so does a steady wind: the mean of the two
// peaks cancels both to first order, and their difference shows how much
// the road and the wind were worth.
#include <optional>
#include <vector>

#include "model/json.h"
#include "model/run.h"

namespace vt {

// The course of a run's pull, degrees from north: the mean heading of its
// good pull samples (at least 5 m/s, heading accuracy within 10°), given
// only for a straight, steady course.
Result<double> runHeading(const Run& run);

// True when two headings differ by 180° ± 30°.
bool oppositeHeadings(double a, double b);

struct DirectionPair {
    const Run* first = nullptr;   // the run asked about, or the older of the two
    const Run* second = nullptr;
    double headingFirst = 0, headingSecond = 0;
    double meanHp = 0, meanNm = 0;  // the pair's mean peaks
    double diffHp = 0, diffNm = 0;  // first minus second
    // 95 % half-widths of the means, negative when either run has no
    // interval (runs stored before intervals were kept).
    double meanHpHalfWidth = -1, meanNmHalfWidth = -1;
};

// The run driven the other way to pair with `run`: comparable by the
// repeatability rules, the opposite heading, within two hours of it where
// both carry their time, the nearest in time of those; a recomputed copy
// and its source are one drive, and of a drive the newest version counts.
Result<DirectionPair> oppositeRun(const Run* run, const Database& db);

// Every run paired with its nearest opposite partner, oldest first, each
// run in at most one pair.
std::vector<DirectionPair> directionPairs(const Database& db);

}  // namespace vt
