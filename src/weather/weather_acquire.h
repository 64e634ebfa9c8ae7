#pragma once
// Automatic weather: the user's consent, when a background fetch may start,
// what happens to its outcome, and whether the last snapshot may feed a new
// measurement. Everything here is a function of the state and of what the
// caller tells about the receiver, the capture and the form, with the time
// passed in, so the program's driver calls it under the global lock and the
// tests call it without any of that.
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "model/capture_state.h"
#include "model/json.h"
#include "model/sample.h"
#include "weather/weather_services.h"
#include "weather/weather_snapshot.h"

namespace vt {

inline constexpr const char* kWeatherEnabledFile = "weather.enabled";
inline constexpr const char* kWeatherContactFile = "weather-contact.txt";

// One set for the program, guarded by the global lock.
struct WeatherState {
    bool enabled = false;         // consent to automatic weather
    std::string contact;          // appended to the MET Norway User-Agent
    weatherSnapshot last;         // last fetched snapshot; unset when none
    std::string lastError;        // text of the last failed fetch; empty after a success
    bool inFlight = false;        // a background fetch runs
    WallTime lastAttempt{};       // start of the last fetch; zero at start
    std::uint64_t generation = 0; // bumped whenever consent or contact is saved
};

// What the rest of the program says at the moment of the call.
struct WeatherInputs {
    bool manual = false;                  // "Pogoda ręczna" checked
    std::string contactField;             // text of the contact field as typed
    std::string manualTemp, manualPressure, manualWind;  // the manual fields as typed
    bool online = false;                  // receiver link "online"
    CaptureState capture = CaptureState::idle;
    std::optional<Sample> latest;         // latest sample of the receiver
    // Seconds since the latest sample arrived, on whatever clock the caller keeps.
    double latestAge = std::numeric_limits<double>::infinity();
};

// A fetch the tick decided to start: everything the background task needs,
// copied, so it never reads shared state.
struct WeatherFetchJob {
    WallTime now{};
    double lat = 0, lon = 0;
    std::string contact;
    std::uint64_t generation = 0;
};

// Start-up: consent := "weather.enabled" exists; contact := trimmed
// "weather-contact.txt" (empty when missing).
void loadWeatherConsent(WeatherState& st, const std::string& dataDir);
// Stores st.enabled and the contact field; resets the last outcome so the
// next tick may fetch at once, and retires any fetch under way.
Status saveWeatherConsent(WeatherState& st, const std::string& dataDir, std::string_view contactField);

bool weatherPositionOK(const Sample& s);
bool weatherFixReady(const WeatherInputs& in);
bool weatherUsable(const weatherSnapshot& snap, const Sample& latest, WallTime now);
// weatherFixReady and weatherUsable of the last snapshot and the latest sample.
bool weatherUsableNow(const WeatherState& st, const WeatherInputs& in, WallTime now);

// Decides whether to start a fetch now; when it does, the state records the
// attempt (fetch in flight) and the job to run comes back.
std::optional<WeatherFetchJob> weatherTick(WeatherState& st, const WeatherInputs& in, WallTime now, bool countdown);
// The task's outcome, applied under the global lock. An outcome of a fetch
// started before the consent or the contact changed is dropped.
void weatherFinish(WeatherState& st, const WeatherFetchJob& job, const Result<weatherSnapshot>& outcome);
// Runs the job on its own thread: fetchAutoWeather without the lock, then
// weatherFinish with it. The program detaches the thread; tests join it.
std::thread launchWeatherFetch(std::mutex& lock, WeatherState& st, WeatherFetchJob job, WeatherFetch primary,
                               WeatherFetch fallback);

// The periodic driver's step, called with lock held: weatherTick, and when
// a fetch is due, Bright Sky then MET Norway on a detached thread that takes
// lock only to store the outcome.
void weatherTickAndFetch(std::mutex& lock, WeatherState& st, const WeatherInputs& in, WallTime now, bool countdown);

// Copies a usable snapshot into a new profile whose weather keys have just
// been reset to the offline model; otherwise the profile stays as it is.
void weatherForProfile(Json& profile, const WeatherState& st, const WeatherInputs& in, WallTime now);

}  // namespace vt
