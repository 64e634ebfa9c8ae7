/*
 * Turns page names, control ids and capture state into show or hide decisions, without touching a
 * window or keeping state. The live-screen rules share captureInProgress, so once neither a
 * countdown nor a capture runs, liveShown turns false and keepDismissed drops the flag for the
 * next run.
 */
#include "view/visibility_rules.h"

namespace vt::view {

bool shownOnPage(const std::string& tag, const std::string& page) { return tag == page || tag == "all"; }
bool statusLineShown(const std::string& page) { return page != "run"; }
bool gnssLabelShown(const std::string& page, int width) { return page != "run" && width >= 145; }

std::vector<AdvancedRule> advancedVisibility(const std::string& page, bool checked131, bool manual) {
    bool onGps = page == "gps";
    bool advanced = onGps && checked131;
    std::vector<AdvancedRule> rules;
    for (int id : {100, 19, 20, 21, 24, 133}) rules.push_back({id, advanced, {}});
    for (int i = 0; i <= 7; ++i) {
        // Rows 4 to 6 give ids 114 to 116 and 124 to 126, which stay visible on the GPS page
        // without advanced mode.
        bool weather = i >= 4 && i <= 6;
        bool visible = advanced || (onGps && weather);
        rules.push_back({110 + i, visible, {}});
        AdvancedRule e{120 + i, visible, {}};
        if (weather && onGps) e.enabled = manual;
        rules.push_back(e);
    }
    // Smoothing is offered on the GPS page in either mode.
    rules.push_back({118, onGps, {}});
    rules.push_back({128, onGps, {}});
    return rules;
}

bool captureInProgress(const std::string& c) { return c == "armed" || c == "recording" || c == "coasting"; }

bool liveShown(const LiveInputs& in) {
    if (in.page != "run") return false;
    return in.enabled && !in.dismissed && (in.countdown || captureInProgress(in.capture));
}

bool keepDismissed(const LiveInputs& in) { return in.dismissed && (in.countdown || captureInProgress(in.capture)); }

bool liveControlVisible(int id, const std::string& tag, bool shown) {
    if (id == 8) return false;
    if (id == 162) return shown;
    if (id == 26) return true;
    // Must come before the tag rule below, which would keep these ids visible when tagged "all".
    if (shown && ((id >= 1 && id <= 6))) return false;
    return tag == "all" || !shown;
}

}  // namespace vt::view
