/*
 * Turns catalog cars and archived runs into text cells, and orders and sizes the columns of the
 * lists that show them. The sort functions leave the rows alone and return row indices, which
 * inOrder can apply to any list kept beside them. archiveCells prepares most of the keys that
 * sortOrder compares, while the catalog's keys are made during its sort. Column tables, cells and
 * column enums share one order, so a change to one must be made in all.
 */
#include "view/list_columns.h"

#include <numeric>

#include "catalog/catalog_car.h"
#include "store/kinds.h"
#include "view/record_text.h"
#include "view/text_format.h"

namespace vt::view {

// The last digit decides, except for 12 to 14: 22 takes few, 112 takes many since 112 % 100 is 12,
// and 0 and 21 take many. A negative number is judged by its magnitude but printed with its sign.
std::string polishCount(std::int64_t n, const char* one, const char* few, const char* many) {
    std::int64_t a = n < 0 ? -n : n;
    const char* word = many;
    if (a == 1)
        word = one;
    else if (a % 10 >= 2 && a % 10 <= 4 && (a % 100 < 12 || a % 100 > 14))
        word = few;
    return std::to_string(n) + " " + word;
}

// Built on the first call and kept, so the reference stays valid. Columns of weight 0 stay at
// their minimum in a wider list.
const std::vector<Column>& catalogColumns() {
    static const std::vector<Column> c{
        {"Marka", 110, 1, false}, {"Model", 200, 4, false}, {"Silnik", 200, 4, false},
        {"Moc", 76, 0, true},     {"Masa", 84, 0, true},
    };
    return c;
}

std::vector<std::string> catalogCells(const catalogCar& c) {
    // Skips empty parts, so no separator is doubled or left at an end: "A", "" and "2012–2020"
    // give "A 2012–2020".
    auto join = [](std::initializer_list<const std::string*> parts, const char* sep) {
        std::string out;
        for (const std::string* p : parts) {
            if (p->empty()) continue;
            if (!out.empty()) out += sep;
            out += *p;
        }
        return out;
    };
    // With one year missing the dash stays, as in "2012–"; with both missing the text is empty and
    // join drops it.
    std::string years = c.Start.empty() && c.End.empty() ? "" : c.Start + "–" + c.End;
    // A figure of 0 or less is shown as unknown, the same test by which catalogSortOrder puts it
    // last.
    return {c.Make,
            join({&c.Model, &c.Generation, &years}, " "),
            join({&c.Engine, &c.Transmission, &c.Drive}, " • "),
            c.HP > 0 ? format("%.0f KM", c.HP) : "—",
            c.Mass > 0 ? format("%.0f kg", c.Mass) : "brak masy"};
}

namespace {

// A stable order by a three-way comparison in the column's first direction.
template <class Row, class Cmp>
std::vector<std::size_t> stableOrder(const std::vector<Row>& rows, bool reversed, Cmp cmp) {
    // Only indices are sorted. Reversing flips the comparison instead of the finished order, so
    // equal rows keep their given order in both directions.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        int r = cmp(rows[x], rows[y]);
        return reversed ? r > 0 : r < 0;
    });
    return order;
}

// Needs only operator<. Strings compare by their bytes, so Polish text must come as a sort key.
template <class T>
int three(const T& x, const T& y) {
    return x < y ? -1 : y < x ? 1 : 0;
}

}  // namespace

