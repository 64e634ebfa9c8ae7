#pragma once
// The three lists built from the database: the vehicle selector and the
// reference selector of the measurement page, and the archive list. Their
// lines, filters and sort orders, computed without a window.
//
// Lists point into the database (const Run*, const Json*): they only read,
// and the runs are far too big to copy on every keystroke of a search. The
// pointers stay valid while the global lock is held and the lists are not
// changed.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/json.h"
#include "model/run.h"
#include "view/list_columns.h"
#include "view/record_text.h"

namespace vt::view {


// How many runs each card has and the date of its newest run.
struct VehicleRuns {
    std::size_t count = 0;
    std::string newest;  // greatest "created" text
};
using VehicleRunIndex = std::unordered_map<std::int64_t, VehicleRuns>;
VehicleRunIndex vehicleRunIndex(const std::vector<Run>& runs);

// "%s %s • %d • %s": name, engine, number of runs, date of the newest run.
std::string vehicleSummary(const Json& card, const VehicleRunIndex& index);
std::string vehicleSummary(const Json& card, const std::vector<Run>& runs);

// The runs in display order; stable, so equal keys keep database order
// (newest first). Keys "Moc", "Moment", "Pojazd"; anything else is "Data".
std::vector<const Run*> sortedRuns(const std::vector<Run>& runs, std::string_view key);

// Cards by id, for the searches that read a run's card.
using CardIndex = std::unordered_map<std::int64_t, const Json*>;
CardIndex cardIndex(const std::vector<Json>& vehicles);

// Label filter "Wszystkie", "SERIA" (stored "BASE") or "MOD"; the search over
// the run's vehicle name and engine, its card's name and plate, the date,
// the label and the id.
bool visibleRun(const Run& run, std::string_view search, std::string_view labelFilter, const CardIndex& cards);

// "#12  2024-03-07 18:05:09  Golf  BASE  150.3 KM / 320.1 Nm"; in the
// archive list and the reference selector the stock label reads "SERIA".
std::string runLine(const Run& run, bool archive);


struct ListFilters {
    std::string search;                    // archive search field
    std::string labelFilter = "Wszystkie";  // archive label filter
    std::string sortKey = "Data";          // archive sort selector
    std::int64_t vehicleFilter = 0;        // archive shows one card's runs
    bool favouritesOnly = false;           // vehicle selector
};

struct RunLists {
    std::vector<std::string> vehicleItems;  // item 0 "Nowy / bez przypisania"
    std::vector<std::int64_t> vehicleIds;
    std::vector<std::string> refItems;      // item 0 "Brak referencji"
    std::vector<std::int64_t> refIds;
    std::vector<std::string> archiveRows;
    std::vector<std::int64_t> archiveIds;
    std::vector<ArchiveCells> archiveCells;  // the columns of each archive row
};
RunLists buildLists(const Database& db, const ListFilters& f);

// What the lists read of each run, read out of its records once: a search
// keystroke or another sort order over 20,000 runs then only filters and
// orders these, where looking the same keys up in every run's records again
// took longer than the keystroke's budget.
struct RunSummary {
    const Run* run = nullptr;
    // A hash of everything the rest is made of (the values of the run they
    // are read from, its card's searched texts): equal on a later build,
    // the summary is kept.
    std::uint64_t fingerprint = 0;
    bool reusable = false;  // false: built again whatever its fingerprint
    std::int64_t id = 0, vehicleId = 0;
    const std::string* created = nullptr;  // null when it is no text
    const std::string* label = nullptr;    // null when it is no text
    double hp = 0, nm = 0;                 // for sorting: NaN read as -inf
    std::string folded;                    // the searched texts, folded
    std::string line;                      // runLine(run, true)
    ArchiveCells cells;
};
struct RunIndex {
    // What it was built from: the change counter the caller keeps (the
    // database's, raised by every store and load) and where the lists were.
    std::uint64_t version = 0;
    const Run* runs = nullptr;
    std::size_t runCount = 0;
    const Json* vehicles = nullptr;
    std::size_t vehicleCount = 0;
    bool built = false;
    std::vector<RunSummary> rows;  // database order
    VehicleRunIndex perVehicle;
    // The sorted orders asked for so far, by sort key ("Data", "Pojazd",
    // "Moc", "Moment").
    std::unordered_map<std::string, std::vector<std::uint32_t>> orders;
};
// The lists through index, which is brought up to date only when the
// database changed: version differs from the one it was built at, or the
// lists moved. Then only the summaries of runs whose fingerprint is new are
// built again (a stored, revised or restored run, the runs of a changed
// card); the rest are kept, and the orders and per-vehicle counts are made
// again from the summaries.
RunLists buildLists(const Database& db, const ListFilters& f, RunIndex& index, std::uint64_t version);

// A database loaded on a thread of its own is summarised there, before the
// window takes it over: prepareIndex reads every run once, and adoptIndex
// gives what it made to the window's index when the lists it was made from
// are the ones now held (moved, not copied or changed), under the window's
// change counter. The first lists after such a load then read no run again.
RunIndex prepareIndex(const Database& db);
bool adoptIndex(RunIndex&& prepared, const Database& db, std::uint64_t version, RunIndex& into);

// Position of id in ids, or 0 (the "none" item) when it is not listed.
std::size_t indexOfId(const std::vector<std::int64_t>& ids, std::int64_t id);

}  // namespace vt::view
