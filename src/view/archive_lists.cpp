#include "view/archive_lists.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>

#include "catalog/catalog_text.h"
#include "model/utf8.h"
#include "store/archive_copy.h"
#include "view/form_profile.h"

namespace vt::view {

VehicleRunIndex vehicleRunIndex(const std::vector<Run>& runs) {
    VehicleRunIndex index;
    for (const Run& r : runs) {
        std::int64_t v = vehicleIdOf(r);
        // Id 0 means no vehicle, so such runs are counted for no card.
        if (v == 0) continue;
        VehicleRuns& e = index[v];
        ++e.count;
        const Json& created = get(r.fields, "created");
        // Dates are compared as text, which works because they have fixed width. A run without a
        // text date still counts but leaves newest alone.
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
        // Keeps the day only: "2024-03-07 18:05:09" gives "2024-03-07". Without a blank, find
        // returns npos and substr keeps the whole text.
        date = it->second.newest.substr(0, it->second.newest.find(' '));
    }
    return str(card, "name") + " " + str(card, "engine") + " • " + std::to_string(count) + " • " + date;
}

// Scans all runs for a single card; a caller with many cards should build the index once and use
// the other overload.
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

// A filter other than these two, such as "Wszystkie", passes all runs, even those without a label.
// Under "BASE" or "MOD" a run whose label is not text is left out.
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
    // The card's name can differ from the one in the run's own profile, so both are searched, and
    // the plate is read from the card alone.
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

// The cheap label test goes first, and an empty search skips the folding. folded must already come
// from foldedSearch: "Łódź" is found only as "lodz". scratch is passed in so that a loop over runs
// can reuse its buffer.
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

// Hashing, not copying, what a summary is made of: a copy of every run's
// fields would cost what building the summaries costs.
struct Hasher {
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    void mix(std::uint64_t x) {
        h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
    }
    void bytes(std::string_view t) {
        mix(t.size());
        std::size_t i = 0;
        for (; i + 8 <= t.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, t.data() + i, 8);
            mix(w);
        }
        std::uint64_t w = 0;
        std::memcpy(&w, t.data() + i, t.size() - i);
        mix(w);
    }
    // The kind is hashed too: 150 and 150.0 are different values to the
    // texts made of them.
    void json(const Json& v) {
        mix(static_cast<std::uint64_t>(v.type()) + 1);
        switch (v.type()) {
            case Json::value_t::object:
                mix(v.size());
                for (auto it = v.begin(); it != v.end(); ++it) {
                    bytes(it.key());
                    json(it.value());
                }
                break;
            case Json::value_t::array:
                mix(v.size());
                for (const Json& e : v) json(e);
                break;
            case Json::value_t::string: bytes(v.get_ref<const std::string&>()); break;
            case Json::value_t::boolean: mix(v.get<bool>() ? 1 : 2); break;
            case Json::value_t::number_integer: mix(static_cast<std::uint64_t>(v.get<std::int64_t>())); break;
            case Json::value_t::number_unsigned: mix(v.get<std::uint64_t>()); break;
            case Json::value_t::number_float: {
                double d = v.get<double>();
                std::uint64_t b;
                std::memcpy(&b, &d, 8);
                mix(b);
                break;
            }
            default: break;
        }
    }
};

// What a card gives its runs' summaries: the searched name and plate.
std::uint64_t cardPrint(const Json& card) {
    Hasher h;
    h.json(get(card, "name"));
    h.json(get(card, "plate"));
    return h.h;
}

// Every value of a run that buildSummary reads (through runLine, foldRun,
// archiveCells and vehicleIdOf), and only those: hashing the whole record
// costs two thirds of building the summaries again. A value read there and
// not hashed here would leave its summary stale after a revision.
std::uint64_t runPrint(const Run& r) {
    Hasher h;
    for (const char* key : {"id", "vehicle_id", "created", "label", "demo"}) h.json(get(r.fields, key));
    const Json& profile = r.profile();
    for (const char* key : {"name", "engine"}) h.json(get(profile, key));
    const Json& result = r.summary();
    h.mix(result.is_object() ? 1 : 2);
    for (const char* key : {"peak_hp", "peak_nm", "coverage", "coast_coverage", "warnings"}) h.json(get(result, key));
    return h.h;
}

