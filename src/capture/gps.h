#pragma once
// The capture state machine: everything the program knows about the receiver
// link and the measurement in progress. There is one gps object for the life
// of the program. Every member is guarded by the global lock (capture/
// global_lock.h); nothing here is atomic on its own, and no operation takes
// the lock itself, because the caller (reader task, periodic driver, command)
// already holds it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/sample_window.h"
#include "capture/shared_result.h"
#include "gnss/record.h"
#include "model/capture_state.h"
#include "model/json.h"
#include "model/profile.h"
#include "model/sample.h"
#include "model/sample_range.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "rava/curve_point.h"
#include "timing/performance_session.h"

namespace vt {

// The computations and the storage a finished capture goes through. Held as
// functions so the state machine does not care whether the run lands in the
// program's database or in a replay's temporary one, and so a failing disk
// can be put in its place.
// A finished run's result: the record that is stored, and its final curve
// as the analysis computed it, so the capture and the window draw it without
// reading the record back.
struct RunResult {
    Json record;
    Curve curve;
};

struct CaptureHooks {
    // The curve of a preview (final false) calculation; its error only keeps
    // the old curve.
    std::function<Result<Curve>(const Samples& raw, const ProfileValues& profile, bool final)> calculate;
    // Corrects the profile's weather with the run's altitude and heading.
    std::function<void(Json& profile, const Samples& raw)> applyRunWeather;
    std::function<Result<RunResult>(const Samples& raw, const Json& profile, bool final)> analyze;
    // Appends the run and writes the database; the new run id.
    std::function<Result<std::int64_t>(const Json& profile, const Samples& raw, const Json& result,
                                       const std::string& label, bool demo)>
        save;
};

inline constexpr std::size_t kRecentWindow = 150;
inline constexpr std::size_t kPreTrigger = 100;
inline constexpr double kMaxArmedGap = 0.200001;
inline constexpr double kRecordLimit = 90;
// Above it a recording ends whatever the profile says.
inline constexpr double kRpmSafetyLimit = kAutoEndRpm;
inline constexpr double kTransition = 1.5;
inline constexpr double kCoastDuration = 15;
inline constexpr std::size_t kAckKeep = 12;
// Receiver seconds of steadily rising times behind the last accepted one
// after which they are a new time base (a receiver reset, a stale buffer of
// an earlier session) and no longer a stray epoch.
inline constexpr double kNewTimeBase = 1.0;
inline constexpr const char* kClockBackText = "Zegar odbiornika cofnął się — nowy początek czasu";
inline constexpr const char* kNoDataText = "Odbiornik nie wysyła danych";
inline constexpr const char* kNoFrameText =
    "Odbiornik wysyła dane, ale żadna ramka nie jest poprawna — sprawdź prędkość transmisji (baud)";
// How long the link may be without an accepted sample before it says why.
inline constexpr auto kLinkSilence = std::chrono::seconds(2);

// What the capture reports on every tick. The result and the curve are
// handed on by reference, never copied.
struct StatusSnapshot {
    Json fields;         // every key of the status record but "result" and "curve"
    SharedJson result;   // the last finished run's result
    SharedCurve curve;   // the preview curve, or the final one after a run
    // The whole status record with the result and the curve written in.
    Json record() const;
};

struct AppState;

// Opens a serial port; openPort of the platform unless a test puts its own.
using PortOpener = std::function<Result<SerialPtr>(const std::string& name, int baud)>;

class gps {
public:
    explicit gps(CaptureHooks hooks = {}, MonoClock clock = steadyClock());
    // Closes the link and waits for every reader task to end; the caller
    // must not hold the global lock (a task may be waiting for it).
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
    CaptureState capture = CaptureState::idle;
    std::string label;
    std::optional<Sample> latest;
    SampleWindow recent{kRecentWindow};  // the last 150 accepted samples, oldest first
    Samples raw;
    Curve curve;
    Json profile;                // null until the first arm
    ProfileValues values;        // its figures, read where it was checked
    SharedJson result;           // null when there is none
    std::int64_t runId = 0;
    bool ready = false;
    std::optional<MonoTime> lastArrival;
    // Samples outside a road car's ranges, dropped since the last arm (the
    // run's result says how many); the gate also keeps the stream's order.
    SampleGate gate;
    // Set when the receiver's clock went back and its new times were taken
    // as the time base; the periodic driver shows it once and clears it.
    std::string notice;
    // What arrived on the link since the connection: bytes and the frames
    // the parser rejected (bad checksum, cut short), with the counts as they
    // stood at the last accepted sample.
    std::uint64_t bytesIn = 0, framesRejected = 0;
    std::uint64_t bytesAtSample = 0, rejectedAtSample = 0;
    std::optional<MonoTime> lastBytes, connectedAt;
    double endTime = -1;
    double startTime = 0;

