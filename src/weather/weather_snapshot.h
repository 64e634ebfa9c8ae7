#pragma once
// One weather observation or forecast entry chosen for a position and time.
#include <chrono>
#include <string>

#include "model/json.h"

namespace vt {

using WallTime = std::chrono::system_clock::time_point;

struct weatherSnapshot {
    double Temp = 0;        // °C
    double PressureSL = 0;  // hPa, reduced to mean sea level
    double WindSpeed = 0;   // m/s
    double WindFrom = 0;    // degrees clockwise from north the wind blows from
    double Lat = 0;         // the position asked for, not the station's
    double Lon = 0;
    WallTime At{};          // the zero time stands for "no snapshot"
    std::string Source;     // "MET Norway" or "Bright Sky / DWD"

    bool set() const { return At != WallTime{}; }
};

// The snapshot as a record with its field names as keys and At as RFC 3339.
Json snapshotToJson(const weatherSnapshot& s);

}  // namespace vt
