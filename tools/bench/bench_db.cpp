// Benchmark of the run database at its budgeted size: 1,000 runs of 700 raw
// samples (about 150 MB), and the years-of-runs sizes (5,000 and 20,000
// runs). Prints figures; asserts nothing.
//
//   bench_db [FOLDER]        generate FOLDER/database.json if missing, then
//                            measure load, store, peak memory of a separate
//                            load run, and python3 json.load of the same file
//   bench_db gen FILE [RUNS] [SAMPLES]   only write a database
//   bench_db load FILE       one load; prints seconds and peak memory (kB)
//   bench_db side FILE [--no-python]     the start-up load and storing one
//                            run, each beside its anchor measured in the
//                            same run: dd of the file to /dev/null, python3
//                            json.load, a plain copy with fsync and rename;
//                            and veltrack-cli db check of FILE's folder with
//                            the one-time copy beside it (made from FILE when
//                            missing), its check done in full and after a
//                            start has kept the copy's stamp
//   bench_db stall FILE [REPS]  storing one run with a ticker taking the
//                            lock every 2 ms: the window's longest stall,
//                            the whole store under the lock and through the
//                            writer's thread, side by side
//   bench_db start FOLDER    the start's loads of FOLDER as the program does
//                            them (the one-time copy made or checked, its
//                            stamp kept)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "app/app_state.h"
#include "capture/program_start.h"
#include "model/json_io.h"
#include "weather/weather_acquire.h"
#include "platform/files.h"
#include "store/database.h"
#include "store/db_format.h"
#include "store/store_plan.h"
#include "store/store_queue.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Values rounded the way the receiver delivers them, so the numbers in the
// file have the lengths real ones have.
double q(double x, double step) { return std::round(x / step) * step; }

// The id repeats after 40 and the mass after 50, so runs of the same car carry slightly different
// profiles: i = 5 and i = 45 both give id 6, with masses 1485 and 1525.
vt::Json profileRecord(int i) {
    return vt::Json{
        {"id", 1 + i % 40},        {"name", "Volkswagen Golf VII 2.0 TDI"},
        {"year", "2016"},          {"engine", "CRBC 150 KM"},
        {"plate", "WX 12345"},     {"customer", "Jan Kowalski"},
        {"stock_hp", 150},         {"stock_nm", 340},
        {"notes", "Stage 1, intercooler, DPF"},
        {"mass", 1480 + i % 50},   {"mass_source", "Ważona (deklaracja użytkownika)"},
        {"mass_weighed", true},    {"mass_weighed_value", 1475},
        {"cda", 0.62},             {"crr", 0.012},
        {"rot", 4.5},              {"eff", 85},
        {"gear_kmh", 41.3},        {"rpm_start", 1500},
        {"rpm_end", 4800},         {"smooth", 0.8},
        {"slope", 0},              {"temp", 11.4},
        {"pressure", 1013.2},      {"humidity", 71},
        {"wind", 2.1},             {"wind_dir", 240},
        {"drive", "FWD"},          {"coast", true},
        {"auto_end", true},        {"weather_source", "MET Norway"},
        {"altitude", 112.4},       {"heading", 87.5},
    };
}

// Builds a curve of 66 points from 1500 to 4750 RPM. The term in i % 7 lifts the whole curve by 0
// to 0.78 hp, so neighbouring runs do not repeat the same digits. The first 40 points are marked
// as coast and the other 26 as model. The peaks below are constants and are not taken from the
// curve.
vt::Json resultRecord(int i) {
    vt::Json curve = vt::Json::array();
    for (int k = 0; k < 66; ++k) {
        double rpm = 1500 + 50 * k;
        double hp = 60 + 95 * std::sin(k / 66.0 * 2.6) + i % 7 * 0.13;
        curve.push_back(vt::Json{{"t", q(k * 0.152, 0.001)},
                                 {"rpm", rpm},
                                 {"kmh", q(rpm / 3000 * 41.3, 0.01)},
                                 {"a", q(2.1 - k * 0.02, 0.0001)},
                                 {"wheel_hp", q(hp * 0.85, 0.01)},
                                 {"hp", q(hp, 0.01)},
                                 {"nm", q(hp * 7023.5 / rpm, 0.01)},
                                 {"load_source", k < 40 ? "coast" : "model"}});
    }
    return vt::Json{{"curve", curve},
                    {"peak_hp", 154.37},
                    {"hp_rpm", 3950},
                    {"peak_nm", 352.8},
                    {"nm_rpm", 2250},
                    {"wheel_hp", 131.21},
                    {"hz", 25},
                    {"coverage", 0.97},
                    {"coast_coverage", 0.81},
                    {"coast_samples", 150},
                    {"samples", 700},
                    {"warnings", vt::Json::array({"Wiatr powyżej 3 m/s", "Brak pomiaru ciśnienia"})}};
}

