#pragma once
// Which controls a page shows: page switching by tag, the status line, the
// GNSS label of the header, the advanced settings of the GPS page and the
// live screen of the measurement page.
#include <optional>
#include <string>
#include <vector>

namespace vt::view {

// Page switching: a control is shown when its tag is the page or "all".
bool shownOnPage(const std::string& tag, const std::string& page);
// The status line (9) is shown on every page but "run".
bool statusLineShown(const std::string& page);
// Label 8 of the header: not on "run", and only when at least 145 px wide.
bool gnssLabelShown(const std::string& page, int width);

// What the advanced switch decides for one control.
struct AdvancedRule {
    int id = 0;
    bool visible = false;
    std::optional<bool> enabled;  // set only for the manual weather edits
};
// Advanced mode: the page is "gps" and check box 131 is checked. manual:
// check box 330 ("Pogoda ręczna") is checked.
std::vector<AdvancedRule> advancedVisibility(const std::string& page, bool checked131, bool manual);

// A capture phase that counts as in progress for the live screen and the
// busy guards: "armed", "recording", "coasting".
bool captureInProgress(const std::string& capture);

struct LiveInputs {
    std::string page;
    bool enabled = false;
    bool dismissed = false;
    bool countdown = false;
    std::string capture;
};
// The live screen is shown: only on "run", enabled, not dismissed, and a
// countdown or capture running.
bool liveShown(const LiveInputs& in);
// The dismissed flag is cleared once nothing runs any more.
bool keepDismissed(const LiveInputs& in);
// Visibility of a control of "run" or "all" while updating the live screen
// (26 and 162 included; other tags are not touched by that update).
bool liveControlVisible(int id, const std::string& tag, bool shown);

}  // namespace vt::view