    CaptureHooks hooks;
    MonoClock clock;

    // The acceleration-timing run, fed every accepted sample while it runs.
    performanceSession performance;

    // Told, in the very step that ends it, when a capture that recorded
    // samples ends: with true once its run is stored ("done"), with false
    // when it failed or a close dropped it. The periodic driver keeps the
    // recovery file through it, so no ending (a pulled cable on the reader
    // task, a stop command, a close) can outrun the file.
    std::function<void(bool stored)> captureEnded;

    // --- the link (gps_link.cpp), all under the global lock ------------
    // Opens the port, starts the reader task, and configures the receiver
    // for NAV-PVT at hz unless hz is 0.
    Status connect(const std::string& name, int baud, int hz);
    Status configure(int hz);
    SerialPtr portHandle;
    PortOpener opener;
    // Waits between silent reads of the reader task; 10 ms when empty.
    std::function<void()> readerIdle;

    // Ends the link; a capture in progress is dropped ("idle").
    void close();
    // The reader task's read failed (receiver unplugged, port gone): the link
    // ends, but a pull in progress ends as a silent receiver ends it, with
    // "Utrata sygnału GPS" (a coast-down is stored), instead of vanishing.
    // Otherwise the read error is the message.
    void linkLost(const std::string& readError);
    // A profile checked where it was made (the form, a tool's file).
    Status arm(const CheckedProfile& profile, const std::string& runLabel);
    // The same for a record not checked yet.
    Status arm(const Json& params, const std::string& runLabel);
    void sample(const Sample& s);
    void finish();
    // The status of every tick; status() is the same as one record.
    StatusSnapshot snapshot();
    Json status();
    Status autoStop();
    static bool declining(const Samples& raw);

    // Hands the records of one read over, in stream order: the version text,
    // the acknowledgements (last 12 kept) and every sample to sample().
    void deliver(const std::vector<Record>& records);
    // The bytes of one read and the parser's count of rejected frames so far.
    void traffic(std::size_t bytes, std::uint64_t rejectedTotal, MonoTime now);
    // Why an online link has delivered no sample for kLinkSilence: nothing
    // arrives at all, or bytes arrive but no frame is valid (with the
    // counts). Empty while samples arrive, and offline.
    std::string linkNote(MonoTime now) const;

    // True while a capture is armed, recording or coasting.
    bool busy() const;

    // Joins reader tasks that have ended; cheap enough to call under the lock.
    void reapReaders();
    // Reader tasks still to be joined (the current one included).
    std::size_t readerCount() const { return readers_.size(); }

private:
    void fail(const std::string& why);
    void closeLink();
    void ended(bool stored);
    bool alive(MonoTime now) const;
    void startReaderTask();
    // A sample behind the last accepted one; true when it made a new time
    // base (the samples behind are then taken, s among them).
    bool behind(const Sample& s);
    void newTimeBase();
    Samples behind_;  // rising times behind `latest`, not yet a time base

    struct ReaderThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<ReaderThread> readers_;
};

// The automatic connection at start (to the remembered port, without
// configuring). An error goes to report as "Auto GPS: " and its text.
void autoGPS(gps& g, const AppState& app, bool safeUi, const std::function<void(const std::string&)>& report);

// Seconds of coast-down still to go: max(0, min(15, 15 - (now - start))).
double coastRemaining(double start, double now);
// Its display form: the whole seconds, rounded up.
int coastSeconds(double x);

}  // namespace vt
