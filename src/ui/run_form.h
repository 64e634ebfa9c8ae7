#pragma once
// The measurement form on the window: its fields as the form rules read
// them, and the state other pages leave for the next capture (the catalog
// page's pending selection, the names page's next-run name).
#include "view/form_profile.h"
#include "weather/weather_acquire.h"

namespace vt::ui {

// The form's controls through the registry (UI thread).
view::FormAccess& formControls();
// Guarded by the global lock.
view::FormState& formState();
// The run kind the form has chosen, as stored ("BASE" or "MOD").
std::string formRunKind();
// What the automatic weather and the form's weather read right now.
WeatherInputs weatherInputs();
// The form as a measurement's parameters, checked, with the cards, the
// weather and the clock of now (global lock held).
Result<CheckedProfile> formProfile();

}  // namespace vt::ui
