#include "view/archive_lists.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "catalog/catalog_text.h"
#include "model/utf8.h"
#include "store/archive_copy.h"
#include "view/form_profile.h"

namespace vt::view {

VehicleRunIndex vehicleRunIndex(const std::vector<Run>& runs) {
    VehicleRunIndex index;
    for (const Run& r : runs) {
        std::int64_t v = vehicleIdOf(r);
        if (v == 0) continue;
        VehicleRuns& e = index[v];
        ++e.count;
        const Json& created = get(r.fields, "created");
        if (created.is_string() && created.get_ref<const std::string&>() > e.newest)
            e.newest = created.get<std::string>();
    }
    return index;
}

std::string vehicleSummary(const Json& card, const VehicleRunIndex& index) {
    std::size_t count = 0;
    std::string date;
    std::int64_t id = recordId(card);
    if (auto it = index.find(id); id != 0 && it != index.end()) {
        count = it->second.count;
        date = it->second.newest.substr(0, it->second.newest.find(' '));
    }
    return str(card, "name") + " " + str(card, "engine") + " • " + std::to_string(count) + " • " + date;
}

std::string vehicleSummary(const Json& card, const std::vector<Run>& runs) {
    return vehicleSummary(card, vehicleRunIndex(runs));
}

std::vector<const Run*> sortedRuns(const std::vector<Run>& runs, std::string_view key) {
    std::vector<std::size_t> order(runs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto numbers = [&](const char* field) {
        std::vector<double> v(runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            double x = num(runs[i].summary(), field);
            v[i] = std::isnan(x) ? -INFINITY : x;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return v[a] > v[b]; });
    };
    if (key == "Moc") {
        numbers("peak_hp");
    } else if (key == "Moment") {
        numbers("peak_nm");
    } else if (key == "Pojazd") {
        std::vector<std::string> k(runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) k[i] = polishSortKey(str(runs[i].profile(), "name"));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return k[a] < k[b]; });
    } else {
        // Fixed-width dates sort as text; pointers, not copies, of the texts.
        static const std::string empty;
        std::vector<const std::string*> k(runs.size(), &empty);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Json& c = get(runs[i].fields, "created");
            if (c.is_string()) k[i] = &c.get_ref<const std::string&>();
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return *k[a] > *k[b]; });
    }
    std::vector<const Run*> out;
    out.reserve(runs.size());
    for (std::size_t i : order) out.push_back(&runs[i]);
    return out;
}

CardIndex cardIndex(const std::vector<Json>& vehicles) {
    CardIndex index;
    index.reserve(vehicles.size());
    // The first card of an id is the one `find` returns.
    for (const Json& v : vehicles) index.emplace(recordId(v), &v);
    return index;
}

namespace {

bool labelPasses(const Run& run, std::string_view filter) {
    if (filter == "SERIA") filter = "BASE";
    if (filter != "BASE" && filter != "MOD") return true;
    const Json& l = get(run.fields, "label");
    return l.is_string() && l.get_ref<const std::string&>() == filter;
}

// The searched texts of a run, folded piece by piece into out.
void foldRun(const Run& run, const CardIndex& cards, std::string& out) {
    out.clear();
    CatalogNormalizer n(out);
    auto feed = [&](const Json& rec, const char* key) {
        const Json& v = get(rec, key);
        if (v.is_string()) n.feed(v.get_ref<const std::string&>());
    };
    feed(run.profile(), "name");
    feed(run.profile(), "engine");
    if (std::int64_t vid = vehicleIdOf(run); vid != 0) {
        if (auto it = cards.find(vid); it != cards.end()) {
            feed(*it->second, "name");
            feed(*it->second, "plate");
        }
    }
    feed(run.fields, "created");
    feed(run.fields, "label");
    n.feed(plainText(get(run.fields, "id")));
}

bool visibleFolded(const Run& run, std::string_view folded, std::string_view filter, const CardIndex& cards,
                   std::string& scratch) {
    if (!labelPasses(run, filter)) return false;
    if (folded.empty()) return true;
    foldRun(run, cards, scratch);
    return scratch.find(folded) != std::string::npos;
}

std::string foldedSearch(std::string_view search) { return searchFold(trimCatalogView(search)); }

}  // namespace

bool visibleRun(const Run& run, std::string_view search, std::string_view labelFilter, const CardIndex& cards) {
    std::string scratch;
    return visibleFolded(run, foldedSearch(search), labelFilter, cards, scratch);
}

std::string runLine(const Run& run, bool archive) {
    std::string line = "#" + std::to_string(recordId(run)) + "  " + str(run.fields, "created") + "  " +
                       str(run.profile(), "name") + "  " + str(run.fields, "label") + "  " +
                       catFixed(num(run.summary(), "peak_hp"), 1) + " KM / " + catFixed(num(run.summary(), "peak_nm"), 1) +
                       " Nm";
    if (run.demo()) line += " [historyczne DEMO]";
    if (archive) {
        if (auto at = line.find("  BASE  "); at != std::string::npos) line.replace(at, 8, "  SERIA  ");
    }
    return line;
}

RunLists buildLists(const Database& db, const ListFilters& f) {
    RunLists out;
    VehicleRunIndex index = vehicleRunIndex(db.runs);
    out.vehicleItems.push_back("Nowy / bez przypisania");
    out.vehicleIds.push_back(0);
    for (const Json& card : db.vehicles) {
        bool fav = isTrue(card, "favorite");
        if (f.favouritesOnly && !fav) continue;
        out.vehicleItems.push_back((fav ? "★ " : "") + vehicleSummary(card, index));
        out.vehicleIds.push_back(recordId(card));
    }

    std::vector<const Run*> sorted = sortedRuns(db.runs, f.sortKey);
    out.refItems.reserve(sorted.size() + 1);
    out.refIds.reserve(sorted.size() + 1);
    out.refItems.push_back("Brak referencji");
    out.refIds.push_back(0);
    CardIndex cards = cardIndex(db.vehicles);
    std::string folded = foldedSearch(f.search);
    std::string scratch;
    for (const Run* r : sorted) {
        // Both lists say SERIA: "BASE" is how the file stores a stock run,
        // not a word the user reads.
        std::string line = runLine(*r, true);
        std::int64_t id = recordId(*r);
        bool listed = (f.vehicleFilter == 0 || vehicleIdOf(*r) == f.vehicleFilter) &&
                      visibleFolded(*r, folded, f.labelFilter, cards, scratch);
        if (listed) {
            out.archiveRows.push_back(line);
            out.archiveIds.push_back(id);
            out.archiveCells.push_back(view::archiveCells(*r));
        }
        out.refItems.push_back(std::move(line));
        out.refIds.push_back(id);
    }
    return out;
}

std::size_t indexOfId(const std::vector<std::int64_t>& ids, std::int64_t id) {
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return i;
    return 0;
}

}  // namespace vt::view