void buildSummary(const Run& r, const CardIndex& cards, RunSummary& s) {
    s.run = &r;
    s.created = nullptr;
    s.label = nullptr;
    const Json& c = get(r.fields, "created");
    if (c.is_string()) s.created = &c.get_ref<const std::string&>();
    const Json& l = get(r.fields, "label");
    if (l.is_string()) s.label = &l.get_ref<const std::string&>();
    s.id = recordId(r);
    s.vehicleId = vehicleIdOf(r);
    double hp = num(r.summary(), "peak_hp"), nm = num(r.summary(), "peak_nm");
    s.hp = std::isnan(hp) ? -INFINITY : hp;
    s.nm = std::isnan(nm) ? -INFINITY : nm;
    foldRun(r, cards, s.folded);
    s.line = runLine(r, true);
    s.cells = archiveCells(r);
    // Warnings still in the file are read by the cells from there, where the
    // fields do not show them: such a summary is always built again.
    s.reusable = std::none_of(r.kept.begin(), r.kept.end(), [](const Run::Kept& k) { return k.key == "warnings"; });
}

// Brings the summaries up to the database: a run whose fields (and card)
// hash as one summarised before takes that summary over, any other is
// summarised. With nothing built yet (or nothing alike) this is the whole
// build; either way the result is the one a fresh build gives.
void updateIndex(const Database& db, RunIndex& ix) {
    ix.orders.clear();
    CardIndex cards = cardIndex(db.vehicles);
    std::unordered_map<std::int64_t, std::uint64_t> cardPrints;
    cardPrints.reserve(cards.size());
    for (const auto& [id, card] : cards) cardPrints.emplace(id, cardPrint(*card));

    std::vector<RunSummary> old = std::move(ix.rows);
    // The old summaries by print, sorted: no node to allocate for each of
    // 20,000 runs, which under Wine costs more than the search.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byPrint;
    if (ix.built) {
        byPrint.reserve(old.size());
        for (std::uint32_t i = 0; i < old.size(); ++i)
            if (old[i].reusable) byPrint.emplace_back(old[i].fingerprint, i);
        std::sort(byPrint.begin(), byPrint.end());
    }
    // The prints first, on a few threads: reading 20,000 runs' records is
    // mostly waiting for memory, and only reads what no one writes while the
    // lists are built (the caller holds the database).
    const std::size_t n = db.runs.size();
    std::vector<std::uint64_t> prints(n);
    std::vector<const std::string*> created(n), label(n);
    auto printRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Run& r = db.runs[i];
            Hasher h;
            h.mix(runPrint(r));
            std::int64_t vid = vehicleIdOf(r);
            if (auto c = cardPrints.find(vid); vid != 0 && c != cardPrints.end()) h.mix(c->second);
            else h.mix(0);
            prints[i] = h.h;
            const Json& c = get(r.fields, "created");
            created[i] = c.is_string() ? &c.get_ref<const std::string&>() : nullptr;
            const Json& l = get(r.fields, "label");
            label[i] = l.is_string() ? &l.get_ref<const std::string&>() : nullptr;
        }
    };
    const std::size_t workers = n < 4096 ? 1 : std::min<std::size_t>(4, std::max(1u, std::thread::hardware_concurrency()));
    if (workers > 1) {
        std::vector<std::thread> threads;
        const std::size_t chunk = (n + workers - 1) / workers;
        for (std::size_t w = 1; w < workers; ++w)
            threads.emplace_back(printRange, std::min(n, w * chunk), std::min(n, (w + 1) * chunk));
        printRange(0, std::min(n, chunk));
        for (std::thread& t : threads) t.join();
    } else {
        printRange(0, n);
    }

    ix.rows.clear();
    ix.rows.resize(n);
    std::vector<std::uint32_t> fresh;  // the rows to summarise
    for (std::size_t i = 0; i < n; ++i) {
        const Run& r = db.runs[i];
        RunSummary& s = ix.rows[i];
        // Two runs alike take a summary each, then are built.
        auto it = std::lower_bound(byPrint.begin(), byPrint.end(), std::pair{prints[i], std::uint32_t{0}});
        while (it != byPrint.end() && it->first == prints[i] && !old[it->second].reusable) ++it;
        if (it != byPrint.end() && it->first == prints[i]) {
            s = std::move(old[it->second]);
            old[it->second].reusable = false;
            // The run may have moved (a run stored before it): its texts
            // are pointed to afresh.
            s.run = &r;
            s.created = created[i];
            s.label = label[i];
        } else {
            fresh.push_back(static_cast<std::uint32_t>(i));
        }
        s.fingerprint = prints[i];
    }
    // The summaries to make, on the same few threads: after a load that is
    // every run, and 20,000 of them one after the other took 165 ms under
    // Wine, most of the first list. Each writes its own row and reads only
    // its run and the cards; a run whose warnings are still in the file
    // reads them from there, and is summarised here, on this thread.
    auto inFile = [&](std::uint32_t i) {
        const Run& r = db.runs[i];
        return std::any_of(r.kept.begin(), r.kept.end(), [](const Run::Kept& k) { return k.key == "warnings"; });
    };
    auto buildRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (!inFile(fresh[k])) buildSummary(db.runs[fresh[k]], cards, ix.rows[fresh[k]]);
    };
    const std::size_t m = fresh.size();
    if (workers > 1 && m >= 4096) {
        std::vector<std::thread> threads;
        const std::size_t chunk = (m + workers - 1) / workers;
        for (std::size_t w = 1; w < workers; ++w)
            threads.emplace_back(buildRange, std::min(m, w * chunk), std::min(m, (w + 1) * chunk));
        buildRange(0, std::min(m, chunk));
        for (std::thread& t : threads) t.join();
    } else {
        buildRange(0, m);
    }
    for (std::uint32_t i : fresh)
        if (inFile(i)) buildSummary(db.runs[i], cards, ix.rows[i]);
    // The counts as vehicleRunIndex makes them, out of the summaries.
    ix.perVehicle.clear();
    for (const RunSummary& s : ix.rows) {
        if (s.vehicleId == 0) continue;
        VehicleRuns& e = ix.perVehicle[s.vehicleId];
        ++e.count;
        if (s.created && *s.created > e.newest) e.newest = *s.created;
    }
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

