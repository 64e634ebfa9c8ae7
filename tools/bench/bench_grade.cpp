// The road: how well the measured grade finds the simulated road under a
// u-blox's 25 Hz noise (accuracy table), and what it costs.
// Budgets: measuredGrade < 1 ms per run and the pairing of both directions
// < 50 ms over a database of 1,000 runs; import of a 10-minute 25 Hz log
// < 100 ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "capture/capture_hooks.h"
#include "capture/import_batch.h"
#include "capture/log_import.h"
#include "model/profile.h"
#include "rava/analyze.h"
#include "rava/directions.h"
#include "rava/road_grade.h"
#include "store/database.h"
#include "vehsim/gear_log.h"
#include "vehsim/session_log.h"
#include "vehsim/vehicle_sim.h"

namespace {

using Clock = std::chrono::steady_clock;
using vt::Json;
using vt::sim::VehicleSim;

// Goes through a double-valued millisecond duration, so fractions survive: 1,500 microseconds
// gives 1.5, not 1.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the list by value, so sorting leaves the caller's timings in order. An even count gives
// the upper of the two middle values: {1, 2, 3, 4} gives 3. An empty list gives 0.
double medianOf(std::vector<double> xs) {
    std::sort(xs.begin(), xs.end());
    return xs.empty() ? 0 : xs[xs.size() / 2];
}

// Builds one simulated pull at 25 Hz. The seed fixes the receiver noise, so the same arguments
// repeat the same input from one benchmark run to the next.
VehicleSim drive(double grade, std::uint64_t seed, std::vector<vt::sim::GradePoint> road = {}, double heading = 0,
                 bool coast = true) {
    vt::sim::Car car;
    car.grade = grade;
    car.road = std::move(road);
    vt::sim::Drive d;
    d.rateHz = 25;
    d.coast = coast;
    vt::sim::Gnss g = vt::sim::ubloxAt25Hz(seed);
    // Set after ubloxAt25Hz, because that call returns the whole receiver setup and would
    // overwrite an earlier heading.
    g.heading = heading;
    return VehicleSim(car, d, g);
}

// Running sums for one table row, so no single errors need keeping. Refused estimates are only
// counted; they enter neither the errors nor n.
struct Stats {
    double maxErr = 0, sumSq = 0, sumU = 0;
    int n = 0, refused = 0, covered = 0;
    void add(const vt::Result<vt::GradeEstimate>& e, double truth) {
        if (!e) {
            ++refused;
            return;
        }
        double err = e->percent - truth;
        maxErr = std::max(maxErr, std::fabs(err));
        sumSq += err * err;
        sumU += e->uncertainty;
        // The comparison adds 1 or 0. With an error of -0.3 and an uncertainty of 0.2 the run
        // counts as covered, since 0.3 <= 0.4. The printed share shows whether the stated
        // uncertainty is realistic.
        covered += std::fabs(err) <= 2 * e->uncertainty;
        ++n;
    }
    void print(const char* what) const {
        // With every estimate refused, the averages below would divide by zero.
        if (n == 0) {
            std::printf("%-34s refused %d\n", what, refused);
            return;
        }
        std::printf("%-34s n %3d  max |err| %.3f %%  rms %.3f %%  mean u %.3f %%  |err|<=2u %3.0f %%  refused %d\n", what, n,
                    maxErr, std::sqrt(sumSq / n), sumU / n, 100.0 * covered / n, refused);
    }
};

// Works on its own copy, so accuracy() can measure the same noisy samples both with and without
// vertical velocity.
vt::Samples withoutVd(vt::Samples raw) {
    for (auto& s : raw) s.clear(vt::Sample::kVd);
    return raw;
}

void accuracy(int seeds) {
    std::printf("accuracy, %d receivers (seeds) per road, u-blox-like 25 Hz noise:\n", seeds);
    Stats allVd, allHeight;
    for (int g = -5; g <= 5; ++g) {
        Stats vd, height;
        for (int k = 1; k <= seeds; ++k) {
            // Adding 10 keeps the seed positive for negative grades, and the factor 1000 gives
            // each grade its own block: -5 % with k = 1 uses 5001, +5 % with k = 20 uses 15020.
            // Blocks stay apart up to 1,000 seeds.
            VehicleSim sim = drive(g, static_cast<std::uint64_t>(1000 * (g + 10) + k));
            vt::Samples raw = sim.capturedRaw();
            auto e = vt::measuredGrade(raw, sim.profile());
            // The truth is averaged over the same stretch the estimate covered, so a different
            // choice of stretch does not count as error. The fallback g is never scored, because
            // add() returns early on a refusal.
            double truth = e ? sim.trueMeanGrade(e->from, e->to) : g;
            vd.add(e, truth);
            allVd.add(e, truth);
            auto h = vt::measuredGrade(withoutVd(raw), sim.profile());
            double ht = h ? sim.trueMeanGrade(h->from, h->to) : g;
            height.add(h, ht);
            allHeight.add(h, ht);
        }
        char name[64];
        std::snprintf(name, sizeof name, "  %+d %%  vertical velocity", g);
        vd.print(name);
        std::snprintf(name, sizeof name, "  %+d %%  height", g);
        height.print(name);
    }
    allVd.print("  all constant, vertical velocity");
    allHeight.print("  all constant, height");
    const std::pair<const char*, std::vector<vt::sim::GradePoint>> roads[] = {
        {"  ramp -2 -> +3 % over 600 m", {{0, -2}, {600, 3}}},
        {"  crest 0, +4, -1 %", {{100, 0}, {300, 4}, {550, -1}}},
        {"  step +2 -> -3 % at 250 m", {{250, 2}, {280, -3}}},
    };
    // These roads change grade along the way, so the true mean depends on the stretch used. They
    // use vertical velocity only and stay out of the "all constant" totals. The three roads share
    // the seeds 78 onwards.
    for (const auto& [name, road] : roads) {
        Stats vd;
        for (int k = 1; k <= seeds; ++k) {
            VehicleSim sim = drive(0, static_cast<std::uint64_t>(77 + k), road);
            auto e = vt::measuredGrade(sim.capturedRaw(), sim.profile());
            vd.add(e, e ? sim.trueMeanGrade(e->from, e->to) : 0);
        }
        vd.print(name);
    }
}

// Turns a simulated drive into a database run with its analysis and raw samples. A failed analysis
// is stored as an empty object.
vt::Run stored(const VehicleSim& sim, int id, double vehicle, const std::string& label, const std::string& created) {
    auto prof = vt::profile(sim.profile());
    auto res = vt::asRecord(vt::analyze(sim.capturedRaw(), *prof, true));
    vt::Run r;
    r.fields = Json{{"id", id},           {"vehicle_id", vehicle}, {"label", label},
                    {"demo", false},      {"created", created},   {"profile", *prof},
                    {"result", res ? *res : Json::object()}};
    r.raw = sim.capturedRaw();
    return r;
}

void database() {
    // Ten drives (five each way on a 2 % road) copied into 1,000 runs of 50
    // cars, three minutes apart, so each car's runs alternate direction.
    std::vector<vt::Run> base;
    // Even drives climb 2 % at heading 0 and odd ones descend 2 % at heading 180: the same slope
    // seen from both ends. Id, vehicle, label and time are placeholders that the copy loop
    // overwrites.
    for (int k = 0; k < 10; ++k)
        base.push_back(stored(drive(k % 2 ? -2 : 2, 500 + k, {}, k % 2 ? 180 : 0), 0, 0, "", ""));
    vt::Database db;
    for (int i = 0; i < 1000; ++i) {
        vt::Run r = base[static_cast<std::size_t>(i % 10)];
        int minutes = 3 * i;
        char created[32];
        // Worked example: the last run, i = 999, starts at minute 2997, which gives day 3 at
        // 01:57.
        std::snprintf(created, sizeof created, "2026-06-%02d %02d:%02d:00", 1 + minutes / 1440, minutes / 60 % 24,
                      minutes % 60);
        r.fields["id"] = i + 1;
        // Integer division gives each car 20 consecutive runs: 0 to 19 go to car 2000, 980 to 999
        // to car 2049.
        r.fields["vehicle_id"] = 2000 + (i / 20);
        r.fields["label"] = i % 40 < 20 ? "BASE" : "MOD";
        r.fields["created"] = created;
        // Inserting at the front puts the latest run first, so runs[0] ends up with id 1000 and
        // runs[500] with id 500.
        db.runs.insert(db.runs.begin(), std::move(r));
    }
    std::size_t samples = 0;
    for (const auto& r : db.runs) samples += r.raw.size();
    std::printf("database: %zu runs, %zu samples\n", db.runs.size(), samples);

    std::vector<double> grade, pairing;
    std::size_t found = 0, pairs = 0;
    for (int rep = 0; rep < 7; ++rep) {
        auto t0 = Clock::now();
        // Reset on each pass, so the printed count is for one pass over the database, not the sum
        // of seven.
        found = 0;
        for (const auto& r : db.runs) found += vt::measuredGrade(r).has_value();
        auto t1 = Clock::now();
        pairs = vt::directionPairs(db).size();
        auto t2 = Clock::now();
        grade.push_back(ms(t1 - t0));
        pairing.push_back(ms(t2 - t1));
    }
    double g = medianOf(grade);
    std::printf("measuredGrade over 1,000 runs: median %.1f ms = %.3f ms per run (%zu grades)  (budget 1 ms per run)\n", g,
                g / 1000, found);
    std::printf("directionPairs over 1,000 runs: median %.1f ms, %zu pairs  (budget 50 ms)\n", medianOf(pairing), pairs);
    auto t0 = Clock::now();
    // Timed once, unlike the medians above, so this figure varies more between runs.
    auto one = vt::oppositeRun(&db.runs[500], db);
    auto t1 = Clock::now();
    std::printf("oppositeRun of one run: %.2f ms (%s)\n", ms(t1 - t0), one ? "paired" : one.error().message.c_str());
}

// Times the import of one log. A session with drives supplies its own profile from the first
// drive; the argument counts only when the session has none.
void importOne(const char* what, const vt::sim::Session& session, Json profile = nullptr) {
    if (!session.drives.empty()) {
        double seconds = session.drives.back().timeline().at.end - session.drives.front().timeline().at.pullStart +
                         session.drives.front().drive().idleSeconds;
        std::printf("log %s: %.0f s at 25 Hz, %zu bytes, %zu drives\n", what, seconds, session.bytes.size(),
                    session.drives.size());
        profile = session.drives.front().profile();
    }
    std::vector<double> withStore, inMemory, cpu;
    std::size_t pulls = 0, stored = 0;
    std::random_device rd;
    // The random suffix keeps two benchmarks running at once from sharing a directory.
    auto dir = std::filesystem::temp_directory_path() / ("veltrack-bench-import-" + std::to_string(rd()));
    for (int rep = 0; rep < 5; ++rep) {
        // Each repetition starts from an empty directory; otherwise the runs saved by the previous
        // one would be loaded and make the later writes larger.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vt::DbStore st;
        (void)vt::loadDatabase(st, (dir / "database.json").string());
        // As the command imports: the runs gathered in memory, the database
        // written once at the end.
        vt::ImportBatch batch(st);
        auto hooks = vt::keepRefusedPreview(batch.hooks());
        auto t0 = Clock::now();
        auto rep1 = vt::importLog(session.bytes, profile, "MOD", hooks, true);
        // The commit lies inside the timed span, so the figure includes writing the database.
        if (rep1) (void)batch.commit();
        auto t1 = Clock::now();
        if (!rep1) {
            std::printf("import: %s\n", rep1.error().message.c_str());
            return;
        }
        pulls = rep1->pulls.size();
        stored = 0;
        // Counts the pulls that were given a positive run id, which can be fewer than the pulls
        // found.
        for (const auto& p : rep1->pulls) stored += p.runId > 0;
        withStore.push_back(ms(t1 - t0));
        // The same with a database that is not written: the capture and the
        // computation alone.
        auto memHooks = hooks;
        std::int64_t next = 1;
        memHooks.save = [&next](const Json&, const vt::Samples&, const Json&, const std::string&,
                                bool) -> vt::Result<std::int64_t> { return next++; };
        // Processor time is taken beside wall time: a wall time well above it means the import was
        // waiting rather than computing.
        std::clock_t k0 = std::clock();
        auto t2 = Clock::now();
        (void)vt::importLog(session.bytes, profile, "MOD", memHooks, true);
        auto t3 = Clock::now();
        inMemory.push_back(ms(t3 - t2));
        cpu.push_back(1000.0 * static_cast<double>(std::clock() - k0) / CLOCKS_PER_SEC);
    }
    std::filesystem::remove_all(dir);
    std::printf("  %zu pulls found\n", pulls);
    std::printf("  import --all: median %.1f ms with %zu runs stored (database written once); without writing "
                "%.1f ms, processor time %.1f ms  (budget 100 ms)\n",
                medianOf(withStore), stored, medianOf(inMemory), medianOf(cpu));
}

void import() {
    // Ten minutes of a 25 Hz UBX log: sixteen pulls back to back (about
    // 38 s each), and six pulls with a minute of cruising before each.
    importOne("dense", vt::sim::sessionLog(vt::sim::LogFormat::Ubx, 16, 25));
    importOne("sparse", vt::sim::sessionLog(vt::sim::LogFormat::Ubx, 6, 25, {}, {}, 60));
    // Half an hour of a road drive at 25 Hz: shifts through three gears,
    // coast-downs, slowing in gear and braking, forty pulls in all.
    vt::sim::GearCar car;
    vt::sim::Gnss gnss;
    gnss.noiseSigma = 0.02;
    auto road = vt::sim::gearLog(vt::sim::LogFormat::Ubx, 25, vt::sim::roadScript(34), car, gnss);
    std::printf("road log: %.1f min, %zu samples, %zu pulls driven\n",
                (road.samples.back().t - road.samples.front().t) / 60, road.samples.size(), road.pulls.size());
    vt::sim::Session s;
    // Only the bytes are filled in. With no drives, importOne skips its "log" line and uses the
    // profile passed here.
    s.bytes = std::move(road.bytes);
    importOne("road", s, vt::sim::gearProfile(car));
}

}  // namespace

// bench_grade [accuracy|database|import] [SEEDS]: one part, or all.
int main(int argc, char** argv) {
    std::string part = argc > 1 ? argv[1] : "all";
    // Text that is not a number reads as 0 and is raised to 1, as are negative values. Only the
    // accuracy part uses the seeds.
    int seeds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    if (part == "all" || part == "accuracy") accuracy(seeds);
    if (part == "all" || part == "database") database();
    if (part == "all" || part == "import") import();
    return 0;
}
