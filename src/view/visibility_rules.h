#pragma once
// Which controls a page shows: page switching by tag, the status line, the
// GNSS label of the header, the advanced settings of the GPS page and the
// live screen of the measurement page.
#include <optional>
#include <string>
#include <vector>

#include "model/capture_state.h"
#include "view/control_ids.h"

namespace vt::view {

// Page switching: a control is shown when its tag is the page or "all".
bool shownOnPage(Tag tag, Page page);
// The status line (9) is shown on every page but "run".
bool statusLineShown(Page page);
// Label 8 of the header: not on "run", and only when at least 145 px wide.
bool gnssLabelShown(Page page, int width);

// What the advanced switch decides for one control.
struct AdvancedRule {
    Ctl id = Ctl::None;
    bool visible = false;
    std::optional<bool> enabled;  // set only for the manual weather edits
};
// Advanced mode: the page is "gps" and check box 131 (Ctl::Advanced) is
// checked. manual: check box 330 ("Pogoda ręczna") is checked.
std::vector<AdvancedRule> advancedVisibility(Page page, bool advancedChecked, bool manual);

struct LiveInputs {
    Page page = Page::Run;
    bool enabled = false;
    bool dismissed = false;
    bool countdown = false;
    CaptureState capture = CaptureState::idle;
};
// The live screen is shown: only on "run", enabled, not dismissed, and a
// countdown or capture running.
bool liveShown(const LiveInputs& in);
// The dismissed flag is cleared once nothing runs any more.
bool keepDismissed(const LiveInputs& in);
// Visibility of a control of "run" or "all" while updating the live screen
// (26 and 162 included; other tags are not touched by that update).
bool liveControlVisible(Ctl id, Tag tag, bool shown);

}  // namespace vt::view
