#pragma once
// The measurement page's dashboard around the chart: the information strip
// above it (one run, or SERIA / MOD / PRZYROST of a comparison), the metrics
// column with the peak cards and the weather card, and the status bar along
// the bottom of every page.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "model/json.h"
#include "model/run.h"
#include "rava/curve_point.h"
#include "view/chart_draw.h"

namespace vt::view {

struct PanelInput {
    int W = 1100, H = 740;  // client size
    IRect infoStrip;        // from the dashboard geometry
    IRect metrics;
    const Run* current = nullptr;
    const Run* reference = nullptr;
    const Curve* displayed = nullptr;  // the displayed curve
    const Json* status = nullptr;     // the tick's status snapshot
    bool live = false;                // a capture is armed, recording or coasting
    bool recoveryKept = false;        // a lost pull's samples wait in the recovery file
    std::string vehicleListText;      // the vehicle selector's text
    std::string weatherTitle, weatherValues;  // the weather panel's two lines
    bool manualWeather = false;
    bool autoWeather = false;  // consent to automatic weather
    Palette colors = palette(false);
};

// What the information strip says after a pull was lost with its samples kept.
inline constexpr const char* kRecoveryHint =
    "Próbki zachowane • Preferencje dodatkowe → Odzyskaj niepełne dane GPS";

// The height of a peak card in the metrics column: 70 on short clients, 77
// from 690, taller on a tall client (up to a cap), so the column's cards
// take the height a maximised window gives them.
int metricCardHeight(int H);

// The information strip and the metrics column.
DrawList buildPanels(const PanelInput& in);

// One dashboard card: badge, accent bar, title, value and sub text.
void metric(DrawList& d, const Palette& col, IRect r, const std::string& title, const std::string& value,
            const std::string& sub, Color color);

// The three rows of the weather card: label and value text.
std::array<std::pair<std::string, std::string>, 3> weatherRows(const std::string& values, bool manual);
// The weather title without "POGODA / ", split at "•", trimmed.
std::vector<std::string> weatherTitleParts(const std::string& title);

struct StripInput {
    int W = 1100, H = 740;
    const Json* status = nullptr;
    const Run* current = nullptr;
    bool live = false;
    std::string weatherTitle;
    std::string lastMessage;  // the status line's last text
    Palette colors = palette(false);
};
// The bottom bar: GNSS state with its signal bars, rate, weather, the run's
// coverage and the last status message.
DrawList buildStatusStrip(const StripInput& in);

}  // namespace vt::view
