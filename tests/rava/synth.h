#pragma once
// Synthetic sample lists for the computation tests: exact kinematics, so a
// test can say what the computation must find.
#include <cmath>
#include <functional>
#include <string>

#include "model/json.h"
#include "model/profile.h"
#include "model/sample.h"

namespace vt::test {

inline Sample goodSample(double t, double v, const std::string& source = "UBX") {
    Sample s;
    s.setT(t);
    s.setV(v);
    s.setValid(true);
    s.setSource(source);
    if (source == "UBX") {
        s.sv = 14;
        s.set(Sample::kSv);
        s.sacc = 0.05;
        s.set(Sample::kSacc);
    }
    return s;
}

// Samples at `hz` for `n` epochs of speed v(t), t from t0.
inline Samples trace(double hz, size_t n, const std::function<double(double)>& v, double t0 = 0,
                     const std::string& source = "UBX") {
    Samples out;
    for (size_t i = 0; i < n; ++i) {
        double t = t0 + static_cast<double>(i) / hz;
        out.push_back(goodSample(t, v(t - t0), source));
    }
    return out;
}

// Constant acceleration a from v0 for `seconds`.
inline Samples pull(double hz, double v0, double a, double seconds, double t0 = 0, const std::string& source = "UBX") {
    size_t n = static_cast<size_t>(std::floor(seconds * hz + 1e-9)) + 1;
    return trace(hz, n, [=](double t) { return v0 + a * t; }, t0, source);
}

inline Samples withPhase(Samples s, const std::string& phase) {
    for (Sample& x : s) x.setPhase(phase);
    return s;
}

inline Samples concat(Samples a, const Samples& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A validated profile: the defaults plus `extra`.
inline Json testProfile(Json extra = Json::object()) {
    Json in = {{"name", "Test"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) in[it.key()] = it.value();
    auto p = vt::profile(in);
    return p ? *p : Json();
}

}  // namespace vt::test
