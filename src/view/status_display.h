#pragma once
// What the periodic tick shows: the label texts of the measurement and GPS
// pages, the overlay over the chart and the live screen, and which controls
// may be touched. Every rule is a function of the status snapshot and the
// driver's state, so the window only copies the results onto its controls.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/capture_state.h"
#include "model/json.h"
#include "rava/curve_point.h"
#include "view/control_ids.h"

namespace vt::view {

// --- labels ----------------------------------------------------------------

// Control 8: "GNSS %s | %.1f Hz | %s" (+ " | BRAK FIX") or "GNSS offline".
std::string gnssHeader(const Json& status);
// Control 39.
std::string connectCaption(bool online);
// Control 37.
std::string modeLabel(bool advanced);
// Control 130: "Firmware / ACK: " with the version and the ACK/NAK records.
std::string ackLine(const Json& status);
// Control 34.
std::string liveMotionLabel(const Json& status);
// Control 36.
std::string rangeHint(CaptureState capture);

// Controls 31, 32, 33 over the displayed curve.
std::array<std::string, 3> peakLabels(const Curve& curve);

// The status line decided by the state of the capture; none in "idle" and
// "done" (and any other state), which keep what was written last.
// The capture state a status record names; idle for a record without one.
CaptureState statusCapture(const Json& status);
std::optional<std::string> captureStatusLine(bool countdown, const Json& status, bool autoEnd);

// The run summary behind control 35.
struct QualityRun {
    const Json* result = nullptr;   // the run's "result"
    const Json* profile = nullptr;  // the run's "profile"
    bool demo = false;
};
// Control 35: the preview note while busy, the run's source, rate and
// coverage, or "Brak pomiaru"; the reference's difference when one is set.
std::string qualityLine(bool busy, const std::optional<QualityRun>& current, const Json* referenceResult);

// --- overlay ---------------------------------------------------------------

struct Overlay {
    std::string text, sub;
    std::uint32_t color = 0;  // COLORREF, 0x00BBGGRR
    bool operator==(const Overlay&) const = default;
};

struct OverlayInputs {
    CaptureState capture = CaptureState::idle;
    double coastRemaining = 0;
    bool countdown = false;
    std::string countdownText;    // the countdown's display text
    bool beforeGoDeadline = false;  // now is before the GO display deadline
    std::int64_t unixMillis = 0;   // the wall clock, for the coast blink
    std::uint32_t textColor = 0;   // the theme's foreground (COLORREF)
};
Overlay updateOverlay(const OverlayInputs& in);

// The status line of a failed capture begins so, and says it once.
inline constexpr const char* kRejectedPrefix = "Pomiar odrzucony: ";

inline constexpr std::uint32_t kCoastRedEven = 0x3026AA;
inline constexpr std::uint32_t kCoastRedOdd = 0x4337FF;
inline constexpr std::uint32_t kGoGreen = 0x89DC47;

// --- enabling --------------------------------------------------------------

struct EnableInputs {
    bool busy = false;
    bool currentRun = false;
    bool currentDemo = false;
    bool exportRunning = false;
    bool manualWeather = false;  // check box 330
    bool autoEnd = false;        // check box 19
    bool online = false;
    bool timingRunning = false;
};
// (control, enabled) in the order of the table; a control that appears
// twice takes its later, stricter entry.
std::vector<std::pair<Ctl, bool>> enablingTable(const EnableInputs& in);
// The table folded: each control once, with its final state.
std::vector<std::pair<Ctl, bool>> enabledControls(const EnableInputs& in);

}  // namespace vt::view