// Takes the generator by reference, so its state moves on from one run to the next and their noise
// differs. The order of the draws within a sample matters too: adding or moving one changes the
// values that follow, and with them the generated file.
vt::Samples rawSamples(int n, std::mt19937& gen) {
    std::normal_distribution<double> noise(0, 1);
    vt::Samples raw;
    raw.reserve(static_cast<std::size_t>(n));
    double lat = 52.2297712, lon = 21.0122287, v = 12;
    // The last three fourteenths of the samples coast. Integer division rounds that share down:
    // 700 gives 150, so coasting starts at index 550, while 10 gives 2 and starts at 8.
    int coastFrom = n - n * 3 / 14;  // 150 of 700
    for (int k = 0; k < n; ++k) {
        vt::Sample s;
        s.setT(q(345600.0 + k * 0.04, 0.001));
        // The speed climbs from 12 to 39.5 over 550 samples and falls to 35 over the remaining
        // 150. As the noise is added only to the stored value, it does not build up along the run.
        v += k < coastFrom ? 0.05 : -0.03;
        s.setV(q(v + noise(gen) * 0.02, 0.001));
        s.setValid(true);
        s.fix = 3;
        s.set(vt::Sample::kFix);
        s.sv = 12 + k % 6;
        s.set(vt::Sample::kSv);
        // The absolute value keeps the noise on one side, so the stored figure never drops below
        // its base of 0.08. The other two accuracy fields are made the same way.
        s.sacc = q(0.08 + std::fabs(noise(gen)) * 0.02, 0.001);
        s.set(vt::Sample::kSacc);
        lat += 0.0000031;
        lon += 0.0000052;
        // Only the stored value is rounded; the running position keeps full precision, so rounding
        // errors do not add up over the run.
        s.lat = q(lat, 1e-7);
        s.set(vt::Sample::kLat);
        s.lon = q(lon, 1e-7);
        s.set(vt::Sample::kLon);
        s.heading = q(87.5 + noise(gen) * 0.3, 1e-5);
        s.set(vt::Sample::kHeading);
        s.headacc = q(0.4 + std::fabs(noise(gen)) * 0.1, 1e-5);
        s.set(vt::Sample::kHeadacc);
        s.alt = q(112.4 + k * 0.001, 0.001);
        s.set(vt::Sample::kAlt);
        s.vacc = q(0.6 + std::fabs(noise(gen)) * 0.1, 0.001);
        s.set(vt::Sample::kVacc);
        s.setSource("UBX");
        if (k >= coastFrom) s.setPhase("coast");
        raw.push_back(std::move(s));
    }
    return raw;
}

