#include "reports/csv_export.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "model/json_io.h"
#include "platform/files.h"
#include "rava/standard_air.h"
#include "reports/layout_sources.h"

namespace vt {

static std::string shortestNumber(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
    char buf[64];
    // The scientific form tells the decimal exponent of the shortest
    // round-trip digits; the choice of form is made on that exponent, so
    // 123456 stays plain and 1234567 becomes 1.234567e+06.
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    auto e = sci.find('e');
    int exp = std::atoi(sci.c_str() + e + 1);
    if (exp < -4 || exp >= 6) return sci;
    r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string csvValue(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "";
        case Json::value_t::boolean: return v.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return shortestNumber(num(v));
        case Json::value_t::string: return v.get<std::string>();
        default: {
            auto j = toJson(v);
            return j ? *j : std::string();
        }
    }
}

// Unicode White_Space at the start of a field: a spreadsheet would trim it,
// so such a field is quoted to survive the round trip.
static bool startsWithSpace(std::string_view s) {
    if (s.empty()) return false;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
    if (c < 0x80) return false;
    char32_t cp = 0;
    if ((c >> 5) == 6 && s.size() >= 2)
        cp = ((c & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    else if ((c >> 4) == 14 && s.size() >= 3)
        cp = ((c & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    else
        return false;
    return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
           cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

void appendCsvField(std::string& out, std::string_view field, const csvStyle& style) {
    const char specials[] = {style.separator, '"', '\r', '\n', '\0'};
    bool quote = field.find_first_of(specials) != std::string_view::npos || startsWithSpace(field);
    if (!quote) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

namespace {

// Decimal places of the quantities a run's rows carry, as far as they are
// known: what the receiver resolves (1 ms, 1 mm/s, 1e-7 degrees, 1 mm) and
// what the computation can claim (0.01 KM, 0.1 Nm, whole RPM). Keys not
// listed are written as they are stored.
struct Precision {
    std::string_view key;
    int places;
};
constexpr Precision kPrecision[] = {
    {"a", 4},           {"alt", 3},       {"cf_din70020", 4}, {"cf_sae_j1349", 4}, {"hacc", 3},
    {"headacc", 3},     {"heading", 5},   {"hp", 2},          {"hp_din70020", 2},  {"hp_sae_j1349", 2},
    {"kmh", 2},         {"lat", 7},       {"lon", 7},         {"nm", 1},           {"nm_din70020", 1},
    {"nm_sae_j1349", 1}, {"rpm", 0},      {"sacc", 3},        {"t", 3},            {"v", 3},
    {"vacc", 3},        {"vd", 3},        {"wheel_hp", 2},
};

std::string fieldText(std::string_view key, const Json& v, const csvStyle& style) {
    if (!v.is_number()) return csvValue(v);
    double x = num(v);
    // Beyond 1e15 a double holds no decimals anyway, and scaling it up
    // could overflow.
    if (std::isfinite(x) && std::fabs(x) < 1e15) {
        for (const Precision& p : kPrecision)
            if (p.key == key) {
                x = round(p.places, x);
                if (x == 0) x = 0;  // no "-0" for a value that rounds away
                break;
            }
    }
    std::string s = shortestNumber(x);
    if (style.decimal != '.')
        for (char& c : s)
            if (c == '.') c = style.decimal;
    return s;
}

}  // namespace

std::string csvTable(const std::vector<const Json*>& rows, const csvStyle& style) {
    std::set<std::string> keys;
    for (const Json* r : rows)
        if (r->is_object())
            for (auto it = r->begin(); it != r->end(); ++it) keys.insert(it.key());
    std::string out;
    bool first = true;
    for (const auto& k : keys) {
        if (!first) out += style.separator;
        first = false;
        appendCsvField(out, k, style);
    }
    out += '\n';
    for (const Json* r : rows) {
        first = true;
        for (const auto& k : keys) {
            if (!first) out += style.separator;
            first = false;
            if (!r->is_object()) continue;
            auto it = r->find(k);
            if (it != r->end()) appendCsvField(out, fieldText(k, *it, style), style);
        }
        out += '\n';
    }
    return out;
}

Result<std::vector<std::string>> writeRunCSV(const Run& run, const std::string& folder, const csvStyle& style) {
    std::string base = utf8(fsPath(folder) / fsPath(reportStem(run.fields)));
    std::vector<std::string> written;

    std::vector<const Json*> curveRows;
    const Json& curve = get(run.result(), "curve");
    // The figures in standard air go beside the measured ones, each column
    // naming its standard (hp_din70020, cf_sae_j1349, ...), only for a run
    // whose temperature and pressure are known; they are made here and
    // never stored.
    std::vector<Json> corrected;
    auto din = airCorrection(AirStandard::Din70020, run.profile(), run.result());
    auto sae = airCorrection(AirStandard::SaeJ1349, run.profile(), run.result());
    // A run computed with the model's weather says so on every row, and has
    // no standard-air columns (there is no weather to correct with).
    const bool defaultWeather = isDefaultWeather(run.profile());
    if (curve.is_array() && ((din && sae) || defaultWeather)) {
        corrected.reserve(curve.size());
        for (const Json& p : curve) {
            Json row = p;
            if (row.is_object() && defaultWeather) row["weather"] = kDefaultWeatherLabel;
            if (row.is_object() && din && sae) {
                for (const auto& [suffix, cf] : {std::pair{"din70020", din->factor}, std::pair{"sae_j1349", sae->factor}}) {
                    row[std::string("cf_") + suffix] = round(4, cf);
                    for (const char* k : {"hp", "nm"})
                        if (const Json& v = get(p, k); v.is_number())
                            row[std::string(k) + "_" + suffix] = round(2, cf * num(v));
                }
            }
            corrected.push_back(std::move(row));
        }
        for (const Json& p : corrected) curveRows.push_back(&p);
    } else if (curve.is_array()) {
        for (const Json& p : curve) curveRows.push_back(&p);
    }

    // Typed samples go back to their record form so unknown keys kept aside
    // become columns like any other; an untyped "raw" stays as stored.
    std::vector<Json> typed;
    std::vector<const Json*> rawRows;
    if (run.rawTyped) {
        typed.reserve(run.raw.size());
        for (const Sample& s : run.raw) typed.push_back(sampleToJson(s));
        for (const Json& j : typed) rawRows.push_back(&j);
    } else if (const Json& raw = get(run.fields, "raw"); raw.is_array()) {
        for (const Json& j : raw) rawRows.push_back(&j);
    }

    const std::pair<const char*, const std::vector<const Json*>*> sets[] = {{"curve", &curveRows},
                                                                             {"raw", &rawRows}};
    for (const auto& [name, rows] : sets) {
        std::string path = base + "_" + name + ".csv";
        // Through a temporary name: a disk that fills up half way keeps the
        // previous export instead of leaving a cut-off file behind.
        if (auto s = writeFileAtomic(path, csvTable(*rows, style)); !s) return std::unexpected(s.error());
        written.push_back(path);
    }
    return written;
}

Status exportCSV(const Run* run, const ExportContext& ctx) {
    if (!run) return fail("Wybierz pomiar");
    auto folder = ensureReports(ctx);
    if (!folder) return std::unexpected(folder.error());
    if (auto w = writeRunCSV(*run, *folder, ctx.csvPolishExcel ? kCsvPolishExcel : kCsvPlain); !w)
        return std::unexpected(w.error());
    afterExport(*folder, "Zapisano CSV", ctx);
    return {};
}

}  // namespace vt
