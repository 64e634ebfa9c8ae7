#pragma once
// The lines of the report a customer asks about at the counter: when the
// run was measured and which car it was (the card's plate, VIN and
// customer), the gain of a stock -> modified pair, and the peaks in
// standard air, or the note that the weather was the program's default.
#include <optional>
#include <string>
#include <vector>

#include "model/json.h"

namespace vt {

// "Data pomiaru: 03.01.2027 14:07" in local time, "Data pomiaru: —" when
// "created" cannot be read; then "Nr rej.: ", "VIN: " and "Klient: " of the
// run's card, each only when filled. The card is the record's
// "report_vehicle" (attached by the export) or, for a run on a card, the
// card fields its profile was measured with. Control characters and runs
// of white space read as single spaces.
std::vector<std::string> reportDetailLines(const Json& record);

// How a gain reads: both figures up (or level), both down, or one each way.
enum class gainTone { gain, loss, mixed };
gainTone gainToneOf(double deltaHp, double deltaNm);

struct reportGain {
    double hp = 0, nm = 0;               // modified minus stock, to 0.1
    std::optional<double> hpPct, nmPct;  // of the stock peak, to 0.1; none when that is not above 0
    gainTone tone = gainTone::mixed;
    // "Przyrost: +9.8 KM (+6.7 %) / +17.4 Nm (+7.2 %)"
    std::string text;
};
// The gain at the peaks from the stock run's result to the modified run's.
// The figures are rounded first, so the sign and the colour are those of
// what the customer reads (a rounded 0 counts as no loss).
reportGain comparisonGain(const Json& stockResult, const Json& modResult);

// "DIN 70020: 148.3 KM | SAE J1349: 143.9 KM" when the run's weather is
// known and usable; the default-weather note when the weather is the
// program's model; empty when the weather is known but not usable.
std::string standardAirLine(const Json& profile, const Json& result);

// kDefaultWeatherLabel of the quality report and the CSV, and what it means.
inline constexpr const char* kDefaultWeatherNote =
    "Warunki domyślne (15 °C, 1013 hPa) — bez korekcji do warunków normalnych";

}  // namespace vt
