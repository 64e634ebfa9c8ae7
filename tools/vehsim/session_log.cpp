#include "vehsim/session_log.h"

#include <cmath>

#include "vehsim/stream_encode.h"

namespace vt::sim {

namespace {

constexpr std::int64_t kNmeaStartMs = 1780308000000;  // 2026-06-01 10:00:00 UTC

}  // namespace

Session sessionLog(LogFormat format, int pulls, double rateHz, Car car, Gnss gnss, double idleSeconds) {
    Session out;
    Drive d;
    d.rateHz = rateHz;
    d.idleSeconds = idleSeconds;
    // The capture's coast-down starts a little after the simulator's
    // declutch, so each drive coasts on long enough to finish it.
    d.coastSeconds = 18;
    d.startMs = format == LogFormat::Nmea ? kNmeaStartMs : Drive{}.startMs;
    for (int k = 0; k < pulls; ++k) {
        gnss.seed += 1;
        out.drives.emplace_back(car, d, gnss);
        const VehicleSim& sim = out.drives.back();
        for (const Sample& s : sim.samples()) {
            if (format == LogFormat::Ubx) {
                out.bytes += navPvtFrame(s);
            } else {
                out.bytes += rmcSentence(s);
                out.bytes += ggaSentence(s);
            }
        }
        // The next drive begins one epoch after this one's last.
        d.startMs = std::llround(sim.timeline().at.end * 1000) + std::llround(1000 / rateHz);
    }
    return out;
}

}  // namespace vt::sim
