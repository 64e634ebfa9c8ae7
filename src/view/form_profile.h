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
#include "model/profile.h"
#include "platform/local_time.h"
#include "weather/weather_acquire.h"
#include "view/control_ids.h"

namespace vt::view {

// The advanced parameter fields are Ctl::Cda + position in kAdvancedKeys.
// The stored run kind of the kind list's item ("SERIA" is stored as "BASE").
inline const char* runKind(int kindIndex) { return kindIndex == 1 ? "BASE" : "MOD"; }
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
    virtual std::string text(Ctl id) const = 0;
    virtual void setText(Ctl id, const std::string& text) = 0;
    virtual bool checked(Ctl id) const = 0;
    virtual void setChecked(Ctl id, bool on) = 0;
    // -1 when nothing is selected.
    virtual int selectedIndex(Ctl id) const = 0;
    // The item data of the selected item; 0 when nothing is selected.
    virtual std::int64_t selectedData(Ctl id) const = 0;
    virtual void select(Ctl id, int index) = 0;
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

// The form as a checked profile, or the first error (nothing is changed
// either way: the form keeps what the user typed). The one place a form
// becomes a measurement: the capture takes the result without checking again.
Result<CheckedProfile> getProfile(const FormAccess& form, const FormState& state, const ProfileSources& src);

// Fills the form from a vehicle record; nothing for none.
void loadParameters(FormAccess& form, const Json* vehicle);

// A new choice in the vehicle selector: the next-run name and the pending
// catalog selection go, and the selected card (if known) fills the form.
void loadVehicle(FormAccess& form, FormState& state, const std::vector<Json>& vehicles);

// The shortest decimal text that reads back as x; integers without a
// fraction, an exponent only below 1e-4 or from 1e21 up.
std::string plainNumber(double x);

}  // namespace vt::view
