#pragma once
// A logger's recording of a whole session: several drives (idle, pull,
// coast-down) one after another on one clock, as one byte stream of UBX
// NAV-PVT frames or of NMEA RMC and GGA sentences.
#include <cstdint>
#include <string>
#include <vector>

#include "vehsim/vehicle_sim.h"

namespace vt::sim {

enum class LogFormat { Ubx, Nmea };

struct Session {
    std::string bytes;
    std::vector<VehicleSim> drives;  // in order; their profiles are alike
};

// `pulls` drives of the same car on the same road at `rateHz`, each after
// `idleSeconds` of cruising. UBX times count from the default iTOW; NMEA
// times are UTC from 2026-06-01 10:00.
Session sessionLog(LogFormat format, int pulls, double rateHz, Car car = {}, Gnss gnss = {}, double idleSeconds = 6);

}  // namespace vt::sim
