/*
 * Runs the cycle of automatic weather around one shared WeatherState. weatherTick decides whether
 * a fetch is due and hands out a job, launchWeatherFetch runs it on a thread without the lock, and
 * weatherFinish stores the outcome with the lock held. weatherForProfile later copies the snapshot
 * into a profile if it is still close enough in time and place. The generation number links a job
 * to the consent it was started under, and inFlight keeps a second fetch from starting meanwhile.
 */
#include "weather/weather_acquire.h"

#include <cmath>
#include <numbers>

#include "platform/files.h"
#include "weather/weather_format.h"
#include "weather/weather_time.h"

namespace vt {

using namespace std::chrono;

static std::string inDir(const std::string& dir, const char* name) { return utf8(fsPath(dir) / name); }

void loadWeatherConsent(WeatherState& st, const std::string& dataDir) {
    st.enabled = exists(inDir(dataDir, kWeatherEnabledFile));
    auto text = readFileLimited(inDir(dataDir, kWeatherContactFile), 64 << 10);
    st.contact = text ? trimBlanks(*text) : std::string();
}

Status saveWeatherConsent(WeatherState& st, const std::string& dataDir, std::string_view contactField) {
    std::string contact = trimBlanks(contactField);
    // Trimming has removed breaks at the ends, so this finds inner ones. The contact ends up in a
    // User-Agent header, which must stay on one line.
    if (contact.find_first_of("\r\n") != std::string::npos) return fail("Nieprawidłowy kontakt");
    if (auto s = writeFileAtomic(inDir(dataDir, kWeatherContactFile), contact); !s) return s;
    st.contact = contact;
    // Reached only after the contact file is written, so a failed write leaves the contact and the
    // last outcome in memory as they were. The new number makes weatherFinish drop the result of
    // an earlier job.
    ++st.generation;
    st.lastError.clear();
    st.last = weatherSnapshot{};
    // A zero time makes the waiting interval in weatherTick count as elapsed. inFlight stays as it
    // is, so a fetch still running holds back the next one until it ends.
    st.lastAttempt = WallTime{};
    if (st.enabled) return writeFileAtomic(inDir(dataDir, kWeatherEnabledFile), "online\n");
    return removeFile(inDir(dataDir, kWeatherEnabledFile));
}

bool weatherPositionOK(const Sample& s) {
    if (!s.has(Sample::kValid) || !s.valid || !s.has(Sample::kLat) || !s.has(Sample::kLon)) return false;
    if (!std::isfinite(s.lat) || !std::isfinite(s.lon)) return false;
    if (std::abs(s.lat) > 90 || std::abs(s.lon) > 180) return false;
    // A receiver without a fix may report zeros; the Gulf of Guinea is not
    // where anyone measures a car.
    return !(s.lat == 0 && s.lon == 0);
}

bool weatherFixReady(const WeatherInputs& in) {
    return in.online && in.latest && in.latestAge <= 2.0 && weatherPositionOK(*in.latest);
}

bool weatherUsable(const weatherSnapshot& snap, const Sample& latest, WallTime now) {
    if (!snap.set()) return false;
    // The gap counts in both directions, because a snapshot may be for an hour that lies ahead of
    // now.
    double apart = std::abs(duration_cast<duration<double>>(now - snap.At).count());
    if (!(apart < 2 * 3600.0)) return false;
    if (!latest.has(Sample::kLat) || !latest.has(Sample::kLon)) return false;
    // Distance in km on a flat approximation: 111 km per degree, with longitude shrunk by the
    // cosine of the latitude. At 52 degrees north, 0.1 degree of longitude is about 6.8 km and
    // passes; 0.15 degree is about 10.2 km and does not.
    double dy = (latest.lat - snap.Lat) * 111.0;
    double dx = (latest.lon - snap.Lon) * 111.0 * std::cos(snap.Lat * std::numbers::pi / 180.0);
    return std::sqrt(dy * dy + dx * dx) < 10.0;
}

bool weatherUsableNow(const WeatherState& st, const WeatherInputs& in, WallTime now) {
    return weatherFixReady(in) && weatherUsable(st.last, *in.latest, now);
}

std::optional<WeatherFetchJob> weatherTick(WeatherState& st, const WeatherInputs& in, WallTime now, bool countdown) {
    if (in.manual || !st.enabled || countdown || st.inFlight) return std::nullopt;
    if (in.capture == CaptureState::armed || in.capture == CaptureState::recording || in.capture == CaptureState::coasting) return std::nullopt;
    if (!weatherFixReady(in)) return std::nullopt;
    // A rate-limited service is given the full quarter of an hour; any other
    // failure is retried after three minutes.
    bool ordinaryError = !st.lastError.empty() && st.lastError.find("429") == std::string::npos;
    // An empty error text, as after a success, also gives the 900 s wait. When both services
    // failed, their texts are joined, so 429 from either one is enough for the long wait.
    auto interval = ordinaryError ? seconds(180) : seconds(900);
    if (now - st.lastAttempt < interval) return std::nullopt;
    const Sample& s = *in.latest;
    if (s.lat < -90 || s.lat > 90 || s.lon < -180 || s.lon > 180) return std::nullopt;
    // Recorded before the job leaves, so the next tick under the same lock already sees the fetch
    // as running.
    st.lastAttempt = now;
    st.inFlight = true;
    return WeatherFetchJob{now, s.lat, s.lon, trimBlanks(in.contactField), st.generation};
}

void weatherFinish(WeatherState& st, const WeatherFetchJob& job, const Result<weatherSnapshot>& outcome) {
    // Cleared even when the outcome is dropped below; otherwise no further fetch could start.
    st.inFlight = false;
    if (!st.enabled || job.generation != st.generation) return;
    // A failure keeps the previous snapshot, which stays usable until weatherUsable finds it too
    // old or too far away.
    if (!outcome) {
        st.lastError = outcome.error().message;
        return;
    }
    st.last = *outcome;
    st.lastError.clear();
}

std::thread launchWeatherFetch(std::mutex& lock, WeatherState& st, WeatherFetchJob job, WeatherFetch primary,
                               WeatherFetch fallback) {
    // The lock and the state are captured by reference and must outlive the thread; the job and
    // both fetchers are moved in.
    return std::thread([&lock, &st, job = std::move(job), primary = std::move(primary), fallback = std::move(fallback)] {
        auto outcome = fetchAutoWeather(job.now, job.contact, primary, fallback, job.lat, job.lon);
        std::lock_guard<std::mutex> g(lock);
        weatherFinish(st, job, outcome);
    });
}

void weatherTickAndFetch(std::mutex& lock, WeatherState& st, const WeatherInputs& in, WallTime now, bool countdown) {
    auto job = weatherTick(st, in, now, countdown);
    // The state lives until the program ends, so the detached task may
    // outlive this call; it never holds the lock across the network wait.
    if (job) launchWeatherFetch(lock, st, std::move(*job), brightFetch(), metFetch()).detach();
}

void weatherForProfile(Json& profile, const WeatherState& st, const WeatherInputs& in, WallTime now) {
    if (!st.enabled || !weatherUsableNow(st, in, now)) return;
    const weatherSnapshot& w = st.last;
    // The head wind is not known yet. applyRunWeather derives it, and the local pressure, from the
    // sea-level pressure, wind speed and direction stored here together with the samples of the
    // run.
    profile["wind"] = 0;
    profile["temp"] = w.Temp;
    profile["pressure_source"] = "model";
    profile["weather_pressure_sl"] = w.PressureSL;
    profile["weather_speed"] = w.WindSpeed;
    profile["weather_from"] = w.WindFrom;
    profile["weather_source"] = w.Source;
    profile["weather_time"] = rfc3339Utc(w.At);
}

}  // namespace vt
