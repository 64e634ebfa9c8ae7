#pragma once
// What the start-up sequence of app loads for the program: its database,
// its weather consent and the update helper mode with the system's
// environment. velTRACK.exe and `veltrack-cli db check` start through it.
#include <functional>
#include <string>

#include "app/startup.h"

namespace vt {

struct DbStore;
struct WeatherState;

// infoBox shows the helper's success message; empty: the platform's box.
StartupServices startupServices(AppState& app, DbStore& db, WeatherState& weather,
                                std::function<void(const std::string&)> infoBox = {});

}  // namespace vt
