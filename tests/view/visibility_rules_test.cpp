#include <gtest/gtest.h>

#include <map>
#include <set>

#include "view/command_guards.h"
#include "view/layout_tables.h"
#include "view/visibility_rules.h"

namespace vt::view {
namespace {

TEST(PageVisibility, TagsStatusLineAndGnssLabel) {
    EXPECT_TRUE(shownOnPage("all", "db"));
    EXPECT_TRUE(shownOnPage("gps", "gps"));
    EXPECT_FALSE(shownOnPage("hidden", "run"));
    EXPECT_FALSE(shownOnPage("run", "save"));
    EXPECT_FALSE(statusLineShown("run"));
    for (const char* p : {"save", "db", "gps", "catalog", "studio"}) EXPECT_TRUE(statusLineShown(p)) << p;
    EXPECT_FALSE(gnssLabelShown("run", 400));
    EXPECT_FALSE(gnssLabelShown("db", 144));
    EXPECT_TRUE(gnssLabelShown("db", 145));
}

std::map<int, AdvancedRule> rules(const std::string& page, bool adv, bool manual) {
    std::map<int, AdvancedRule> m;
    for (auto& r : advancedVisibility(page, adv, manual)) m[r.id] = r;
    return m;
}

TEST(AdvancedSettings, GridShownOnlyInAdvancedModeWeatherAndSmoothingAlways) {
    auto plain = rules("gps", false, false);
    for (int id : {100, 19, 20, 21, 24, 133, 110, 113, 117, 120, 123, 127}) EXPECT_FALSE(plain.at(id).visible) << id;
    for (int id : {114, 115, 116, 124, 125, 126, 118, 128}) EXPECT_TRUE(plain.at(id).visible) << id;
    EXPECT_EQ(plain.at(124).enabled, std::optional<bool>(false));
    auto adv = rules("gps", true, true);
    for (auto& [id, r] : adv) EXPECT_TRUE(r.visible) << id;
    EXPECT_EQ(adv.at(126).enabled, std::optional<bool>(true));
    EXPECT_FALSE(adv.at(120).enabled.has_value());
    // Off the GPS page nothing of it is shown, whatever the box says.
    for (auto& [id, r] : rules("run", true, true)) EXPECT_FALSE(r.visible) << id;
}

TEST(LiveScreen, ShownOnlyOnRunWhileSomethingRuns) {
    LiveInputs in{"run", true, false, false, "recording"};
    EXPECT_TRUE(liveShown(in));
    for (const char* c : {"armed", "coasting"}) {
        in.capture = c;
        EXPECT_TRUE(liveShown(in)) << c;
    }
    in.capture = "idle";
    EXPECT_FALSE(liveShown(in));
    in.countdown = true;
    EXPECT_TRUE(liveShown(in));
    in.dismissed = true;
    EXPECT_FALSE(liveShown(in));
    EXPECT_TRUE(keepDismissed(in));
    in.countdown = false;
    in.capture = "done";
    EXPECT_FALSE(keepDismissed(in));
    LiveInputs other{"db", true, false, true, "recording"};
    EXPECT_FALSE(liveShown(other));
    LiveInputs off{"run", false, false, true, "recording"};
    EXPECT_FALSE(liveShown(off));
}

TEST(LiveScreen, ControlsWhileShown) {
    EXPECT_FALSE(liveControlVisible(1, "all", true));
    EXPECT_FALSE(liveControlVisible(8, "all", false));
    EXPECT_FALSE(liveControlVisible(5, "all", true));
    EXPECT_TRUE(liveControlVisible(5, "all", false));
    EXPECT_TRUE(liveControlVisible(162, "run", true));
    EXPECT_FALSE(liveControlVisible(162, "run", false));
    EXPECT_TRUE(liveControlVisible(26, "run", true));
    EXPECT_FALSE(liveControlVisible(25, "run", true));
    EXPECT_TRUE(liveControlVisible(25, "run", false));
    EXPECT_TRUE(liveControlVisible(2, "all", false));
}

TEST(ControlTables, IdsUniqueAndCaptionsAsShown) {
    TableInputs in;
    in.liveEnabled = true;
    std::set<int> ids;
    std::vector<std::vector<ControlSpec>> tables = {headerControls(), runControls(in), saveControls(), dbControls(),
                                                    gpsControls(in)};
    for (auto& t : tables)
        for (auto& c : t) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    auto run = runControls(in);
    EXPECT_EQ(run.front().id, 10);
    EXPECT_EQ(run.back().id, 162);
    auto live = std::find_if(run.begin(), run.end(), [](auto& c) { return c.id == 155; });
    EXPECT_EQ(live->caption, "LIVE: auto");
    EXPECT_EQ(liveButtonCaption(false), "LIVE: wył.");
    auto minus = std::find_if(run.begin(), run.end(), [](auto& c) { return c.id == 152; });
    EXPECT_EQ(minus->caption, "\xE2\x88\x92");
    auto kinds = std::find_if(run.begin(), run.end(), [](auto& c) { return c.id == 23; });
    EXPECT_EQ(kinds->tag, "hidden");
    EXPECT_EQ(kinds->items, (std::vector<std::string>{"MOD", "BASE"}));
    auto gps = gpsControls(in);
    EXPECT_EQ(gps.front().id, 19);
    auto edit128 = std::find_if(gps.begin(), gps.end(), [](auto& c) { return c.id == 128; });
    EXPECT_EQ(edit128->caption, "1.0");
    auto box179 = std::find_if(gps.begin(), gps.end(), [](auto& c) { return c.id == 179; });
    EXPECT_TRUE(box179->checked);
    EXPECT_EQ(headerControls().back().tag, "hidden");
    for (auto& c : dbControls()) {
        bool menu = c.id == 83 || c.id == 84 || c.id == 85 || c.id == 87 || c.id == 89 || c.id == 102 ||
                    (c.id >= 173 && c.id <= 176);
        EXPECT_EQ(c.tag, menu ? "hidden" : "db") << c.id;
    }
}

TEST(CommandGuards, BusyPerformanceAndPortChecks) {
    GuardInputs idle;
    idle.port = "COM5";
    GuardInputs busy = idle;
    busy.busy = true;
    EXPECT_EQ(clickGuard(1, busy).outcome, GuardOutcome::Run);
    for (int id : {2, 3, 4}) EXPECT_EQ(clickGuard(id, busy).message, kBusyPageText) << id;
    for (int id : {25, 39, 82, 89, 97, 98, 101, 150, 180, 208}) EXPECT_EQ(clickGuard(id, busy).message, kBusyText) << id;
    EXPECT_EQ(clickGuard(164, busy).outcome, GuardOutcome::Ignore);
    EXPECT_EQ(clickGuard(164, idle).outcome, GuardOutcome::Run);
    GuardInputs noPort = busy;
    noPort.port.clear();
    EXPECT_EQ(clickGuard(97, noPort).message, kChoosePortText);
    GuardInputs perf = idle;
    perf.performanceActive = true;
    EXPECT_EQ(clickGuard(1, perf).message, kPerformanceText);
    EXPECT_EQ(clickGuard(262, perf).outcome, GuardOutcome::Run);
    GuardInputs two = idle;
    two.archiveSelected = 2;
    EXPECT_EQ(clickGuard(221, two).message, kOneRunText);
    two.archiveSelected = 1;
    EXPECT_EQ(clickGuard(221, two).outcome, GuardOutcome::Run);
}

TEST(CommandRoutes, ClickSelectAndDialogIds) {
    for (int id : {1, 6, 25, 28, 39, 97, 131, 155, 165, 177, 180, 220, 257, 260, 294, 312, 321, 427, 428, 429}) EXPECT_TRUE(routesClick(id)) << id;
    for (int id : {7, 24, 29, 86, 90, 99, 166, 181, 258, 295, 322, 420, 426, 430}) EXPECT_FALSE(routesClick(id)) << id;
    for (int id : {11, 30, 42, 81, 187, 249, 252, 254}) EXPECT_TRUE(routesSelect(id)) << id;
    EXPECT_FALSE(routesSelect(18));
    for (int id : {7, 135, 158, 172, 176, 185, 420}) EXPECT_TRUE(isDialogAction(id)) << id;
    EXPECT_FALSE(isDialogAction(177));
}

}  // namespace
}  // namespace vt::view
