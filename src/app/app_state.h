#pragma once
// What the program knows about its own setting: the data folder, the marker
// flags, the workspace record and the page titles. One value for the whole
// run (app()); tests make their own with a temporary folder.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/page_titles.h"
#include "model/json.h"
#include "platform/local_time.h"

namespace vt {

using WallClock = std::function<WallTime()>;
// caption, text
using ErrorBox = std::function<void(const std::string&, const std::string&)>;

struct AppState {
    // Empty until start-up has decided and created it; the log stays silent
    // until then.
    std::string dataDir;
    bool countdown5 = false;              // "countdown5.enabled"
    bool openReportsAfterExport = true;   // not "exports.noopen"
    bool liveEnabled = false;             // "live.enabled"
    Json workspace = Json::object();      // workspace.json, kept whole
    PageTitles pageTitles;
    WallClock clock;     // the wall clock of log lines; system clock when empty
    ErrorBox errorBox;   // the fatal box; the platform's when empty
    // What the start found and mended on its way (a one-time copy made
    // again): logged, then shown in the status line once the window is up.
    std::string startupNotice;

    AppState();
    WallTime now() const;
    // dataDir joined with a file name.
    std::string file(std::string_view name) const;
};

// The process-wide instance used by the program.
AppState& app();

}  // namespace vt
