#pragma once
// The report-style lists of the window: their columns, the cells of a row,
// sorting by a column (a click on its header; a second click reverses), and
// the column widths for a list of a given width. Plain values, so the
// window only hands them to the list view.
#include <cstdint>
#include <string>
#include <vector>

#include "model/run.h"

namespace vt::view {

// "1 uwaga", "2 uwagi", "5 uwag", "22 uwagi": the Polish plural forms.
std::string polishCount(std::int64_t n, const char* one, const char* few, const char* many);

struct Column {
    const char* title;
    int minWidth;   // 96-DPI units
    int weight;     // share of the width left over
    bool numeric;   // right-aligned
};

// --- catalog -----------------------------------------------------------------

// Make, model (with its generation and years), engine (with gearbox and
// drive), power, mass: the variants of one search side by side.
const std::vector<Column>& catalogColumns();

}  // namespace vt::view

namespace vt {
struct catalogCar;
}

namespace vt::view {

std::vector<std::string> catalogCells(const catalogCar& c);

// The catalog's result rows by a header: make, model and engine in Polish
// order, power and mass by value, weakest and lightest first. A variant
// without the figure (0) stays below every known one in both directions:
// "—" is no figure, not the smallest one.
enum class CatalogColumn { make, model, engine, power, mass };
inline constexpr int kCatalogColumns = 5;
std::vector<std::size_t> catalogSortOrder(const std::vector<catalogCar>& rows, CatalogColumn c, bool reversed);

// --- archive -----------------------------------------------------------------

enum class ArchiveColumn { number, date, vehicle, kind, power, torque, quality };
inline constexpr int kArchiveColumns = 7;
const std::vector<Column>& archiveColumns();

// One run as the archive shows it, with the keys its columns sort by.
struct ArchiveCells {
    std::string text[kArchiveColumns];
    std::int64_t id = 0;
    std::string created, vehicleKey;
    double hp = 0, nm = 0, coverage = 0;
};
ArchiveCells archiveCells(const Run& run);

// The run's quality as the list shows it: RPM range and coast-down cover,
// with the number of the calculation's warnings.
std::string qualityCell(const Json& result);

// A stable permutation of the rows: by the column, ascending, or reversed.
// Texts sort as a Polish reader expects; numbers by value; dates newest
// first when not reversed, as the archive's own order is.
std::vector<std::size_t> sortOrder(const std::vector<ArchiveCells>& rows, ArchiveColumn c, bool reversed);

// The header state after a click on column c: the same column again
// reverses, another one sorts by it in its first direction.
struct HeaderSort {
    int column = -1;  // none: the sort selector's order
    bool reversed = false;
};
HeaderSort clickHeader(HeaderSort s, int column);

// --- vehicle cards -------------------------------------------------------------

// Vehicle (name and engine), plate, number of runs, the newest run's date.
enum class CarColumn { name, plate, runs, newest };
inline constexpr int kCarColumns = 4;
const std::vector<Column>& carColumns();

struct CarCells {
    std::string text[kCarColumns];
    std::int64_t id = 0;
    std::int64_t runs = 0;
    std::string nameKey, plateKey, newest;
};
// Texts A to Z, runs most first, dates newest first; a second click reverses.
std::vector<std::size_t> carSortOrder(const std::vector<CarCells>& rows, CarColumn c, bool reversed);

// A permutation applied to a list kept beside the rows.
template <class T>
std::vector<T> inOrder(std::vector<T>&& v, const std::vector<std::size_t>& order) {
    std::vector<T> out;
    out.reserve(order.size());
    for (std::size_t i : order) out.push_back(std::move(v[i]));
    return out;
}

// Widths of the columns for a list `width` units wide (a scroll bar's
// room kept free): the minimum of each, then the rest by weight. When the
// list is narrower than the minimums, every column shrinks alike.
std::vector<int> columnWidths(const std::vector<Column>& cols, int width);

}  // namespace vt::view
