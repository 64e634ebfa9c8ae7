#pragma once
// The performance box: acceleration times over four speed intervals and two
// distances, from the same GNSS samples the dynamometer uses. A session is
// fed live, one sample at a time, or replays a stored run; every result is
// filled in the moment the samples make it available and never changes
// afterwards.
#include <array>
#include <string>

#include "model/sample.h"

namespace vt {

inline constexpr int kPerfResultCount = 6;

// The result names, in result order.
const std::array<const char*, kPerfResultCount>& perfLabels();

// The notes a session sets itself.
inline constexpr const char* kPerfWaiting = "Oczekiwanie na próbki GNSS";
inline constexpr const char* kPerfRecording = "Rejestracja — wyniki pojawią się po przekroczeniu progów";
inline constexpr const char* kPerfGap = "Przerwano: luka lub zmiana źródła GPS";
inline constexpr const char* kPerfLimit = "Zakończono: limit 180 s";
inline constexpr const char* kPerfInvalid = "Przerwano: niepoprawna próbka GPS";
inline constexpr const char* kPerfReplayDone = "Zakończono analizę próbek";

struct performanceSession {
    bool running = false;
    bool demo = false;
    // Standing start: only then are the results timed from 1 km/h measured.
    bool launch = false;
    Samples raw;
    std::string note;
    std::array<double, kPerfResultCount> results{};  // s; 0 = not (yet) measured
    double approxDistance = 0;                       // m since the first sample
    // Samples a replay left out as no road car's (perfFromRaw); a live run is
    // fed through the capture's own gate.
    std::size_t dropped = 0;

    // A fresh run: everything measured so far is forgotten.
    void start(bool launchFlag, bool demoFlag = false);
    // Ends the run with a note; results and samples stay.
    void stop(const std::string& why);
    // The per-sample step; does nothing unless running.
    void sample(const Sample& s);
};

// Why the standing-start results (0–100 km/h, 1/8 and 1/4 mili) stay "—":
// the run began rolling, "Brak startu z miejsca (start przy 42 km/h)";
// empty for a standing start or before the first sample. The rolling
// intervals are timed either way.
std::string standingStartNote(const performanceSession& s);

// Usable for timing: a good sample (quality) with finite `t` and `v`.
bool validPerf(const Sample& s);

struct IntervalTime {
    bool found = false;
    double seconds = 0;
};

// The first stretch in which the speed passed from `from` to `to` km/h
// without a broken step or a drop of more than 0.5 km/h.
IntervalTime speedInterval(const Samples& list, double from, double to);

// Seconds from the 1 km/h crossing to 201.168 m and to 402.336 m; each 0
// when that distance is never covered.
std::array<double, 2> distanceTimes(const Samples& list);

// Replays a stored run up to its coast-down and returns the finished session;
// samples outside a road car's ranges are left out and counted.
performanceSession perfFromRaw(const Samples& list, bool demo);

}  // namespace vt
