// Benchmark of the archive at its budgeted size: 1,000 runs of 700 raw
// samples under 120 cards. Prints figures; asserts nothing.
//
//   bench_archive [FOLDER]   copies go to FOLDER (a temporary folder when absent)
//   bench_archive --db FILE  the lists, a search keystroke and the opening of
//                            a run over the database FILE as start-up loads
//                            it (samples and curves left in the file)
//
// Figures: rebuilding the three lists (vehicle selector, reference selector,
// archive list), one search keystroke (the same rebuild with the search
// text, as the window does on every change of the field), and a copy with
// its read-back, besides the read of a copy that a restore does.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "rava/curve_point.h"
#include "store/archive_copy.h"
#include "store/database.h"
#include "view/archive_lists.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Holds one timing series in milliseconds, boiled down to the two figures that get printed.
struct Stats {
    double median, worst;
};

// Takes its own copy to sort, so the caller's series keeps the order of measurement. The series
// must not be empty, since both results are read from it. With an even count the upper middle
// value is taken: 40 timings give index 20, the 21st smallest.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// Indexed modulo 12 below, so a change in the number of names needs the same change there. The
// accented letters give the search non-ASCII text to work on.
const char* kNames[] = {"Volkswagen Golf VII 2.0 TDI", "Škoda Octavia III 1.8 TSI", "Łada Niva 1.7", "Audi A4 B8 2.0 TFSI",
                        "BMW 320d E90", "Ford Focus ST", "Opel Astra J 1.6 Turbo", "Seat León Cupra",
                        "Toyota GT86", "Renault Mégane RS", "Fiat 500 Abarth", "Citroën C4 VTS"};

// Builds the database in memory from a fixed seed, so repeated runs on one platform time the same
// content. Cards take ids 1 to 120 and runs follow from 121, which keeps the two ranges apart.
vt::Database archive(int runs, int samples) {
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0, 1);
    vt::Database db;
    for (int v = 0; v < 120; ++v) {
        vt::Json card = {{"id", v + 1},           {"name", kNames[v % 12]}, {"year", "2016"},
                         {"engine", "CRBC 150 KM"}, {"plate", "WX " + std::to_string(10000 + v * 37)},
                         {"customer", "Jan Kowalski"}, {"stock_hp", 150},   {"stock_nm", 340},
                         {"notes", "Stage 1"},        {"mass", 1480},        {"gear_speed", 41.3},
                         {"favorite", v % 6 == 0}};
        db.vehicles.push_back(card);
    }
    for (int i = 0; i < runs; ++i) {
        vt::Json curve = vt::Json::array();
        // Starting at 1500 keeps the division by rpm well away from zero. The first point has hp
        // 60 and nm 60 * 7023.5 / 1500 = 280.9; the last has rpm 4750.
        for (int k = 0; k < 66; ++k) {
            double rpm = 1500 + 50 * k, hp = 60 + 95 * std::sin(k / 66.0 * 2.6);
            curve.push_back(vt::Json{{"rpm", rpm}, {"hp", hp}, {"nm", hp * 7023.5 / rpm}, {"wheel_hp", hp * 0.85}});
        }
        // Deals the runs out in turn: run 0 and run 120 both belong to card 0, so 1,000 runs give
        // 8 or 9 to a card.
        int card = i % 120;
        char created[32];
        // Months stay within 1 to 12 and days within 1 to 28, so the day exists in whichever month
        // it meets. For i = 13 this gives month 2, day 14 and the time 13:13:31.
        std::snprintf(created, sizeof created, "20%02d-%02d-%02d %02d:%02d:%02d", 20 + i % 6, 1 + i % 12, 1 + i % 28,
                      i % 24, i % 60, (i * 7) % 60);
        vt::Run r;
        // The figures in the result are derived from i alone: i = 13 gives peak_hp 140 + 1 + 0.3 =
        // 141.3 and peak_nm 300 + 59 = 359.
        r.fields = {{"id", 121 + i},
                    {"vehicle_id", card + 1},
                    {"created", created},
                    {"label", i % 2 ? "MOD" : "BASE"},
                    {"demo", false},
                    {"profile", {{"id", card + 1}, {"name", kNames[card % 12]}, {"engine", "CRBC 150 KM"},
                                 {"mass", 1480}, {"gear_speed", 41.3}, {"cda", 0.62}, {"coast", true}}},
                    {"result", {{"curve", curve}, {"peak_hp", 140 + (i * 37) % 60 + 0.1 * (i % 10)},
                                {"peak_nm", 300 + (i * 53) % 90}, {"hz", 25}, {"coast_coverage", 81}}}};
        double v = 12;
        for (int k = 0; k < samples; ++k) {
            vt::Sample s;
            s.setT(345600.0 + k * 0.04);
            // The noise goes only into the stored speed and is never added to v, so the underlying
            // ramp stays exact: 12.05 at the first sample and 47 at the 700th.
            v += 0.05;
            s.setV(v + noise(gen) * 0.02);
            s.setValid(true);
            s.lat = 52.2297712 + k * 3.1e-6;
            // Fields assigned directly are followed by a set call for their flag; the ones written
            // through a setter above have no such second step.
            s.set(vt::Sample::kLat);
            s.lon = 21.0122287 + k * 5.2e-6;
            s.set(vt::Sample::kLon);
            s.alt = 112.4 + k * 0.001;
            s.set(vt::Sample::kAlt);
            s.heading = 87.5 + noise(gen) * 0.3;
            s.set(vt::Sample::kHeading);
            s.setSource("UBX");
            r.raw.push_back(std::move(s));
        }
        db.runs.push_back(std::move(r));
    }
    // Newest first, as the database keeps them.
    std::reverse(db.runs.begin(), db.runs.end());
    // The highest run id is 120 + runs, so this is the first free one: 1121 after 1,000 runs.
    db.next = 121 + runs;
    return db;
}