// Writes a database that is reproducible through its fixed seed and returns a process exit code,
// which full() also uses to decide whether to go on. The complete text is built in memory before
// anything is written, so a failed serialisation leaves the disk untouched.
int generate(const std::string& path, int runs, int samples) {
    std::mt19937 gen(42);
    vt::Database db;
    for (int v = 0; v < 40; ++v) {
        vt::Json card = profileRecord(v);
        card["id"] = v + 1;
        card["favorite"] = v % 5 == 0;
        db.vehicles.push_back(card);
    }
    for (int i = 0; i < runs; ++i) {
        vt::Run r;
        // The vehicle id follows the same modulo as the id inside the profile, so both point to
        // the same card: i = 45 gives 6 in both places.
        r.fields = {{"id", 41 + i},
                    {"vehicle_id", 1 + i % 40},
                    {"created", "2024-03-07 18:05:09"},
                    {"label", i % 2 ? "MOD" : "BASE"},
                    {"demo", false},
                    {"profile", profileRecord(i)},
                    {"result", resultRecord(i)}};
        r.raw = rawSamples(samples, gen);
        db.runs.push_back(std::move(r));
    }
    // Cards use ids 1 to 40 and runs start at 41, so 1,000 runs end at 1040 and the next free id
    // is 1041.
    db.next = 41 + runs;
    auto text = vt::databaseText(db);
    if (!text) {
        std::fprintf(stderr, "%s\n", text.error().message.c_str());
        return 1;
    }
    if (auto s = vt::writeFileAtomic(path, *text); !s) {
        std::fprintf(stderr, "%s\n", s.error().message.c_str());
        return 1;
    }
    std::printf("wrote %s: %.1f MB, %d runs x %d samples\n", path.c_str(), text->size() / 1e6, runs, samples);
    return 0;
}

// Returns the largest resident memory this process has had so far, or -1 where it is not measured.
// The mark never falls, so the figure covers whatever ran before the call; a load is therefore
// measured in a process of its own.
long peakKB() {
#if defined(_WIN32)
    return -1;
#else
    // VmHWM: the resident high-water mark, what the budget is about.
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                std::fclose(f);
                // atol skips the blanks after the label and stops at the unit, so a line with
                // 350000 kB yields 350000.
                return std::atol(line + 6);
            }
        std::fclose(f);
    }
    // Reached when the status file cannot be opened or has no such line. Linux reports ru_maxrss
    // in kilobytes as well, so both ways agree there.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
#endif
}

// Splits a load into its parts: reading the bytes, parsing them into a database, and checking the
// same text without keeping a database. The three rounds are printed one by one, not reduced to a
// median, and a failure in any part ends the mode with 1.
int phases(const std::string& path) {
    for (int rep = 0; rep < 3; ++rep) {
        auto t0 = Clock::now();
        auto text = vt::readFile(path);
        auto t1 = Clock::now();
        if (!text) return 1;
        auto db = vt::parseDatabase(*text, 1);
        auto t2 = Clock::now();
        auto n = vt::checkDatabase(*text, 0);
        auto t3 = Clock::now();
        if (!db || !n) return 1;
        std::printf("read %.3f s, parse %.3f s, check only %.3f s\n", seconds(t0, t1), seconds(t1, t2), seconds(t2, t3));
    }
    return 0;
}

// Loads once, outside the timing, and serialises the same database three times. The second
// argument is the size hint plus an eighth, so 160 MB becomes 180 MB; full() passes the same,
// which keeps the two figures comparable.
int serialiseOnly(const std::string& path) {
    vt::DbStore st;
    if (!vt::loadDatabase(st, path)) return 1;
    for (int rep = 0; rep < 3; ++rep) {
        auto t0 = Clock::now();
        auto text = vt::databaseText(st.db, st.sizeHint + st.sizeHint / 8);
        auto t1 = Clock::now();
        std::printf("serialise %.3f s\n", seconds(t0, t1));
    }
    return 0;
}

int loadOnce(const std::string& path) {
    vt::DbStore st;
    auto t0 = Clock::now();
    // Kept as start-up keeps them for the one-time copy: seen in place.
    vt::MappedFile bytes;
    auto r = vt::loadDatabase(st, path, &bytes);
    auto t1 = Clock::now();
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error().message.c_str());
        return 1;
    }
    std::size_t lazyRaw = 0, lazyCurve = 0;
    for (const vt::Run& run : st.db.runs) {
        lazyRaw += run.raw.lazy();
        lazyCurve += !run.kept.empty();
    }
    std::printf("%.4f %ld %zu %zu\n", seconds(t0, t1), peakKB(), st.db.runs.size(), bytes.text().size());
    std::fprintf(stderr, "kept in the file: %zu sample lists, %zu results with their lists, of %zu runs\n", lazyRaw, lazyCurve,
                 st.db.runs.size());
    return 0;
}

