#pragma once
// A gps object on a hand-driven clock with recording stand-ins for the
// computation and the database, and a way to play a speed trace into it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/gps.h"
#include "platform/clock.h"

namespace vt::test {

// gear_rpm 3000 at gear_speed 90 km/h: RPM = 120 x v (m/s), so start_rpm 1800
// is 15 m/s, its ready margin (1700) is 14.17 m/s and end_rpm 4200 is 35 m/s.
inline Json baseParams() {
    return Json{{"name", "Test Car"}, {"mass", 1400},  {"gear_rpm", 3000}, {"gear_speed", 90},
                {"start_rpm", 1800},  {"end_rpm", 4200}, {"smooth", 1.0}};
}

inline Sample ubx(double t, double v, bool valid = true) {
    Sample s;
    s.setT(t);
    s.setV(v);
    s.setValid(valid);
    s.fix = 3;
    s.set(Sample::kFix);
    s.sv = 12;
    s.set(Sample::kSv);
    s.sacc = 0.05;
    s.set(Sample::kSacc);
    s.setSource("UBX");
    return s;
}

inline Sample nmea(double t, double v) {
    Sample s;
    s.setT(t);
    s.setV(v);
    s.setValid(true);
    s.setSource("NMEA");
    return s;
}

struct CaptureRig {
    ManualClock clk;
    gps g;
    int calculations = 0;
    int analyses = 0;
    std::vector<Samples> saved;
    std::vector<Json> savedProfiles;
    std::string analyzeError, saveError;
    std::int64_t nextId = 1;

    CaptureRig() : g(CaptureHooks{}, clk.fn()) {
        g.hooks.calculate = [this](const Samples& raw, const ProfileValues&, bool final) -> Result<Curve> {
            EXPECT_FALSE(final);
            ++calculations;
            CurvePoint p;
            p.rpm = 1000 + static_cast<double>(raw.size());
            return Curve{p};
        };
        g.hooks.analyze = [this](const Samples& raw, const Json&, bool final) -> Result<RunResult> {
            EXPECT_TRUE(final);
            ++analyses;
            if (!analyzeError.empty()) return fail(analyzeError);
            Json rec{{"peak_hp", 150.0}, {"curve", Json::array({Json{{"rpm", 2000}}, Json{{"rpm", 2050}}})},
                     {"samples", raw.size()}};
            Curve curve = curveFromJson(rec["curve"]);
            return RunResult{std::move(rec), std::move(curve)};
        };
        g.hooks.save = [this](const Json& p, const Samples& raw, const Json&, const std::string&,
                              bool demo) -> Result<std::int64_t> {
            EXPECT_FALSE(demo);
            if (!saveError.empty()) return fail(saveError);
            saved.push_back(raw);
            savedProfiles.push_back(p);
            return nextId++;
        };
        g.link = "online";
    }

    // One sample at stream time t, arriving now on the wall clock too.
    void at(double t, double v) {
        clk.advance(std::chrono::milliseconds(40));
        g.sample(ubx(t, v));
    }

    // Samples every 1/hz s from t0 (inclusive) to t1 (exclusive), times on
    // the millisecond grid like iTOW; the clock follows the stream. Returns
    // the time after the last sample.
    double play(double t0, double t1, double hz, const std::function<double(double)>& v) {
        auto step = static_cast<std::int64_t>(1000 / hz);
        auto ms = static_cast<std::int64_t>(std::llround(t0 * 1000));
        auto end = static_cast<std::int64_t>(std::llround(t1 * 1000));
        for (; ms < end; ms += step) {
            clk.advance(std::chrono::milliseconds(step));
            double t = static_cast<double>(ms) / 1000;
            g.sample(ubx(t, v(t)));
        }
        return static_cast<double>(ms) / 1000;
    }
};

}  // namespace vt::test
