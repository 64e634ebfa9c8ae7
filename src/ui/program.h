#pragma once
// The shared state of the running program, one of each: the settings, the
// database, the weather state, the gps object and the periodic driver.
// Everything but the settings is guarded by the global lock.
#include <cstdint>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/startup.h"
#include "capture/driver.h"
#include "capture/gps.h"
#include "store/database.h"
#include "store/store_queue.h"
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
    // The one writer of database.json, on its own thread: a store never
    // holds the window up for the disk.
    std::unique_ptr<StoreQueue> writer;

    Program();
    // Busy: a countdown runs or the capture is armed, recording or coasting.
    bool busy() const;
};

Program& program();

// What the status line said before a command and which store request
// came next then (global lock held).
struct StoreWatch {
    std::uint64_t asked = 0;
    std::string shown;
};
StoreWatch watchStores();
// After the command (global lock held): when it asked the writer for a
// store, what it put in the status line is told once the file is in place,
// and until then the line says what it said before. Nothing is shown as
// saved before the rename.
void deferSavedText(const StoreWatch& before);
// The writer's outcomes (global lock not held; timer 1 and the close): a
// failure, its change and every later one already put back, shows its
// error as any failed change does, and the lists are built anew.
void collectStores();
// Waits for every store asked for, then collects (the close).
void finishStores();

}  // namespace vt::ui