// Needs at least one value. Of three it returns the middle one, of two the larger, which is what
// the python3 figure below gets.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int full(const std::string& folder, const char* self) {
    std::filesystem::create_directories(vt::fsPath(folder));
    std::string path = vt::utf8(vt::fsPath(folder) / vt::kDatabaseFile);
    // An existing file is measured as it stands, whatever its size. To get the default 1,000 runs
    // of 700 samples again, the file has to be deleted first.
    if (!vt::exists(path) && generate(path, 1000, 700) != 0) return 1;
    double size = static_cast<double>(std::filesystem::file_size(vt::fsPath(path)));
    std::printf("file: %s, %.1f MB\n", path.c_str(), size / 1e6);

    // Peak memory of a load in a fresh process: nothing else in it.
    std::string cmd = std::string("\"") + self + "\" load \"" + path + "\"";
    double childLoad = 0;
    long childPeak = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        // The scan must deliver both numbers. Otherwise the peak goes back to -1, and the memory
        // line is left out of the report.
        if (std::fscanf(p, "%lf %ld", &childLoad, &childPeak) != 2) childPeak = -1;
        pclose(p);
    }

    std::vector<double> loads, serials, writes;
    vt::DbStore st;
    for (int rep = 0; rep < 3; ++rep) {
        // A new store per round means that no load finds data from the one before. The last one is
        // kept in st for the write timings, and the move happens after the clock has stopped.
        vt::DbStore fresh;
        auto t0 = Clock::now();
        auto r = vt::loadDatabase(fresh, path);
        auto t1 = Clock::now();
        if (!r) {
            std::fprintf(stderr, "%s\n", r.error().message.c_str());
            return 1;
        }
        loads.push_back(seconds(t0, t1));
        st = std::move(fresh);
    }
    for (int rep = 0; rep < 3; ++rep) {
        auto t0 = Clock::now();
        auto text = vt::databaseText(st.db, st.sizeHint + st.sizeHint / 8);
        auto t1 = Clock::now();
        serials.push_back(seconds(t0, t1));
        auto t2 = Clock::now();
        // This serialises again by itself, so its time contains the work measured just above. The
        // report therefore lists the serialising as a part of the store and does not add the two.
        if (auto s = vt::store(st); !s) {
            std::fprintf(stderr, "%s\n", s.error().message.c_str());
            return 1;
        }
        auto t3 = Clock::now();
        writes.push_back(seconds(t2, t3));
    }

    double py = -1;
    {
        // The timing covers the start of the shell and the interpreter besides the parsing. If the
        // command fails, for instance because python3 is not installed, py stays -1 and the
        // comparison is not printed.
        std::string pycmd = "python3 -c 'import json,sys; json.load(open(sys.argv[1]))' \"" + path + "\"";
        std::vector<double> runs;
        for (int rep = 0; rep < 2; ++rep) {
            auto t0 = Clock::now();
            int rc = std::system(pycmd.c_str());
            auto t1 = Clock::now();
            if (rc != 0) break;
            runs.push_back(seconds(t0, t1));
        }
        if (!runs.empty()) py = median(runs);
    }

    double load = median(loads);
    std::printf("load (read + parse), median of 3:      %.3f s   (budget 1.0 s)\n", load);
    std::printf("load in a fresh process:               %.3f s\n", childLoad);
    std::printf("store (serialise, write, flush, rename): %.3f s   (budget 1.0 s)\n", median(writes));
    std::printf("  of which serialise alone:            %.3f s\n", median(serials));
    if (childPeak > 0)
        std::printf("peak memory of a load run:             %.1f MB = %.2f x file   (budget 2.5 x)\n", childPeak / 1024.0,
                    childPeak * 1024.0 / size);
    if (py > 0)
        std::printf("python3 json.load, same file:          %.3f s   -> load is %.2f of it (budget 0.33)\n", py,
                    load / py);
    return 0;
}

}  // namespace

