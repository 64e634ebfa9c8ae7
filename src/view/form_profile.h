#pragma once
// The measurement form: the page's fields turned into the parameter record a
// capture is armed with, the form filled from a saved vehicle card, and the
// two pieces of state other pages leave for the next capture.
//
// The form is read and written through FormAccess, so the rules run the same
// over the window's controls and over a test's table of field texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/error.h"
#include "model/json.h"
#include "platform/local_time.h"
#include "weather/weather_acquire.h"

namespace vt::view {

// Control numbers of the form's fields.
namespace formid {
inline constexpr int vehicleLabel = 10, vehicle = 11, mass = 13, gearSpeed = 15, gear = 17, drive = 18,
                     autoEnd = 19, startRpm = 20, endRpm = 21, kind = 23, coast = 24, advanced = 131,
                     manualWeather = 330;
// The stored run kind of the kind list's item ("SERIA" is stored as "BASE").
inline const char* runKind(int kindIndex) { return kindIndex == 1 ? "BASE" : "MOD"; }
// Advanced parameter fields: 120 + position in kAdvancedKeys.
inline constexpr int advancedFirst = 120;
inline constexpr int smoothing = 128;
}  // namespace formid

// The advanced parameters in field order. Positions 4 to 6 are the manual
// weather fields and are never read or written as parameters here.
inline constexpr const char* kAdvancedKeys[9] = {"cda", "crr", "rot", "eff", "temp", "pressure", "wind", "grade",
                                                 "smooth"};
inline bool isWeatherPosition(int i) { return i >= 4 && i <= 6; }

inline constexpr const char* kUnassignedVehicle = "Nieprzypisany pojazd";
inline constexpr const char* kMassChangedByHand = "Masa ręcznie zmieniona (niezweryfikowana)";

// What the window offers of its controls.
class FormAccess {
public:
    virtual ~FormAccess() = default;
    virtual std::string text(int id) const = 0;
    virtual void setText(int id, const std::string& text) = 0;
    virtual bool checked(int id) const = 0;
    virtual void setChecked(int id, bool on) = 0;
    // -1 when nothing is selected.
    virtual int selectedIndex(int id) const = 0;
    // The item data of the selected item; 0 when nothing is selected.
    virtual std::int64_t selectedData(int id) const = 0;
    virtual void select(int id, int index) = 0;
};

// State the other pages leave for the next capture (UI thread, global lock).
struct FormState {
    // The catalog page's vehicle data and mass; used while no saved vehicle
    // is selected.
    std::optional<Json> pendingCatalog;
    // A name for the following runs; empty means none.
    std::string nextRunName;
};

// Everything getProfile reads besides the form itself.
struct ProfileSources {
    const std::vector<Json>* vehicles = nullptr;  // the database's vehicle cards
    const WeatherState* weather = nullptr;        // none: the offline model
    WeatherInputs weatherIn;
    WallTime now{};
};

// The form as a validated profile, or the first error (nothing is changed
// either way: the form keeps what the user typed).
Result<Json> getProfile(const FormAccess& form, const FormState& state, const ProfileSources& src);

// Fills the form from a vehicle record; nothing for none.
void loadParameters(FormAccess& form, const Json* vehicle);

// A new choice in the vehicle selector: the next-run name and the pending
// catalog selection go, and the selected card (if known) fills the form.
void loadVehicle(FormAccess& form, FormState& state, const std::vector<Json>& vehicles);

// The shortest decimal text that reads back as x; integers without a
// fraction, an exponent only below 1e-4 or from 1e21 up.
std::string plainNumber(double x);

}  // namespace vt::view
