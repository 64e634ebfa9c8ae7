#pragma once
// The performance page "performance" and the quality page "quality": their
// controls, places and the tiles painted behind the six results.
#include <array>
#include <cstdint>
#include <string>

#include "timing/performance_session.h"
#include "view/chart_draw.h"
#include "view/page_spec.h"

namespace vt::view {

inline constexpr const char* kPerfNoRun = "Brak pomiaru";

// Button 6 "Osiągi" (on every page), then the page's own controls.
PageTable performanceControls();
PageTable qualityControls();
PageLayout layoutPerformance(int W, int H);
PageLayout layoutQuality(int W, int H);
// Where the quality page draws its rows of checks (the full text takes the
// same place when it is shown instead).
IRect qualityRowsArea(int W, int H);

// Height d and width e of one result tile.
struct TileSize {
    int d = 0, e = 0;
};
TileSize perfTileSize(int W, int H);

// The rounded panel behind result i: (left, top, right, bottom), radius 10.
struct TileRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TileRect&) const = default;
};
inline constexpr int kPerfTileRadius = 10;
std::array<TileRect, kPerfResultCount> perfTiles(int W, int H);

// Texts of the page: a result value ("%.2f s" or "—"), the note line, the
// GNSS line.
std::string perfValueText(double seconds);
std::string perfNoteText(const performanceSession& s);

// The performance page's quality button opens the quality report of the
// current dyno run, not of the timing run on this page; its caption names that run ("Jakość pomiaru
// hamowni #12"), and without one it keeps its own caption (and is disabled).
std::string perfQualityCaption(std::int64_t currentRunId);
std::string perfGnssLine(const std::string& link, double kmh, double hz);

// The quality report as the multi-line box shows it: CR LF line ends.
std::string qualityBoxText(const std::string& report);

}  // namespace vt::view