// Does not use stableOrder, because unknown figures must stay last whatever the direction.
std::vector<std::size_t> catalogSortOrder(const std::vector<catalogCar>& rows, CatalogColumn c, bool reversed) {
    // The keys once per row, not once per comparison: a search gives up to
    // 400 variants.
    struct Keyed {
        std::string text;
        double value = 0;
    };
    std::vector<Keyed> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const catalogCar& car = rows[i];
        switch (c) {
            case CatalogColumn::make: keys[i].text = polishSortKey(car.Make); break;
            case CatalogColumn::model:
            // Sorts by the text as shown, with generation and years or gearbox and drive included;
            // 1 and 2 are positions in catalogCells' result.
            case CatalogColumn::engine: keys[i].text = polishSortKey(catalogCells(car)[c == CatalogColumn::model ? 1 : 2]); break;
            case CatalogColumn::power: keys[i].value = car.HP; break;
            case CatalogColumn::mass: keys[i].value = car.Mass; break;
        }
    }
    bool numeric = c == CatalogColumn::power || c == CatalogColumn::mass;
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const Keyed &a = keys[x], &b = keys[y];
        if (numeric) {
            bool ka = a.value > 0, kb = b.value > 0;
            // The figures 0, 150, 90 give 90, 150, 0, and reversed 150, 90, 0.
            if (ka != kb) return ka;  // the unknown figure last, either way
            int r = three(a.value, b.value);
            return reversed ? r > 0 : r < 0;
        }
        int r = three(a.text, b.text);
        return reversed ? r > 0 : r < 0;
    });
    return order;
}

const std::vector<Column>& carColumns() {
    static const std::vector<Column> c{
        {"Pojazd", 220, 5, false},
        {"Rejestracja", 130, 2, false},
        {"Pomiary", 90, 0, true},
        {"Ostatni pomiar", 130, 1, false},
    };
    return c;
}

// Swapped arguments make a column's first direction descending. The newest date is compared as
// text, so its format must sort in date order.
std::vector<std::size_t> carSortOrder(const std::vector<CarCells>& rows, CarColumn c, bool reversed) {
    return stableOrder(rows, reversed, [c](const CarCells& a, const CarCells& b) {
        switch (c) {
            case CarColumn::name: return three(a.nameKey, b.nameKey);
            case CarColumn::plate: return three(a.plateKey, b.plateKey);
            case CarColumn::runs: return three(b.runs, a.runs);        // most measured first
            case CarColumn::newest: return three(b.newest, a.newest);  // newest first
        }
        return 0;
    });
}

const std::vector<Column>& archiveColumns() {
    static const std::vector<Column> c{
        {"Nr", 46, 0, true},   {"Data", 132, 1, false},       {"Pojazd", 150, 6, false}, {"Rodzaj", 80, 0, false},
        // "zakres 96% • wybieg 26% • 6 uwag" whole at the smallest window.
        {"Moc", 82, 1, true}, {"Moment", 88, 1, true}, {"Jakość", 250, 3, false},
    };
    return c;
}

// The percentages are printed as stored, without scaling. Only warnings that are strings count,
// and with none the last part is left out.
std::string qualityCell(const Json& result) {
    std::string out = "zakres " + format("%.0f%%", num(result, "coverage")) + " • wybieg " +
                      format("%.0f%%", num(result, "coast_coverage"));
    const Json& w = get(result, "warnings");
    std::int64_t n = 0;
    if (w.is_array())
        for (const Json& x : w) n += x.is_string() ? 1 : 0;
    if (n > 0) out += " • " + polishCount(n, "uwaga", "uwagi", "uwag");
    return out;
}

