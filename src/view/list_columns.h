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

// Widths of the columns for a list `width` units wide (a scroll bar's
// room kept free): the minimum of each, then the rest by weight. When the
// list is narrower than the minimums, every column shrinks alike.
std::vector<int> columnWidths(const std::vector<Column>& cols, int width);

}  // namespace vt::view
