#pragma once
// A log recorded by another logger (NMEA with RMC and GGA, or UBX) through
// the very capture a live pull goes through: the link is online, the
// capture is armed before the first sample, and with `all` it is armed again
// after every pull, so each single-gear pull of the log becomes a run.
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
#include "model/capture_state.h"
#include "model/json.h"

namespace vt {

struct ImportedPull {
    CaptureState capture = CaptureState::failed;  // done or failed
    std::string message;   // why it failed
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
    std::vector<ImportedPull> pulls;
};

// The capture's hooks with a final analysis that keeps a refused pull as a
// marked preview instead of failing it.
CaptureHooks keepRefusedPreview(CaptureHooks hooks);

// Plays the log through a capture built on `hooks`. Fails (in Polish) when
// the log holds no samples or the parameters do not make a profile.
Result<ImportReport> importLog(std::string_view log, const Json& params, const std::string& label,
                               const CaptureHooks& hooks, bool all);

}  // namespace vt
