#pragma once
// The display steps of one tick, whole: from the status snapshot and the
// driver's state to the texts of the labels, the status line, the overlay
// and the enabled controls. The window copies the result onto its controls
// (set and enable touch a control only when it differs).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/json.h"
#include "rava/curve_point.h"
#include "view/status_display.h"
#include "view/control_ids.h"

namespace vt::view {

using ControlTexts = std::vector<std::pair<Ctl, std::string>>;

// Before the run take-over: overlay, GNSS header, captions, weather texts,
// diagnostics and the firmware line.
struct DisplayBeforeInputs {
    const Json* status = nullptr;
    OverlayInputs overlay;  // capture and coast_remaining are taken from the status
    bool advanced = false;  // check box 131
    std::string weatherShort, weatherStatus, weatherTitle, weatherValues;
    std::string diagnostic;
};
struct DisplayBefore {
    Overlay overlay;
    ControlTexts texts;
};
DisplayBefore displayBefore(const DisplayBeforeInputs& in);

// After it: status line, peak labels, speed, hints, quality line, enabling.
struct DisplayAfterInputs {
    const Json* status = nullptr;
    bool countdown = false;
    bool autoEnd = false;  // the capture's profile
    bool beforeGoDeadline = false;  // the GO display of the arming still runs
    const Curve* displayed = nullptr;
    std::optional<QualityRun> current;
    const Json* referenceResult = nullptr;
    // busy, online and the current run's flags are worked out here.
    EnableInputs enable;
};
struct DisplayAfter {
    std::optional<std::string> statusLine;  // none: keep what was written last
    ControlTexts texts;
    std::vector<std::pair<Ctl, bool>> enabled;
    bool busy = false;
    bool live = false;  // the chart's live flag
};
DisplayAfter displayAfter(const DisplayAfterInputs& in);

}  // namespace vt::view
