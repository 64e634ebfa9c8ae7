/*
 * Answers visibility questions from plain values and keeps no state, so a caller can ask at any
 * time and in any order. Page and tag tests give single answers, advancedVisibility returns one
 * rule per control, and the live screen has separate predicates for showing it, for its dismissed
 * flag and for each control.
 */
#include "view/visibility_rules.h"

namespace vt::view {

bool shownOnPage(Tag tag, Page page) { return tag.shownOn(page); }
bool statusLineShown(Page page) { return page != Page::Run; }
bool gnssLabelShown(Page page, int width) { return page != Page::Run && width >= 145; }

std::vector<AdvancedRule> advancedVisibility(Page page, bool advancedChecked, bool manual) {
    bool onGps = page == Page::Gps;
    bool advanced = onGps && advancedChecked;
    std::vector<AdvancedRule> rules;
    for (Ctl id : {Ctl::ModelHeading, Ctl::AutoEnd, Ctl::StartRpm, Ctl::EndRpm, Ctl::Coast, Ctl::RpmRangeLabel}) rules.push_back({id, advanced, {}});
    // Rows 4 to 6 are the weather edits: with the advanced box off they still show on the GPS
    // page, while rows 0 to 3 and 7 hide.
    for (int i = 0; i <= 7; ++i) {
        bool weather = i >= 4 && i <= 6;
        bool visible = advanced || (onGps && weather);
        rules.push_back({Ctl::AdvancedLabelFirst + i, visible, {}});
        AdvancedRule e{Ctl::Cda + i, visible, {}};
        if (weather && onGps) e.enabled = manual;
        rules.push_back(e);
    }
    // Smoothing is offered on the GPS page in either mode.
    rules.push_back({Ctl::AdvancedLabelFirst + 8, onGps, {}});
    rules.push_back({Ctl::Smoothing, onGps, {}});
    return rules;
}

bool liveShown(const LiveInputs& in) {
    if (in.page != Page::Run) return false;
    return in.enabled && !in.dismissed && (in.countdown || captureInProgress(in.capture));
}

// Ignores page and enabled, so leaving the run page during a capture does not bring a dismissed
// screen back.
bool keepDismissed(const LiveInputs& in) { return in.dismissed && (in.countdown || captureInProgress(in.capture)); }

bool liveControlVisible(Ctl id, Tag tag, bool shown) {
    if (id == Ctl::GnssBadge) return false;
    if (id == Ctl::BackToChart) return shown;
    if (id == Ctl::StopCancel) return true;
    // Must precede the tag test, which would keep a tab tagged "all" visible. The range relies on
    // the tab ids being consecutive.
    if (shown && ((id >= Ctl::TabRun && id <= Ctl::TabPerformance))) return false;
    return tag.isAll() || !shown;
}

}  // namespace vt::view
