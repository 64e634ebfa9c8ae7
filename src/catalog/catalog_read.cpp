/*
 * Turns CSV bytes into the list of variants, or fails as a whole. readCatalog picks the separator,
 * maps the header cells through catalogColumn to column positions, then walks the rows and builds
 * each kept variant together with its search text. Make, model, engine and mass columns must
 * exist; the others may be absent and then read as empty or 0. loadCatalog bounds the size of a
 * file and hands its bytes to the same parser.
 */
#include "catalog/catalog_read.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "catalog/catalog_text.h"
#include "catalog/csv_reader.h"
#include "platform/files.h"

namespace vt {

namespace {

// The values index both kNames and the position table in readCatalog, so a new column needs the
// same place in both lists, before kCols.
enum Col { kMake, kModel, kGeneration, kStart, kEnd, kBody, kEngine, kFuel, kTransmission, kDrive, kMass, kHP, kNM, kCols };

constexpr std::array<const char*, kCols> kNames = {"make",        "model",       "generation",   "gen_year_start",
                                                   "gen_year_end", "body_type",  "engine_label", "fuel_type",
                                                   "transmission", "drivetrain", "curb_weight_kg", "power_hp",
                                                   "torque_nm"};

}  // namespace

// " Masa własna [KG] " is trimmed and lowered to "masa własna [kg]", then mapped to
// "curb_weight_kg". A name without an alias comes back trimmed and lowered; if kNames lacks it
// too, the column is ignored.
std::string catalogColumn(std::string_view header) {
    if (header.starts_with("\xEF\xBB\xBF")) header.remove_prefix(3);
    std::string h = lowerText(trimCatalog(header));
    static const std::pair<const char*, const char*> aliases[] = {
        {"marka", "make"},
        {"silnik", "engine_label"},
        {"wersja silnika", "engine_label"},
        {"masa", "curb_weight_kg"},
        {"masa własna [kg]", "curb_weight_kg"},
        {"masa_wlasna_kg", "curb_weight_kg"},
        {"moc [km]", "power_hp"},
        {"moment [nm]", "torque_nm"},
        {"napęd", "drivetrain"},
        {"generacja", "generation"},
        {"rocznik", "gen_year_start"},
        {"paliwo", "fuel_type"},
        {"skrzynia", "transmission"},
    };
    for (const auto& [from, to] : aliases)
        if (h == from) return to;
    return h;
}

Result<Catalog> readCatalog(std::string_view bytes) {
    // The separator is the one the first line uses more: a spreadsheet in a
    // Polish locale writes semicolons.
    std::string_view head = bytes.substr(0, 2048);
    // Without a newline in these 2048 bytes, find returns npos and the whole piece is counted.
    head = head.substr(0, head.find('\n'));
    std::size_t semis = 0, commas = 0;
    for (char c : head) {
        semis += c == ';';
        commas += c == ',';
    }
    // "make;model;engine_label" has two semicolons and no comma, so ';' is taken. A tie falls to
    // the comma.
    char sep = semis > commas ? ';' : ',';
    // A byte order mark in front of a quoted first header would otherwise
    // read as text before the quote and fail the whole file.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);

    CsvReader csv(bytes, sep);
    std::vector<std::string> fields;
    auto first = csv.next(fields);
    if (!first) return std::unexpected(first.error());
    if (!*first) return fail("Pusty katalog");
    std::array<int, kCols> at;
    // -1 marks a column the header does not have.
    at.fill(-1);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string name = catalogColumn(fields[i]);
        for (int c = 0; c < kCols; ++c)
            if (name == kNames[c]) at[c] = static_cast<int>(i);  // a later column of the same name wins
    }
    for (int c : {kMake, kModel, kEngine, kMass})
        if (at[c] < 0) return fail(std::string("Brak kolumny ") + kNames[c]);

    Catalog cars;
    // One allocation for the list instead of moving 150,000 variants around
    // while it grows; a line holds at most one variant.
    std::size_t lines = 0;
    // After a newline at the very end, q equals the end of the text and memchr searches zero
    // bytes, which ends the loop. Newlines inside quoted cells just make the estimate larger.
    for (const char* q = bytes.data(); (q = static_cast<const char*>(std::memchr(q, '\n', bytes.data() + bytes.size() - q)));
         ++q)
        ++lines;
    cars.reserve(std::min(lines + 1, kCatalogMaxRecords));
    for (;;) {
        auto more = csv.next(fields);
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        // A row shorter than the header gives empty cells. The views point into fields, which the
        // next row refills, so the values are copied into car.
        auto cell = [&](int c) {
            return at[c] >= 0 && at[c] < static_cast<int>(fields.size()) ? trimCatalogView(fields[at[c]]) : std::string_view();
        };
        catalogCar car;
        car.Make.assign(cell(kMake));
        car.Model.assign(cell(kModel));
        if (car.Make.empty() || car.Model.empty()) continue;
        // Tested after the skip above, so rows without make or model do not count. Exactly 150000
        // variants pass; one more fails the whole file.
        if (cars.size() == kCatalogMaxRecords) return fail("Katalog przekracza limit rekordów");
        car.Generation.assign(cell(kGeneration));
        car.Start.assign(cell(kStart));
        car.End.assign(cell(kEnd));
        car.Body.assign(cell(kBody));
        car.Engine.assign(cell(kEngine));
        car.Fuel.assign(cell(kFuel));
        car.Transmission.assign(cell(kTransmission));
        car.Drive.assign(cell(kDrive));
        car.Mass = catNumber(cell(kMass), 6000);
        // With the upper bound above, a known mass lies within 300 to 6000 kg, the range
        // totalCatalogMass accepts for a base: 250 and 6500 both become 0.
        if (car.Mass < 300) car.Mass = 0;
        car.HP = catNumber(cell(kHP), 3000);
        car.NM = catNumber(cell(kNM), 5000);
        // Reads the texts, HP and NM of car, so it has to follow their assignment and precede the
        // move.
        car.search = catalogSearchText(car);
        cars.push_back(std::move(car));
    }
    if (cars.empty()) return fail("Pusty katalog");
    return cars;
}

Result<Catalog> loadCatalog(const std::string& path) {
    auto bytes = readFileLimited(path, kCatalogMaxBytes);
    if (!bytes) {
        if (bytes.error().code == kTooLarge) return fail(kCatalogTooLarge);
        return std::unexpected(bytes.error());
    }
    return readCatalog(*bytes);
}

}  // namespace vt
