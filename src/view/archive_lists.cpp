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

namespace {

bool labelPassesText(const std::string* label, std::string_view filter) {
    if (filter == "SERIA") filter = "BASE";
    if (filter != "BASE" && filter != "MOD") return true;
    return label && *label == filter;
}

void buildIndex(const Database& db, RunIndex& ix) {
    ix.rows.clear();
    ix.orders.clear();
    ix.rows.resize(db.runs.size());
    CardIndex cards = cardIndex(db.vehicles);
    for (std::size_t i = 0; i < db.runs.size(); ++i) {
        const Run& r = db.runs[i];
        RunSummary& s = ix.rows[i];
        s.run = &r;
        s.id = recordId(r);
        s.vehicleId = vehicleIdOf(r);
        const Json& c = get(r.fields, "created");
        if (c.is_string()) s.created = &c.get_ref<const std::string&>();
        const Json& l = get(r.fields, "label");
        if (l.is_string()) s.label = &l.get_ref<const std::string&>();
        double hp = num(r.summary(), "peak_hp"), nm = num(r.summary(), "peak_nm");
        s.hp = std::isnan(hp) ? -INFINITY : hp;
        s.nm = std::isnan(nm) ? -INFINITY : nm;
        foldRun(r, cards, s.folded);
        s.line = runLine(r, true);
        s.cells = archiveCells(r);
    }
    ix.perVehicle = vehicleRunIndex(db.runs);
    ix.built = true;
}

// The stable orders of sortedRuns, over the summaries.
const std::vector<std::uint32_t>& indexOrder(const Database& db, RunIndex& ix, std::string_view key) {
    std::string k(key == "Moc" || key == "Moment" || key == "Pojazd" ? key : "Data");
    auto it = ix.orders.find(k);
    if (it != ix.orders.end()) return it->second;
    std::vector<std::uint32_t> order(ix.rows.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    const std::vector<RunSummary>& rows = ix.rows;
    if (k == "Moc") {
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return rows[a].hp > rows[b].hp; });
    } else if (k == "Moment") {
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return rows[a].nm > rows[b].nm; });
    } else if (k == "Pojazd") {
        std::vector<std::string> keys(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) keys[i] = polishSortKey(str(db.runs[i].profile(), "name"));
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    } else {
        static const std::string empty;
        auto created = [&](std::uint32_t i) -> const std::string& { return rows[i].created ? *rows[i].created : empty; };
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return created(a) > created(b); });
    }
    return ix.orders.emplace(std::move(k), std::move(order)).first->second;
}

}  // namespace

RunLists buildLists(const Database& db, const ListFilters& f) {
    RunIndex fresh;
    return buildLists(db, f, fresh, 0);
}

RunLists buildLists(const Database& db, const ListFilters& f, RunIndex& ix, std::uint64_t version) {
    if (!ix.built || ix.version != version || ix.runs != db.runs.data() || ix.runCount != db.runs.size() ||
        ix.vehicles != db.vehicles.data() || ix.vehicleCount != db.vehicles.size()) {
        buildIndex(db, ix);
        ix.version = version;
        ix.runs = db.runs.data();
        ix.runCount = db.runs.size();
        ix.vehicles = db.vehicles.data();
        ix.vehicleCount = db.vehicles.size();
    }
    RunLists out;
    out.vehicleItems.push_back("Nowy / bez przypisania");
    out.vehicleIds.push_back(0);
    for (const Json& card : db.vehicles) {
        bool fav = isTrue(card, "favorite");
        if (f.favouritesOnly && !fav) continue;
        out.vehicleItems.push_back((fav ? "★ " : "") + vehicleSummary(card, ix.perVehicle));
        out.vehicleIds.push_back(recordId(card));
    }

    const std::vector<std::uint32_t>& order = indexOrder(db, ix, f.sortKey);
    out.refItems.reserve(order.size() + 1);
    out.refIds.reserve(order.size() + 1);
    out.refItems.push_back("Brak referencji");
    out.refIds.push_back(0);
    std::string folded = foldedSearch(f.search);
    for (std::uint32_t i : order) {
        const RunSummary& r = ix.rows[i];
        // Both lists say SERIA: "BASE" is how the file stores a stock run,
        // not a word the user reads.
        bool listed = (f.vehicleFilter == 0 || r.vehicleId == f.vehicleFilter) && labelPassesText(r.label, f.labelFilter) &&
                      (folded.empty() || r.folded.find(folded) != std::string::npos);
        if (listed) {
            out.archiveRows.push_back(r.line);
            out.archiveIds.push_back(r.id);
            out.archiveCells.push_back(r.cells);
        }
        out.refItems.push_back(r.line);
        out.refIds.push_back(r.id);
    }
    return out;
}

std::size_t indexOfId(const std::vector<std::int64_t>& ids, std::int64_t id) {
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return i;
    return 0;
}

}  // namespace vt::view
