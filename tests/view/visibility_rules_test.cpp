/*
 * Checks the rules that decide which controls a page shows and which commands it accepts: page
 * tags, advanced settings, the live screen, the control tables, the click guards and the routing
 * of ids. These are plain functions that get their whole state as arguments, so no window is
 * needed. The live screen and guard tests change one input struct step by step, so an expectation
 * there depends on the assignments above it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "view/command_guards.h"
#include "view/layout_tables.h"
#include "view/visibility_rules.h"

namespace vt::view {
namespace {

TEST(PageVisibility, TagsStatusLineAndGnssLabel) {
    EXPECT_TRUE(shownOnPage(Tag::all(), Page::Db));
    EXPECT_TRUE(shownOnPage(Page::Gps, Page::Gps));
    EXPECT_FALSE(shownOnPage(Tag::hidden(), Page::Run));
    EXPECT_FALSE(shownOnPage(Page::Run, Page::Save));
    // The run page goes without the status line; the other pages listed below have it.
    EXPECT_FALSE(statusLineShown(Page::Run));
    for (Page p : {Page::Save, Page::Db, Page::Gps, Page::Catalog, Page::Studio}) EXPECT_TRUE(statusLineShown(p)) << pageKey(p);
    // The run page refuses the label even at 400, while on the Db page 145 is the smallest value
    // that shows it.
    EXPECT_FALSE(gnssLabelShown(Page::Run, 400));
    EXPECT_FALSE(gnssLabelShown(Page::Db, 144));
    EXPECT_TRUE(gnssLabelShown(Page::Db, 145));
}

// Puts the rules in a map by control id, so that a test can ask for one control. at() throws when
// a control has no rule, which fails the test instead of passing unnoticed.
std::map<Ctl, AdvancedRule> rules(Page page, bool adv, bool manual) {
    std::map<Ctl, AdvancedRule> m;
    for (auto& r : advancedVisibility(page, adv, manual)) m[r.id] = r;
    return m;
}

TEST(AdvancedSettings, GridShownOnlyInAdvancedModeWeatherAndSmoothingAlways) {
    auto plain = rules(Page::Gps, false, false);
    // The labels are addressed by their offset from AdvancedLabelFirst. Offsets 4, 5, 6 and 8 go
    // with the weather and smoothing fields and stay visible in plain mode; 0, 3 and 7 are hidden
    // with the rest of the grid.
    for (Ctl id : {Ctl::ModelHeading, Ctl::AutoEnd, Ctl::StartRpm, Ctl::EndRpm, Ctl::Coast, Ctl::RpmRangeLabel, Ctl::AdvancedLabelFirst, Ctl::AdvancedLabelFirst + 3, Ctl::AdvancedLabelFirst + 7, Ctl::Cda, Ctl::Efficiency, Ctl::Grade}) EXPECT_FALSE(plain.at(id).visible) << number(id);
    for (Ctl id : {Ctl::AdvancedLabelFirst + 4, Ctl::AdvancedLabelFirst + 5, Ctl::AdvancedLabelFirst + 6, Ctl::Temperature, Ctl::Pressure, Ctl::Wind, Ctl::AdvancedLabelFirst + 8, Ctl::Smoothing}) EXPECT_TRUE(plain.at(id).visible) << number(id);
    // Visible and enabled are separate: without manual weather the field is shown but cannot be
    // edited.
    EXPECT_EQ(plain.at(Ctl::Temperature).enabled, std::optional<bool>(false));
    auto adv = rules(Page::Gps, true, true);
    for (auto& [id, r] : adv) EXPECT_TRUE(r.visible) << number(id);
    EXPECT_EQ(adv.at(Ctl::Wind).enabled, std::optional<bool>(true));
    // An empty optional means the rule says nothing about enabling, which is different from false.
    EXPECT_FALSE(adv.at(Ctl::Cda).enabled.has_value());
    // Off the GPS page nothing of it is shown, whatever the box says.
    for (auto& [id, r] : rules(Page::Run, true, true)) EXPECT_FALSE(r.visible) << number(id);
}

TEST(LiveScreen, ShownOnlyOnRunWhileSomethingRuns) {
    LiveInputs in{Page::Run, true, false, false, CaptureState::recording};
    EXPECT_TRUE(liveShown(in));
    for (CaptureState c : {CaptureState::armed, CaptureState::coasting}) {
        in.capture = c;
        EXPECT_TRUE(liveShown(in)) << captureStateName(c);
    }
    in.capture = CaptureState::idle;
    EXPECT_FALSE(liveShown(in));
    // A countdown is enough to show the screen even though the capture is idle.
    in.countdown = true;
    EXPECT_TRUE(liveShown(in));
    // Dismissing hides the screen while the countdown goes on, and the dismissal is kept for as
    // long as something runs.
    in.dismissed = true;
    EXPECT_FALSE(liveShown(in));
    EXPECT_TRUE(keepDismissed(in));
    // With the countdown over and the capture done nothing runs any more, so the dismissal is
    // dropped and does not carry over.
    in.countdown = false;
    in.capture = CaptureState::done;
    EXPECT_FALSE(keepDismissed(in));
    // A recording in progress does not bring the screen up on another page.
    LiveInputs other{Page::Db, true, false, true, CaptureState::recording};
    EXPECT_FALSE(liveShown(other));
    LiveInputs off{Page::Run, false, false, true, CaptureState::recording};
    EXPECT_FALSE(liveShown(off));
}

TEST(LiveScreen, ControlsWhileShown) {
    // The last argument tells whether the live screen is up. BackToChart exists only while it is,
    // Arm and the theme switch only while it is not, and GnssBadge is refused even without it.
    EXPECT_FALSE(liveControlVisible(Ctl::TabRun, Tag::all(), true));
    EXPECT_FALSE(liveControlVisible(Ctl::GnssBadge, Tag::all(), false));
    EXPECT_FALSE(liveControlVisible(Ctl::ThemeSwitch, Tag::all(), true));
    EXPECT_TRUE(liveControlVisible(Ctl::ThemeSwitch, Tag::all(), false));
    EXPECT_TRUE(liveControlVisible(Ctl::BackToChart, Page::Run, true));
    EXPECT_FALSE(liveControlVisible(Ctl::BackToChart, Page::Run, false));
    EXPECT_TRUE(liveControlVisible(Ctl::StopCancel, Page::Run, true));
    EXPECT_FALSE(liveControlVisible(Ctl::Arm, Page::Run, true));
    EXPECT_TRUE(liveControlVisible(Ctl::Arm, Page::Run, false));
    EXPECT_TRUE(liveControlVisible(Ctl::TabVehicle, Tag::all(), false));
}

TEST(ControlTables, IdsUniqueAndCaptionsAsShown) {
    TableInputs in;
    in.liveEnabled = true;
    // One set for all the tables, so an id used in two different tables fails just like a repeat
    // within one.
    std::set<Ctl> ids;
    std::vector<std::vector<ControlSpec>> tables = {headerControls(), runControls(in), saveControls(), dbControls(),
                                                    gpsControls(in)};
    for (auto& t : tables)
        for (auto& c : t) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    auto run = runControls(in);
    EXPECT_EQ(run.front().id, Ctl::VehicleLabel);
    EXPECT_EQ(run.back().id, Ctl::BackToChart);
    auto live = std::find_if(run.begin(), run.end(), [](auto& c) { return c.id == Ctl::Live; });
    EXPECT_EQ(live->caption, "LIVE: auto");
    EXPECT_EQ(liveButtonCaption(false), "LIVE: wył.");
    auto minus = std::find_if(run.begin(), run.end(), [](auto& c) { return c.id == Ctl::ZoomOut; });
    // One character of three UTF-8 bytes, not the ASCII hyphen.
    EXPECT_EQ(minus->caption, "\xE2\x88\x92");
    auto kinds = std::find_if(run.begin(), run.end(), [](auto& c) { return c.id == Ctl::RunKind; });
    // The list stays in the table with its stored labels but is tagged hidden, so no page shows
    // it.
    EXPECT_EQ(kinds->tag, Tag::hidden());
    EXPECT_EQ(kinds->items, (std::vector<std::string>{"MOD", "BASE"}));
    auto gps = gpsControls(in);
    EXPECT_EQ(gps.front().id, Ctl::AutoEnd);
    auto smoothing = std::find_if(gps.begin(), gps.end(), [](auto& c) { return c.id == Ctl::Smoothing; });
    EXPECT_EQ(smoothing->caption, "1.0");
    auto openReports = std::find_if(gps.begin(), gps.end(), [](auto& c) { return c.id == Ctl::OpenReportsOption; });
    EXPECT_TRUE(openReports->checked);
    EXPECT_EQ(headerControls().back().tag, Tag::hidden());
    for (auto& c : dbControls()) {
        // These commands have a row in the Db table but are tagged hidden; every other row must
        // belong to the Db page. The range at the end depends on the order of the ids: an id
        // placed between DeleteVisible and CopiesFolder counts as one of them.
        bool menu = c.id == Ctl::SetReference || c.id == Ctl::ExportCsv || c.id == Ctl::OpenReports || c.id == Ctl::ReportSvg || c.id == Ctl::Recompute || c.id == Ctl::SeriesRepeatability ||
                    (c.id >= Ctl::DeleteVisible && c.id <= Ctl::CopiesFolder);
        EXPECT_EQ(c.tag, menu ? Tag::hidden() : Tag(Page::Db)) << c.id;
    }
}

TEST(CommandGuards, BusyPerformanceAndPortChecks) {
    GuardInputs idle;
    // A port is set from the start, so that the port check does not get in the way of the others.
    idle.port = "COM5";
    GuardInputs busy = idle;
    busy.busy = true;
    // While busy the run tab still opens, the other tabs and the listed actions are refused with a
    // text, and Stock is ignored without one.
    EXPECT_EQ(clickGuard(Ctl::TabRun, busy).outcome, GuardOutcome::Run);
    for (Ctl id : {Ctl::TabVehicle, Ctl::TabArchive, Ctl::TabGps}) EXPECT_EQ(clickGuard(id, busy).message, kBusyPageText) << id;
    for (Ctl id : {Ctl::Arm, Ctl::ConnectGps, Ctl::OpenRun, Ctl::Recompute, Ctl::ConnectConfigure, Ctl::Disconnect, Ctl::ConnectPlain, Ctl::Report, Ctl::Catalog, Ctl::RevisionSave}) EXPECT_EQ(clickGuard(id, busy).message, kBusyText) << id;
    EXPECT_EQ(clickGuard(Ctl::Stock, busy).outcome, GuardOutcome::Ignore);
    EXPECT_EQ(clickGuard(Ctl::Stock, idle).outcome, GuardOutcome::Run);
    // Copied from busy, so both reasons to refuse hold at once; the port message has to win, which
    // fixes the order of the two checks.
    GuardInputs noPort = busy;
    noPort.port.clear();
    EXPECT_EQ(clickGuard(Ctl::ConnectConfigure, noPort).message, kChoosePortText);
    GuardInputs perf = idle;
    perf.performanceActive = true;
    EXPECT_EQ(clickGuard(Ctl::TabRun, perf).message, kPerformanceText);
    // The command that ends the measurement must get through, or the user could not leave that
    // state.
    EXPECT_EQ(clickGuard(Ctl::PerfFinish, perf).outcome, GuardOutcome::Run);
    GuardInputs two = idle;
    // The quality command works on one run: two selected are refused, one is accepted.
    two.archiveSelected = 2;
    EXPECT_EQ(clickGuard(Ctl::ArchiveQuality, two).message, kOneRunText);
    two.archiveSelected = 1;
    EXPECT_EQ(clickGuard(Ctl::ArchiveQuality, two).outcome, GuardOutcome::Run);
}

TEST(CommandRoutes, ClickSelectAndDialogIds) {
    // ctlOf turns a bare number into a control id, for ids that have no name here.
    for (Ctl id : {Ctl::TabRun, Ctl::TabPerformance, Ctl::Arm, Ctl::ToSave, Ctl::ConnectGps, Ctl::ConnectConfigure, Ctl::Advanced, Ctl::Live, Ctl::Modified, Ctl::LiveOption, Ctl::Catalog, Ctl::Preferences, ctlOf(257), Ctl::PerfHeading, Ctl::RecoverGps, Ctl::RunName, Ctl::RenameLast, Ctl::ImportStore, Ctl::ImportBack, Ctl::ImportNone}) EXPECT_TRUE(routesClick(id)) << number(id);
    for (Ctl id : {Ctl::Help, Ctl::Coast, Ctl::ComparisonLabel, Ctl::Repeatability, Ctl::PortLabel, Ctl::GpsState, ctlOf(166), Ctl::CatalogHint, ctlOf(258), ctlOf(295), Ctl::NameStatus, Ctl::ImportMenuButton, Ctl::ImportSummary, ctlOf(430)}) EXPECT_FALSE(routesClick(id)) << number(id);
    for (Ctl id : {Ctl::Vehicle, Ctl::Comparison, Ctl::Assign, Ctl::ArchiveList, Ctl::CatalogList, ctlOf(249), ctlOf(252), ctlOf(254)}) EXPECT_TRUE(routesSelect(id)) << number(id);
    EXPECT_FALSE(routesSelect(Ctl::Drive));
    // Help and ImportMenuButton are refused by routesClick above but are dialog actions, while
    // LiveOption is the reverse. A command moved from one route to the other has to change in both
    // functions.
    for (Ctl id : {Ctl::Help, Ctl::InstallUpdate, Ctl::VehiclePhoto, Ctl::DeleteSelected, Ctl::CopiesFolder, Ctl::CatalogImport, Ctl::ImportMenuButton}) EXPECT_TRUE(isDialogAction(id)) << number(id);
    EXPECT_FALSE(isDialogAction(Ctl::LiveOption));
}

}  // namespace
}  // namespace vt::view
