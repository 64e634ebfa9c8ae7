#pragma once
// A log recorded by another logger (NMEA with RMC and GGA, or UBX), read as
// a whole: its pulls are found in the speed trace (capture/pull_finder.h),
// and each one that can be analysed becomes a run with its own samples, its
// transition and, where the car plausibly rolled declutched, its coast-down;
// the run then goes through the very weather, analysis and storage a live
// capture goes through. A log that ends inside a pull ended that pull.
//
// Other loggers often record below the rate the final analysis accepts, or
// in NMEA, which carries no speed accuracy; such a pull keeps its refusal.
// Its preview result is stored with the refusal in it ("final" false,
// "refusal" the reason, and the reason first among the warnings), so it can
// be looked at but never passes for a final measurement.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/gps.h"
#include "capture/pull_finder.h"
#include "model/capture_state.h"
#include "model/json.h"

namespace vt {

struct ImportedPull {
    CaptureState capture = CaptureState::failed;  // done (stored) or failed (skipped)
    std::string message;   // the one reason it was skipped
    double t0 = 0, t1 = 0;         // s from the log's first sample
    double v0Kmh = 0, v1Kmh = 0;
    PullEnd end = PullEnd::lift;
    std::string coast;     // why no coast-down was taken, when the profile asks for one
    std::int64_t runId = 0;
    Json result;           // the stored result without its curves, null when none
    bool final = false;    // false for a preview kept with its refusal
    std::string refusal;
};

struct ImportReport {
    std::string format;           // "UBX" or "NMEA"
    std::size_t samples = 0;      // samples the log gave
    std::size_t heights = 0;      // NMEA samples that got a GGA height
    std::vector<std::string> notes;  // Polish, about the log itself
    std::vector<ImportedPull> pulls;  // every pull found, stored or skipped, in time order
    std::string reason;               // when nothing was stored: why, in Polish
};

// The capture's hooks with a final analysis that keeps a refused pull as a
// marked preview instead of failing it.
CaptureHooks keepRefusedPreview(CaptureHooks hooks);

// Finds the log's pulls and stores them through `hooks` (only the first
// that is analysed unless `all`). The gear calibration counts as given when
// the parameters carry `gear_speed`. Fails (in Polish) when the log holds no
// samples or the parameters do not make a profile.
Result<ImportReport> importLog(std::string_view log, const Json& params, const std::string& label,
                               const CaptureHooks& hooks, bool all);

}  // namespace vt
