#pragma once
// The shared state of the running program, one of each: the settings, the
// database, the weather state, the gps object and the periodic driver.
// Everything but the settings is guarded by the global lock.
#include <string>

#include "app/app_state.h"
#include "app/startup.h"
#include "capture/driver.h"
#include "capture/gps.h"
#include "store/database.h"
#include "weather/weather_acquire.h"

namespace vt::ui {

struct Program {
    AppState& app;
    DbStore& db;
    WeatherState weather;
    gps receiver;
    CaptureDriver driver;
    StartupFlags flags;
    std::string programFile;

    Program();
    // Busy: a countdown runs or the capture is armed, recording or coasting.
    bool busy() const;
};

Program& program();

}  // namespace vt::ui