ArchiveCells archiveCells(const Run& run) {
    ArchiveCells c;
    // A missing or non-positive id becomes 0 and shows as "#0".
    c.id = num(run.fields, "id") > 0 ? static_cast<std::int64_t>(num(run.fields, "id")) : 0;
    c.created = plainText(get(run.fields, "created"));
    std::string vehicle = plainText(get(run.profile(), "name"));
    if (run.demo()) vehicle += " [historyczne DEMO]";
    std::string label = plainText(get(run.fields, "label"));
    // The result without its long lists: reading them would build every
    // listed run's curve from the file, for good. Only the warnings are
    // needed of them, read aside in the rare run whose warnings fill a list
    // long enough to stay in the file.
    const Json* res = &run.summary();
    // Declared outside the loop because res may point to it until the end of the function.
    Json withWarnings;
    for (const Run::Kept& k : run.kept)
        if (k.key == "warnings" && res->is_object()) {
            // Works on a copy, so the run's own summary is not changed. If the read fails, the
            // failure is noted and the row is still built.
            withWarnings = *res;
            auto w = k.span.src->value(k.span.off, k.span.len);
            if (w) withWarnings["warnings"] = std::move(*w);
            else noteLazyReadFailure(w.error());
            res = &withWarnings;
        }
    const Json& result = *res;
    // The full values are kept for sorting: 99.96 and 100.04 both show as 100.0 but still sort
    // apart.
    c.hp = num(result, "peak_hp");
    c.nm = num(result, "peak_nm");
    c.coverage = num(result, "coverage");
    // Must come before vehicle is moved into its cell below.
    c.vehicleKey = polishSortKey(vehicle);
    c.text[0] = "#" + std::to_string(c.id);
    c.text[1] = c.created;
    c.text[2] = std::move(vehicle);
    c.text[3] = label == "BASE" ? "SERIA" : label;
    c.text[4] = format("%.1f KM", c.hp);
    c.text[5] = format("%.1f Nm", c.nm);
    c.text[6] = qualityCell(result);
    return c;
}

// Returns row indices; ties keep their given order in both directions.
std::vector<std::size_t> sortOrder(const std::vector<ArchiveCells>& rows, ArchiveColumn c, bool reversed) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // -1, 0, 1 in the column's first direction.
    auto cmp = [&](const ArchiveCells& a, const ArchiveCells& b) -> int {
        auto three = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
        switch (c) {
            case ArchiveColumn::number: return three(b.id, a.id);  // newest first
            case ArchiveColumn::date: return three(b.created, a.created);
            case ArchiveColumn::vehicle: return three(a.vehicleKey, b.vehicleKey);
            // Sorts by the shown word, so BASE runs sort as SERIA.
            case ArchiveColumn::kind: return three(polishSortKey(a.text[3]), polishSortKey(b.text[3]));
            case ArchiveColumn::power: return three(b.hp, a.hp);  // strongest first
            case ArchiveColumn::torque: return three(b.nm, a.nm);
            case ArchiveColumn::quality: return three(b.coverage, a.coverage);
        }
        return 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        int r = cmp(rows[x], rows[y]);
        return reversed ? r > 0 : r < 0;
    });
    return order;
}

// From no column, clicking column 4 gives {4, false}, a second click {4, true}, a third {4, false}
// again.
HeaderSort clickHeader(HeaderSort s, int column) {
    if (s.column == column) return {column, !s.reversed};
    return {column, false};
}

// Example with carColumns at 700: the minimums take 570, the other 130 are shared by weights 5, 2,
// 0, 1 as 81, 32, 0, 16, and the 1 left over goes to the first column: 302, 162, 90, 146.
std::vector<int> columnWidths(const std::vector<Column>& cols, int width) {
    std::vector<int> out;
    int minSum = 0, weights = 0;
    for (const Column& c : cols) {
        minSum += c.minWidth;
        weights += c.weight;
    }
    // Still one width per column, and an empty list never reaches the search for the widest column
    // below.
    if (width <= 0 || cols.empty()) return std::vector<int>(cols.size(), 0);
    // Rounds down, so the sum may fall slightly short of width. minSum is above 0 here, as width
    // is.
    if (width < minSum) {
        for (const Column& c : cols) out.push_back(c.minWidth * width / minSum);
        return out;
    }
    int rest = width - minSum, given = 0;
    for (const Column& c : cols) {
        int extra = weights > 0 ? rest * c.weight / weights : 0;
        given += extra;
        out.push_back(c.minWidth + extra);
    }
    // What integer division left over goes to the widest-growing column.
    auto widest = std::max_element(cols.begin(), cols.end(), [](const Column& a, const Column& b) { return a.weight < b.weight; });
    // Among equal weights the first column gets the remainder. If all weights are 0, nothing grows
    // and the spare width stays unused.
    if (weights > 0) out[static_cast<std::size_t>(widest - cols.begin())] += rest - given;
    return out;
}

}  // namespace vt::view