// The index brought up to db when it was built from other lists or at
// another version.
void refreshIndex(const Database& db, RunIndex& ix, std::uint64_t version) {
    if (ix.built && ix.version == version && ix.runs == db.runs.data() && ix.runCount == db.runs.size() &&
        ix.vehicles == db.vehicles.data() && ix.vehicleCount == db.vehicles.size())
        return;
    updateIndex(db, ix);
    ix.version = version;
    ix.runs = db.runs.data();
    ix.runCount = db.runs.size();
    ix.vehicles = db.vehicles.data();
    ix.vehicleCount = db.vehicles.size();
}

}  // namespace

RunIndex prepareIndex(const Database& db) {
    RunIndex ix;
    refreshIndex(db, ix, 0);
    indexOrder(db, ix, ListFilters{}.sortKey);  // the archive's first order
    return ix;
}

bool adoptIndex(RunIndex&& prepared, const Database& db, std::uint64_t version, RunIndex& into) {
    if (!prepared.built || prepared.runs != db.runs.data() || prepared.runCount != db.runs.size() ||
        prepared.vehicles != db.vehicles.data() || prepared.vehicleCount != db.vehicles.size())
        return false;
    into = std::move(prepared);
    into.version = version;
    return true;
}

RunLists buildLists(const Database& db, const ListFilters& f) {
    RunIndex fresh;
    return buildLists(db, f, fresh, 0);
}

RunLists buildLists(const Database& db, const ListFilters& f, RunIndex& ix, std::uint64_t version) {
    refreshIndex(db, ix, version);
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

// Position 0 is the "none" item in vehicleIds and refIds; archiveIds has no such item, so there 0
// can be a real row.
std::size_t indexOfId(const std::vector<std::int64_t>& ids, std::int64_t id) {
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return i;
    return 0;
}

}  // namespace vt::view
