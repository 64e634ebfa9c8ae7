#pragma once
// The capture state machine: everything the program knows about the receiver
// link and the measurement in progress. There is one gps object for the life
// of the program. Every member is guarded by the global lock (capture/
// global_lock.h); nothing here is atomic on its own, and no operation takes
// the lock itself, because the caller (reader task, periodic driver, command)
// already holds it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gnss/record.h"
#include "model/json.h"
#include "model/sample.h"
#include "platform/clock.h"
#include "timing/performance_session.h"

namespace vt {

// The computations and the storage a finished capture goes through. Held as
// functions so the state machine does not care whether the run lands in the
// program's database or in a replay's temporary one, and so a failing disk
// can be put in its place.
struct CaptureHooks {
    // Preview (final false) calculation; its error only keeps the old curve.
    std::function<Result<Json>(const Samples& raw, const Json& profile, bool final)> calculate;
    // Corrects the profile's weather with the run's altitude and heading.
    std::function<void(Json& profile, const Samples& raw)> applyRunWeather;
    std::function<Result<Json>(const Samples& raw, const Json& profile, bool final)> analyze;
    // Appends the run and writes the database; the new run id.
    std::function<Result<std::int64_t>(const Json& profile, const Samples& raw, const Json& result,
                                       const std::string& label, bool demo)>
        save;
};

inline constexpr std::size_t kRecentWindow = 150;
inline constexpr std::size_t kPreTrigger = 100;
inline constexpr double kMaxArmedGap = 0.200001;
inline constexpr double kRecordLimit = 90;
inline constexpr double kRpmSafetyLimit = 12000;
inline constexpr double kTransition = 1.5;
inline constexpr double kCoastDuration = 15;
inline constexpr std::size_t kAckKeep = 12;

class gps {
public:
    explicit gps(CaptureHooks hooks = {}, MonoClock clock = steadyClock());
    ~gps();
    gps(const gps&) = delete;
    gps& operator=(const gps&) = delete;

    // --- link state -----------------------------------------------------
    std::string port;            // last opened port name, kept after close
    std::string link = "offline";
    std::string message;         // last failure of the capture or the read error
    std::string info;            // receiver version text
    std::uint64_t generation = 0;
    std::vector<Json> acks;      // last 12 acknowledgement records, oldest first

    // --- capture state --------------------------------------------------
    std::string capture = "idle";
    std::string label;
    std::optional<Sample> latest;
    Samples recent;  // the last 150 accepted samples, oldest first
    Samples raw;
    Json curve = Json::array();
    Json profile;                // null until the first arm
    Json result;                 // null when there is none
    std::int64_t runId = 0;
    bool ready = false;
    std::optional<MonoTime> lastArrival;
    double endTime = -1;
    double startTime = 0;

    CaptureHooks hooks;
    MonoClock clock;

    // The acceleration-timing run, fed every accepted sample while it runs.
    performanceSession performance;

    void close();
    Status arm(const Json& params, const std::string& runLabel);
    void sample(const Sample& s);
    void finish();
    Json status();
    Status autoStop();
    static bool declining(const Samples& raw);

    // Hands the records of one read over, in stream order: the version text,
    // the acknowledgements (last 12 kept) and every sample to sample().
    void deliver(const std::vector<Record>& records);

    // True while a capture is armed, recording or coasting.
    bool busy() const;

private:
    void fail(const std::string& why);
    bool alive(MonoTime now) const;
};

// Seconds of coast-down still to go: max(0, min(15, 15 - (now - start))).
double coastRemaining(double start, double now);
// Its display form: the whole seconds, rounded up.
int coastSeconds(double x);

}  // namespace vt
