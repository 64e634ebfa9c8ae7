/*
 * Matches a typed query against the catalog and builds the record and form texts for a chosen
 * variant. A search splits the normalised query into words, and a variant has to satisfy each of
 * them, by its text or, for a year, by its production span. Applying a choice runs its checks
 * first and fills the selection only after they all pass, so a refusal carries an error and no
 * half-made selection. The remaining functions word the page's status, label and attribution
 * lines.
 */
#include "catalog/catalog_search.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "catalog/catalog_job.h"
#include "catalog/catalog_text.h"
#include "model/plural.h"

namespace vt {

namespace {

// strconv.Atoi-like: optional sign and decimal digits only.
std::optional<long long> wholeNumber(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty() || s[0] == '+') return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Text left over after the digits or a value that overflows gives no number: "2004-05" stops
    // at the dash and is refused.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

struct Word {
    std::string text;  // as it must occur
    int year = 0;      // the year it may stand for, or 0
};

std::vector<Word> queryWords(std::string_view query) {
    std::vector<Word> words;
    std::string norm = normalizedCatalog(query);
    std::size_t i = 0;
    while (i < norm.size()) {
        std::size_t j = norm.find(' ', i);
        if (j == std::string::npos) j = norm.size();
        Word w{norm.substr(i, j - i)};
        bool digitsOnly = !w.text.empty();
        for (char c : w.text) digitsOnly = digitsOnly && c >= '0' && c <= '9';
        if (digitsOnly) {
            auto y = wholeNumber(w.text);
            // A number outside 1880 to 2100 is matched as text only: "2015" may stand for a year,
            // "320" may not.
            if (y && *y >= 1880 && *y <= 2100) w.year = static_cast<int>(*y);
        }
        words.push_back(std::move(w));
        i = j + 1;
    }
    return words;
}

// A start that is missing or not a whole number never matches, while an end that is empty, 0 or
// unreadable counts as still in production. With 2004 to 2010, 2007 matches and 2011 does not.
bool builtInYears(const catalogCar& c, int year) {
    auto start = wholeNumber(c.Start);
    if (!start || *start < 1 || *start > year) return false;
    if (c.End.empty()) return true;
    auto end = wholeNumber(c.End);
    return !end || *end == 0 || *end >= year;
}

}  // namespace

Catalog searchCatalog(const Catalog& catalog, std::string_view query, std::size_t max) {
    Catalog found;
    std::vector<Word> words = queryWords(query);
    if (words.empty() || max == 0) return found;
    // Declared outside the loop because text may point into it while the words are compared.
    std::string scratch;
    for (const catalogCar& c : catalog) {
        std::string_view text = c.search;
        if (text.empty()) {
            scratch = catalogSearchText(c);
            text = scratch;
        }
        bool all = true;
        for (const Word& w : words) {
            // A plain substring test, so part of a word is enough to match.
            if (text.find(w.text) != std::string_view::npos) continue;
            // A year inside the span seldom occurs in the text itself, so it gets this second
            // chance.
            if (w.year && builtInYears(c, w.year)) continue;
            all = false;
            break;
        }
        if (!all) continue;
        found.push_back(c);
        if (found.size() >= max) break;
    }
    return found;
}

// The limit holds for the sum as well: 1400 + 75 gives 1475, but 5900 + 200 is refused although
// both parts pass alone.
Result<double> totalCatalogMass(double base, double extra) {
    if (std::isfinite(base) && std::isfinite(extra) && base >= 300 && base <= 6000 && extra >= 0 && base + extra <= 6000)
        return base + extra;
    return fail("Nieprawidłowa masa / dodatki");
}

Result<CatalogApplied> applyCatalog(const CatalogChoice& choice) {
    if (!choice.variant) return fail("Wybierz wariant");
    if (!choice.confirmed) return fail("Potwierdź, co obejmuje masa bazowa. Wpisz 0, jeśli niczego nie dodajesz.");
    auto base = val(choice.baseText);
    if (!base) return std::unexpected(base.error());
    auto extra = val(choice.extraText);
    if (!extra) return std::unexpected(extra.error());
    auto total = totalCatalogMass(*base, *extra);
    if (!total) return std::unexpected(total.error());
    // A weighed mass is already the total, so past this check it equals the base mass.
    if (choice.weighed && *extra != 0) return fail("Dla masy całkowitej z ważenia wpisz dodatkowe kg = 0");

    const catalogCar& v = *choice.variant;
    CatalogApplied out;
    Json& s = out.selection;
    s = Json::object();
    s["name"] = v.Make + " " + v.Model;
    s["engine"] = v.Engine;
    s["catalog_variant"] = v.description();
    s["mass_source"] = choice.weighed ? "Ważona (deklaracja użytkownika)" : "Katalog / masa skorygowana (szac.)";
    // The catalog's own figure, kept beside the base mass the user typed, which may differ.
    s["catalog_mass"] = v.Mass;
    s["base_mass"] = *base;
    s["extra_mass"] = *extra;
    s["catalog_selected_mass"] = *total;
    s["catalog_hp"] = v.HP;
    s["stock_nm"] = v.NM;
    s["catalog_source"] = catalogSourceText();
    if (choice.weighed) {
        s["mass_weighed"] = true;
        s["mass_weighed_value"] = *total;
    }
    out.massField = catFixed(*total, 1);
    std::string drive = catalogDrive(v.Drive);
    // An unrecognised drive text comes back empty and gives -1, leaving no drive selected.
    out.driveItem = drive == "FWD" ? 0 : drive == "RWD" ? 1 : drive == "AWD" ? 2 : -1;
    out.vehicleLabel = choice.weighed ? "Masa ważona" : "Masa katalogowa";
    out.statusLine = "Katalog: " + v.title() + " • skalibruj prędkość przy 3000 RPM i sprawdź napęd.";
    return out;
}

std::string catalogStatusText(std::size_t n) {
    if (n == 0) return "Brak katalogu — pobierz raz lub zaimportuj CSV.";
    return "Katalog offline: " + vt::count(static_cast<std::int64_t>(n), kVariantsNoun) + ". Wyszukaj samochód.";
}

std::string catalogFoundText(std::size_t found, std::size_t n) {
    // The 400 is written into the text, so it has to change together with kCatalogMaxResults.
    return "Znaleziono " + std::to_string(found) + " (maks. 400) / " + vt::count(static_cast<std::int64_t>(n), kVariantsNoun);
}

CatalogSelectText catalogSelectText(const catalogCar& c) {
    std::string hp = c.HP > 0 ? catFixed(c.HP, 0) + " HP" : "—";
    std::string nm = c.NM > 0 ? catFixed(c.NM, 0) + " Nm" : "—";
    return {c.title() + " | katalog: " + hp + " / " + nm + " | " + c.Drive, c.Mass > 0 ? catFixed(c.Mass, 0) : ""};
}

Status catalogImportPathOK(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "my.data/cars" has no extension and is
    // refused, while "cars.CSV" passes.
    std::string ext = dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)
                          ? std::string()
                          : lowerText(path.substr(dot));
    if (ext != ".csv") return fail("Wybierz CSV");
    return {};
}

std::string catalogSourceText() {
    return "vehicle-makes-models / " + catalogSettings().upstreamName + " • ODbL 1.0";
}

std::string catalogAttributionLine() {
    return "Źródło: vehicle-makes-models / " + catalogSettings().upstreamName + " • ODbL 1.0 • masa szacunkowa";
}

}  // namespace vt
