#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/sample_range.h"

namespace vt {
namespace {

Sample good(double t, double v) {
    Sample s;
    s.setT(t);
    s.setV(v);
    s.setValid(true);
    s.setSource("UBX");
    s.sv = 12;
    s.set(Sample::kSv);
    return s;
}

Sample at(Sample s, double lat, double lon) {
    s.lat = lat;
    s.lon = lon;
    s.set(Sample::kLat);
    s.set(Sample::kLon);
    return s;
}

// Each case follows a good sample at t = 10 s, 20 m/s.
TEST(SampleGate, WhatNoRoadCarGivesIsDroppedAndCounted) {
    const double inf = std::numeric_limits<double>::infinity();
    Sample invalidFast = good(10.04, 60);
    invalidFast.valid = false;
    Sample nmea = good(3.0, 0);
    nmea.setSource("NMEA");
    struct Case {
        const char* name;
        Sample s;
        bool accepted;
        std::size_t counted;
    } cases[] = {
        {"a car's next epoch", good(10.04, 20.5), true, 0},
        {"1e308 m/s", good(10.04, 1e308), false, 1},
        {"infinite speed", good(10.04, inf), false, 1},
        {"NaN time", good(std::nan(""), 20), false, 1},
        {"past 500 km/h", good(12, 139), false, 1},
        {"500 km/h after a long gap", good(20, 500 / 3.6), true, 0},
        {"backwards", good(9.96, 20), false, 1},
        {"the same epoch again", good(10, 20.2), false, 0},
        {"31 m/s² up", good(10.1, 23.1), false, 1},
        {"29 m/s² down", good(10.1, 17.1), true, 0},
        {"without a fix: no acceleration measured", invalidFast, true, 0},
        {"latitude 95", at(good(10.04, 20), 95, 20), false, 1},
        {"longitude -181", at(good(10.04, 20), 52, -181), false, 1},
        {"on the globe", at(good(10.04, 20), -89.9, 179.9), true, 0},
        {"another source, another clock", nmea, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleGate gate;
        ASSERT_TRUE(gate.accept(good(10, 20)));
        EXPECT_EQ(gate.accept(c.s), c.accepted);
        EXPECT_EQ(gate.dropped(), c.counted);
    }
}

// A speed the stream keeps after a step no car makes (two logs spliced, a
// receiver that was wrong until now) is taken on its third sample; the two
// before it stay dropped.
TEST(SampleGate, ASpeedTheStreamKeepsIsTakenOnItsThirdSample) {
    SampleGate gate;
    ASSERT_TRUE(gate.accept(good(10, 29)));
    EXPECT_FALSE(gate.accept(good(10.04, 11.7)));
    EXPECT_FALSE(gate.accept(good(10.08, 11.7)));
    EXPECT_TRUE(gate.accept(good(10.12, 11.8)));
    EXPECT_TRUE(gate.accept(good(10.16, 11.9)));
    EXPECT_EQ(gate.dropped(), 2u);
    // Spikes that do not agree with each other never make a new level.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(gate.accept(good(10.2 + i * 0.04, i % 2 ? 60 : 90)));
    EXPECT_TRUE(gate.accept(good(10.64, 12.0)));
}

TEST(SampleGate, AnOutlierSpoilsNothingAfterIt) {
    Samples list;
    for (int i = 0; i < 50; ++i) list.push_back(good(i * 0.04, 10 + i * 0.1));
    list[20].v = 1e308;
    list[30].t = 0.5;  // behind its neighbours
    list.insert(list.begin() + 40, list[39]);  // a repeated epoch stays: the list's own business
    std::size_t dropped = 0;
    Samples kept = physicalSamples(list, &dropped);
    EXPECT_EQ(dropped, 2u);
    EXPECT_EQ(kept.size(), list.size() - 2);
    EXPECT_EQ(kept.back().t, list.back().t);
}

}  // namespace
}  // namespace vt