// The three lists built `reps` times for each order of the sort selector.
void listsBySort(const vt::Database& db, int reps, const char* note) {
    for (const char* key : {"Data", "Pojazd", "Moc"}) {
        std::vector<double> times;
        std::size_t rows = 0;
        for (int rep = 0; rep < reps; ++rep) {
            vt::view::ListFilters f;
            f.sortKey = key;
            auto a = Clock::now();
            vt::view::RunLists l = vt::view::buildLists(db, f);
            times.push_back(ms(a, Clock::now()));
            rows = l.archiveRows.size();
        }
        Stats s = stats(times);
        std::printf("three lists, sort %-6s: median %.2f ms, worst %.2f ms (%zu rows%s)\n", key, s.median, s.worst,
                    rows, note);
    }
}

}  // namespace

// The lists and a run opened, over a loaded file: what the archive page
// does with years of runs.
int overFile(const char* path) {
    vt::DbStore st;
    auto t0 = Clock::now();
    if (auto r = vt::loadDatabase(st, path); !r) {
        std::fprintf(stderr, "%s\n", r.error().message.c_str());
        return 1;
    }
    std::printf("database %s: %zu runs, loaded in %.0f ms\n", path, st.db.runs.size(), ms(t0, Clock::now()));
    const vt::Database& db = st.db;
    listsBySort(db, 10, "");
    std::string typed = "golf 2";
    std::vector<double> keys;
    for (std::size_t n = 1; n <= typed.size(); ++n) {
        vt::view::ListFilters f;
        f.search = typed.substr(0, n);
        auto a = Clock::now();
        vt::view::RunLists l = vt::view::buildLists(db, f);
        keys.push_back(ms(a, Clock::now()));
        if (l.archiveRows.size() > db.runs.size()) return 1;
    }
    Stats k = stats(keys);
    std::printf("search keystroke (all three lists): median %.2f ms, worst %.2f ms (budget 50 ms)\n", k.median, k.worst);
    // The same through the index the window keeps: built once after a
    // change of the database, then each keystroke and each sort order only
    // filters and orders the runs' summaries.
    {
        vt::view::RunIndex index;
        auto a = Clock::now();
        vt::view::RunLists first = vt::view::buildLists(db, vt::view::ListFilters{}, index, 1);
        std::printf("with the kept index: first lists (summaries read) %.2f ms (%zu rows)\n", ms(a, Clock::now()),
                    first.archiveRows.size());
        for (const char* key : {"Data", "Pojazd", "Moc", "Moment"}) {
            std::vector<double> times;
            for (int rep = 0; rep < 10; ++rep) {
                vt::view::ListFilters f;
                f.sortKey = key;
                auto b = Clock::now();
                vt::view::RunLists l = vt::view::buildLists(db, f, index, 1);
                times.push_back(ms(b, Clock::now()));
            }
            Stats s = stats(times);
            std::printf("  sort %-6s (first one orders): median %.2f ms, worst %.2f ms\n", key, s.median, s.worst);
        }
        std::vector<double> kept;
        for (int rep = 0; rep < 3; ++rep)
            for (std::size_t n = 1; n <= typed.size() * 2; ++n) {
                vt::view::ListFilters f;
                f.search = typed.substr(0, n <= typed.size() ? n : typed.size() * 2 - n);
                auto b = Clock::now();
                vt::view::RunLists l = vt::view::buildLists(db, f, index, 1);
                kept.push_back(ms(b, Clock::now()));
            }
        Stats ks = stats(kept);
        std::printf("  search keystroke: median %.2f ms, worst %.2f ms (budget 50 ms)\n", ks.median, ks.worst);
        // The first lists after a change of one run, as the window meets
        // them: a run stored (a copy of the newest under a new id), then
        // deleted again, then one revised, each with the counter raised.
        std::vector<double> stored, deleted, revised;
        std::uint64_t version = 1;
        std::int64_t nextId = db.next;
        for (int rep = 0; rep < 10; ++rep) {
            vt::Run r = db.runs.front();
            r.fields["id"] = nextId++;
            st.db.runs.insert(st.db.runs.begin(), std::move(r));
            auto b = Clock::now();
            vt::view::buildLists(db, vt::view::ListFilters{}, index, ++version);
            stored.push_back(ms(b, Clock::now()));
            st.db.runs.erase(st.db.runs.begin());
            b = Clock::now();
            vt::view::buildLists(db, vt::view::ListFilters{}, index, ++version);
            deleted.push_back(ms(b, Clock::now()));
            vt::Run& changed = st.db.runs[db.runs.size() / 2 + static_cast<std::size_t>(rep)];
            changed.fields["label"] = changed.label() == "MOD" ? "BASE" : "MOD";
            b = Clock::now();
            vt::view::buildLists(db, vt::view::ListFilters{}, index, ++version);
            revised.push_back(ms(b, Clock::now()));
        }
        Stats st = stats(stored), de = stats(deleted), re = stats(revised);
        std::printf("  first lists after one run stored: median %.2f ms, worst %.2f ms; deleted: median %.2f ms, worst "
                    "%.2f ms; revised: median %.2f ms, worst %.2f ms\n",
                    st.median, st.worst, de.median, de.worst, re.median, re.worst);
    }
    // Opening a run: found by id, taken as the shown run, its curve and its
    // samples built from the file.
    std::mt19937 gen(3);
    std::vector<double> opens;
    std::size_t points = 0, samples = 0;
    for (int rep = 0; rep < 30; ++rep) {
        std::int64_t id = static_cast<std::int64_t>(db.runs[gen() % db.runs.size()].id());
        auto a = Clock::now();
        const vt::Run* r = vt::find(db.runs, id);
        if (!r) return 1;
        vt::Run shown = *r;
        vt::Curve c = vt::curveFromJson(vt::get(shown.result(), "curve"));
        points = c.size();
        samples = shown.raw.size();
        opens.push_back(ms(a, Clock::now()));
    }
    Stats o = stats(opens);
    std::printf("opening a run (find, curve and %zu samples read from the file, %zu curve points): median %.2f ms, "
                "worst %.2f ms (budget 50 ms)\n",
                samples, points, o.median, o.worst);
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--db") return overFile(argv[2]);
    namespace fs = std::filesystem;
    fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "bench_archive_copies";
    auto t0 = Clock::now();
    vt::Database db = archive(1000, 700);
    std::printf("database: %zu runs x 700 samples, %zu cards (made in %.0f ms)\n", db.runs.size(), db.vehicles.size(),
                ms(t0, Clock::now()));

    listsBySort(db, 40, "; budget 20 ms");

    // Typing "skoda octavia 2" one key at a time, then deleting it again.
    std::string typed = "skoda octavia 2";
    std::vector<double> keys;
    for (int rep = 0; rep < 3; ++rep) {
        for (std::size_t n = 1; n <= typed.size() * 2; ++n) {
            vt::view::ListFilters f;
            f.search = typed.substr(0, n <= typed.size() ? n : typed.size() * 2 - n);
            auto a = Clock::now();
            vt::view::RunLists l = vt::view::buildLists(db, f);
            keys.push_back(ms(a, Clock::now()));
            if (l.archiveRows.size() > db.runs.size()) return 1;
        }
    }
    Stats k = stats(keys);
    std::printf("search keystroke (all three lists): median %.2f ms, worst %.2f ms (budget 10 ms)\n", k.median, k.worst);

    std::vector<double> copies, reads;
    for (int rep = 0; rep < 3; ++rep) {
        auto a = Clock::now();
        auto path = vt::archiveBackup(vt::utf8(folder), db, std::chrono::system_clock::now());
        auto b = Clock::now();
        if (!path) {
            std::fprintf(stderr, "copy: %s\n", path.error().message.c_str());
            return 1;
        }
        copies.push_back(ms(a, b));
        auto bytes = vt::readFile(*path);
        auto copy = bytes ? vt::decodeArchive(*bytes) : vt::Result<vt::Database>(std::unexpected(bytes.error()));
        reads.push_back(ms(b, Clock::now()));
        if (!copy || copy->runs.size() != db.runs.size()) return 1;
        if (rep == 0) std::printf("copy file: %.1f MB\n", static_cast<double>(fs::file_size(vt::fsPath(*path))) / 1e6);
        fs::remove(vt::fsPath(*path));
    }
    Stats c = stats(copies), r = stats(reads);
    std::printf("copy + read-back (check, write, flush, compare): median %.0f ms, worst %.0f ms (budget 1500 ms)\n",
                c.median, c.worst);
    std::printf("reading a copy for a restore (read + decode): median %.0f ms, worst %.0f ms\n", r.median, r.worst);
    std::error_code ec;
    if (argc <= 1) fs::remove_all(folder, ec);
    return 0;
}