// The one-run store as the program makes it: a new run saved into the
// loaded database (written whole, flushed, renamed), then taken out again
// with another store, so the file ends as it began.
int storeOne(const std::string& path, int reps) {
    vt::DbStore st;
    if (auto r = vt::loadDatabase(st, path); !r) {
        std::fprintf(stderr, "%s\n", r.error().message.c_str());
        return 1;
    }
    std::mt19937 gen(7);
    std::vector<double> times;
    for (int rep = 0; rep < reps; ++rep) {
        auto t0 = Clock::now();
        auto id = vt::save(st, profileRecord(rep), rawSamples(700, gen), resultRecord(rep), "MOD", false,
                           vt::WallTime{});
        auto t1 = Clock::now();
        if (!id) {
            std::fprintf(stderr, "%s\n", id.error().message.c_str());
            return 1;
        }
        times.push_back(seconds(t0, t1));
        st.db.runs.erase(st.db.runs.begin());
        if (auto s = vt::store(st); !s) return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("%.4f %.4f %ld\n", times[times.size() / 2], times.back(), peakKB());
    return 0;
}

// The window's stall while one run is stored into the database: the caller
// saves it holding the lock, as a command or the capture does, while a
// ticker takes the lock every 2 ms, as timer 1 would. Stored as before (the
// whole write under the lock) and through the writer's thread. Prints, per
// way, the median and worst of: the caller's time in save(), the ticker's
// longest wait for the lock, and the time until the file was on disk.
int stall(const std::string& path, int reps) {
    vt::DbStore st;
    if (auto r = vt::loadDatabase(st, path); !r) {
        std::fprintf(stderr, "%s\n", r.error().message.c_str());
        return 1;
    }
    std::mutex lock;
    std::mt19937 gen(11);
    for (int queued = 0; queued < 2; ++queued) {
        std::vector<double> caller, waited, disk;
        for (int rep = 0; rep < reps; ++rep) {
            std::atomic<bool> ticking{true};
            double worst = 0;
            std::thread ticker([&] {
                while (ticking) {
                    auto a = Clock::now();
                    { std::lock_guard<std::mutex> l(lock); }
                    worst = std::max(worst, seconds(a, Clock::now()));
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            vt::Samples raw = rawSamples(700, gen);
            auto t0 = Clock::now(), t1 = t0;
            bool ok = true;
            if (queued) {
                vt::StoreQueue writer(st, lock);
                {
                    std::lock_guard<std::mutex> l(lock);
                    ok = static_cast<bool>(vt::save(st, profileRecord(rep), std::move(raw), resultRecord(rep), "MOD",
                                                    false, vt::WallTime{}));
                    t1 = Clock::now();
                }
                writer.finish();
                std::lock_guard<std::mutex> l(lock);
                for (const auto& o : writer.take()) ok = ok && static_cast<bool>(o.status);
            } else {
                std::lock_guard<std::mutex> l(lock);
                ok = static_cast<bool>(vt::save(st, profileRecord(rep), std::move(raw), resultRecord(rep), "MOD", false,
                                                vt::WallTime{}));
                t1 = Clock::now();
            }
            auto t2 = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ticking = false;
            ticker.join();
            if (!ok) return 1;
            caller.push_back(seconds(t0, t1));
            waited.push_back(worst);
            disk.push_back(seconds(t0, t2));
            st.db.runs.erase(st.db.runs.begin());
            if (!vt::store(st)) return 1;
        }
        auto worstOf = [](std::vector<double> v) { return *std::max_element(v.begin(), v.end()); };
        std::printf("%s: in save() %.4f s (worst %.4f), tick's longest wait %.4f s (worst %.4f), on disk after %.3f s\n",
                    queued ? "through the writer's thread" : "under the lock (before)   ", median(caller),
                    worstOf(caller), median(waited), worstOf(waited), median(disk));
    }
    // The writer's steps one by one: what it does under the lock (the plan,
    // the rename, the adoption) and without it (the write).
    st.db.runs.insert(st.db.runs.begin(), vt::runFromJson(vt::Json{{"id", st.db.next++}, {"profile", profileRecord(0)},
                                                                      {"result", resultRecord(0)}}));
    st.db.runs.front().raw = rawSamples(700, gen);
    double piece = 0;
    auto a = Clock::now();
    auto last = a;
    auto plan = vt::planStore(st, [&] {
        auto now = Clock::now();
        piece = std::max(piece, seconds(last, now));
        last = now;
    });
    auto b = Clock::now();
    piece = std::max(piece, seconds(last, b));
    if (!plan || !vt::writePlan(*plan)) return 1;
    auto c = Clock::now();
    std::optional<vt::InFile> replaced;
    if (!vt::renamePlan(*plan, &replaced)) return 1;
    auto d = Clock::now();
    vt::adoptPlan(st, *plan);
    auto e = Clock::now();
    replaced.reset();
    auto f = Clock::now();
    std::printf("the writer's steps: plan %.4f s (longest piece %.4f s), write %.3f s (off the lock), rename %.4f s, "
                "adopt %.4f s, the old file closed %.4f s (off the lock)\n",
                seconds(a, b), piece, seconds(b, c), seconds(c, d), seconds(d, e), seconds(e, f));
    st.db.runs.erase(st.db.runs.begin());
    if (!vt::store(st)) return 1;
    return 0;
}

// A plain copy of the file beside it: read, written, flushed, renamed.
double plainCopy(const std::string& path) {
    std::string to = path + ".copy";
    vt::WriteOptions durable;
    durable.durable = true;
    auto t0 = Clock::now();
    auto in = vt::readFile(path);
    if (!in) return -1;
    bool ok = static_cast<bool>(vt::writeFileAtomic(to, *in, durable));
    auto t1 = Clock::now();
    std::error_code ec;
    std::filesystem::remove(vt::fsPath(to), ec);
    return ok ? seconds(t0, t1) : -1;
}

double timed(const std::string& cmd) {
    auto t0 = Clock::now();
    int rc = std::system(cmd.c_str());
    auto t1 = Clock::now();
    return rc == 0 ? seconds(t0, t1) : -1;
}

// The loads of a start, as the program makes them (the copy's stamp kept).
int startOnce(const std::string& folder) {
    vt::AppState app;
    vt::DbStore st;
    vt::WeatherState weather;
    vt::StartupServices s = vt::startupServices(app, st, weather);
    std::string path = vt::utf8(vt::fsPath(folder) / vt::kDatabaseFile);
    std::string_view bytes;
    auto loaded = s.loadDatabase(path, &bytes);
    if (!loaded) return 1;
    if (*loaded && !s.releaseBackup(path, bytes)) return 1;
    return 0;
}

// veltrack-cli db check of the folder: seconds and peak memory (kB).
std::pair<double, long> dbCheck(const std::string& cli, const std::string& folder) {
    double sec = -1;
    long kb = -1;
    // Timed here: time's own figure has only hundredths of a second.
    std::string cmd = "/usr/bin/time -f '%M' \"" + cli + "\" db check \"" + folder + "\" 2>&1 >/dev/null";
    auto t0 = Clock::now();
    if (FILE* f = popen(cmd.c_str(), "r")) {
        if (std::fscanf(f, "%ld", &kb) == 1) sec = 0;
        pclose(f);
    }
    if (sec == 0) sec = seconds(t0, Clock::now());
    return {sec, kb};
}

void dbCheckSide(const std::string& path, const char* self, double dd, double size) {
    namespace fs = std::filesystem;
    fs::path folder = vt::fsPath(path).parent_path();
    fs::path cli = fs::path(self).parent_path() / "veltrack-cli";
    if (vt::fsPath(path).filename() != vt::kDatabaseFile || !fs::exists(cli)) return;
    std::string copy = vt::utf8(folder / vt::kReleaseBackupFile);
    if (!fs::exists(copy)) fs::copy_file(vt::fsPath(path), vt::fsPath(copy));
    (void)timed("cat \"" + copy + "\" > /dev/null");
    std::string file = "\"" + vt::utf8(folder / vt::kDatabaseFile) + "\"";
    for (int pass = 0; pass < 2; ++pass) {
        // Each check right after a dd of the same file, so that both see the
        // machine as it is at that moment (it is shared, and its load moves
        // the figures of both by half).
        std::vector<double> t, m, d;
        int reps = pass == 0 ? 3 : 9;
        for (int rep = 0; rep < reps; ++rep) {
            if (pass == 0) (void)vt::removeFile(vt::utf8(folder / vt::kReleaseStampFile));
            d.push_back(timed("dd if=" + file + " of=/dev/null bs=16M status=none"));
            auto [sec, kb] = dbCheck(vt::utf8(cli), vt::utf8(folder));
            t.push_back(sec);
            m.push_back(static_cast<double>(kb));
        }
        (void)dd;
        std::printf("%s %.3f s beside dd %.3f s = %.1f x dd, peak %.1f MB = %.2f x file\n",
                    pass == 0 ? "db check, the copy checked in full, median of 3:" :
                                "db check after a start (copy's stamp kept), median of 9:",
                    median(t), median(d), median(t) / median(d), median(m) / 1024, median(m) * 1024 / size);
        if (pass == 0 && startOnce(vt::utf8(folder)) != 0) std::printf("the start failed\n");
    }
}

int side(const std::string& path, const char* self, bool python) {
    double size = static_cast<double>(std::filesystem::file_size(vt::fsPath(path)));
    std::printf("file: %s, %.1f MB\n", path.c_str(), size / 1e6);
    std::string q = "\"" + path + "\"";
    (void)timed("cat " + q + " > /dev/null");  // into the page cache first
    std::vector<double> dd, load, peak;
    for (int rep = 0; rep < 5; ++rep) {
        dd.push_back(timed("dd if=" + q + " of=/dev/null bs=16M status=none"));
        double l = 0;
        long p = -1;
        if (FILE* f = popen((std::string("\"") + self + "\" load " + q).c_str(), "r")) {
            if (std::fscanf(f, "%lf %ld", &l, &p) != 2) p = -1;
            pclose(f);
        }
        load.push_back(l);
        peak.push_back(static_cast<double>(p));
    }
    std::printf("dd bs=16M to /dev/null, median of 5:     %.3f s\n", median(dd));
    std::printf("start-up load (check), median of 5:     %.3f s = %.1f x dd   (budget 4 x)\n", median(load),
                median(load) / median(dd));
    std::printf("peak memory of that load:               %.1f MB = %.2f x file   (budget 0.35 x)\n",
                median(peak) / 1024, median(peak) * 1024 / size);
    if (python) {
        std::string pycmd = "python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " + q;
        double py = timed(pycmd);
        std::printf("python3 json.load:                      %.3f s\n", py);
    }
    std::vector<double> copies;
    for (int rep = 0; rep < 3; ++rep) copies.push_back(plainCopy(path));
    double one = 0, worst = 0;
    long storePeak = -1;
    if (FILE* f = popen((std::string("\"") + self + "\" store1 " + q).c_str(), "r")) {
        if (std::fscanf(f, "%lf %lf %ld", &one, &worst, &storePeak) != 3) one = -1;
        pclose(f);
    }
    std::printf("plain copy with fsync and rename, median of 3: %.3f s\n", median(copies));
    std::printf("storing one run, median of 3 (worst):   %.3f s (%.3f s) = %.2f x the copy   (budget 1.5 x)\n", one,
                worst, one / median(copies));
    dbCheckSide(path, self, median(dd), size);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "side")
        return side(argv[2], argv[0], !(argc > 3 && std::string(argv[3]) == "--no-python"));
    if (argc >= 3 && std::string(argv[1]) == "store1") return storeOne(argv[2], 3);
    if (argc >= 3 && std::string(argv[1]) == "stall") return stall(argv[2], argc > 3 ? std::atoi(argv[3]) : 5);
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "gen" && argc >= 3)
        return generate(argv[2], argc > 3 ? std::atoi(argv[3]) : 1000, argc > 4 ? std::atoi(argv[4]) : 700);
    if (mode == "load" && argc >= 3) return loadOnce(argv[2]);
    if (mode == "start" && argc >= 3) return startOnce(argv[2]);
    if (mode == "phases" && argc >= 3) return phases(argv[2]);
    if (mode == "serialise" && argc >= 3) return serialiseOnly(argv[2]);
    std::string folder = argc > 1 ? argv[1] : vt::utf8(std::filesystem::temp_directory_path() / "veltrack-bench-db");
    return full(folder, argv[0]);
}
