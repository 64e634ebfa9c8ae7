#pragma once
// "Eksport CSV + surowy GPS": one archived run as two CSV files, the computed
// curve and the raw GNSS samples. Columns follow the data: every key that
// occurs in any row is a column, sorted by byte value.
#include <string>
#include <string_view>
#include <vector>

#include "model/json.h"
#include "model/run.h"
#include "reports/export_folder.h"

namespace vt {

// The text of one value in a CSV field: numbers in the shortest form that
// reads back to the same double (exponent form below 1e-4 and from 1e6 on),
// true/false, strings unchanged, nested lists and records as compact JSON,
// null as an empty field.
std::string csvValue(const Json& v);

// The field separator and the decimal mark. Spreadsheets set to Polish read
// a comma as the decimal mark, so they open a comma-separated file as one
// column; ";" with decimal commas is what they open in columns.
struct csvStyle {
    char separator = ',';
    char decimal = '.';
};
inline constexpr csvStyle kCsvPlain{};
inline constexpr csvStyle kCsvPolishExcel{';', ','};

// RFC 4180 quoting of one field (the separator being the style's).
void appendCsvField(std::string& out, std::string_view field, const csvStyle& style = kCsvPlain);
// The whole file for a list of rows (non-record rows are empty rows). The
// numbers of the known quantities (time, speed, position, heights and
// accuracies, power, torque, RPM) are first rounded to the precision they
// have, so no computed value carries floating-point noise into the file.
std::string csvTable(const std::vector<const Json*>& rows, const csvStyle& style = kCsvPlain);

// Writes "<stem>_curve.csv" then "<stem>_raw.csv" into folder and returns
// their paths. A failure in the raw file keeps the finished curve file.
Result<std::vector<std::string>> writeRunCSV(const Run& run, const std::string& folder,
                                             const csvStyle& style = kCsvPlain);

// The archive action: reports folder, both files (for Polish spreadsheets
// when the context asks for it), then the after-export step.
Status exportCSV(const Run* run, const ExportContext& ctx);

}  // namespace vt
