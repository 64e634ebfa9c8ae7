#pragma once
// What a run's figures are worth: a 95 % interval on the peaks and on every
// point of the final curve, and how much each input adds to it.
//
// Every input the road-load inversion takes on trust has a stated worth
// (the table below, the same as in the README): the typed mass, the grade,
// the air, the wind, the drag and rolling coefficients where no coast-down
// measured them, the receiver's speed noise, the drivetrain efficiency. Each
// is taken as a normal error whose 95 % bound is the table's figure (its
// standard uncertainty is the figure / 1.96); a measured grade brings its own
// standard uncertainty, a coast-down the scatter of its own windows.
//
// Propagation is linear, through the same equations the curve came from:
// at each grid point the force the engine overcame is
//   m(1 + rot)·a + (1 − w)·F_model(v) + w·F_coast(v)
// (w the coast-down blend weight), so each input's effect on the point's
// torque is its partial derivative over that force, times the torque. The
// speed noise goes through the local fit's slope, the grid interpolation and
// the Savitzky–Golay filter as the fixed linear maps they are. Sources are
// independent and add in quadrature. The peak of a curve whose points
// scatter reads high on average; a seeded redraw of the random part (the
// speed noise through those maps, the coast-down points' scatter) measures
// by how much, and the peak's interval is moved down by it. The seed is
// fixed: a run's interval is the same every time.
#include <string>
#include <vector>

#include "model/json.h"
#include "model/run.h"
#include "model/sample.h"
#include "rava/curve_point.h"
#include "rava/road_load.h"

namespace vt {

// The worth of each input: the 95 % bound of its error.
struct InputWorth {
    double massTyped = 5;      // % of the mass, not weighed
    double massWeighed = 1;    // % of the mass, weighed
    double gradeTyped = 1;     // percentage points of grade (a typed 0 too)
    double loadModel = 20;     // % of the drag area and of the rolling coefficient from the model
    double effTyped = 3;       // percentage points of drivetrain efficiency
    struct Air {
        double temp;      // °C
        double pressure;  // hPa
        double wind;      // m/s of head wind
    };
    Air typed{3, 5, 2};        // "Ręczne"
    Air fetched{2, 3, 2.5};    // "MET Norway", "Bright Sky / DWD"
    Air unknown{15, 30, 3};    // "Model offline", or nothing recorded
};

inline constexpr InputWorth kInputWorth{};
inline constexpr double kLevel = 0.95;
inline constexpr double kCoverageFactor = 1.96;  // two-sided 95 % of a normal error

// One source's share of the peak's half-width (KM and Nm). Shares are the
// source's part of the combined variance, so they add up to the half-width.
struct UncertaintySource {
    std::string source;  // "Masa", "Nachylenie", …
    double hp = 0, nm = 0;
    // What the user can do about it and what it would take off the peak
    // power's half-width, when the table has a better worth for that input.
    std::string hint;  // "Zważ auto", empty when there is nothing to do
    double hint_hp = 0;
};

struct Band {
    double hp_lo = 0, hp_hi = 0, nm_lo = 0, nm_hi = 0;
};

struct Uncertainty {
    bool present = false;
    double level = kLevel;
    double peak_hp[2]{}, peak_nm[2]{}, wheel_hp[2]{};
    std::vector<UncertaintySource> sources;  // largest share of the power first
    // Inputs whose worth could not be put into the interval, with the reason.
    std::vector<std::string> omitted;
    std::vector<Band> bands;  // parallel to the final grid
};

struct UncertaintyInputs {
    const Json& profile;           // the record: where the weather and the mass came from
    const ProfileValues& values;   // its figures
    const Curve& before;  // the points the grid was made from
    const Curve& grid;    // the final curve
    const LoadTable& table;
    double hz = 0;                            // the evaluated stretch's rate
    const std::vector<const Sample*>& pull;  // the pull's samples, in order
};

Uncertainty runUncertainty(const UncertaintyInputs& in);

// "uncertainty" of a result record; the bands go on the curve points.
Json uncertaintyToJson(const Uncertainty& u);
// Adds "hp_lo", "hp_hi", "nm_lo", "nm_hi" to each point of a curve list
// whose length matches the bands.
void putBands(Json& curve, const Uncertainty& u);

// A stored result's interval of "peak_hp" (or another key of the
// "uncertainty" record): false when the run has none (older runs).
bool storedInterval(const Json& result, const char* key, double& lo, double& hi);

// Beside a comparison's gain that its runs' intervals cannot tell from none.
inline constexpr const char* kGainWithinUncertainty = "Różnica w granicach niepewności pomiaru";

// The 95 % half-width of the difference of one figure ("peak_hp",
// "peak_nm") between two runs, their errors taken as independent (two
// drives, each with its own air, wind, road and noise); negative when
// either run has no interval.
double differenceHalfWidth(const Json& resultA, const Json& resultB, const char* key);
// True when |B − A| of the figure is inside that half-width.
bool gainWithinUncertainty(const Json& resultA, const Json& resultB, const char* key);

// The half-width of the mean of one figure ("hp" or "nm", the peak power or
// torque) of two runs of one car driven both ways along one road, from the
// sources of their stored intervals. What the two share (the car's mass,
// the air, the road-load model, the efficiency) stays as it was; the speed
// noise is each run's own and averages down; a grade and a steady wind that
// help one way brake the other, so a grade typed for both and the wind
// cancel but for the difference of their effects (a grade measured on each
// run keeps its own error). A negative value when
// either run has no interval.
double pairHalfWidth(const Run& a, const Run& b, const char* figure);

}  // namespace vt
