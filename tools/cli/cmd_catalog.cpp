// catalog read CSV and catalog search CSV QUERY [--max N]: the catalog file
// as the program reads it, and the variants a search on the catalog page
// would list, for checking a data set before it is imported.
#include <charconv>

#include "catalog/catalog_read.h"
#include "catalog/catalog_search.h"
#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/registry.h"
#include "model/json_io.h"

namespace {

// If the value cannot be serialised, a fixed error object is printed in its place, so the output
// stays valid JSON.
void printJson(const vt::Json& j) {
    auto text = vt::toJson(j);
    vt::cli::out(text ? *text : std::string("{\"error\":\"\"}"));
}

int catalogRead(const vt::cli::Args& args) {
    if (args.size() != 1) {
        vt::cli::err("użycie: veltrack-cli catalog read PLIK.csv");
        return 2;
    }
    if (auto s = vt::cli::checkInputFile(args[0]); !s) return vt::cli::failJson(s.error().message);
    auto cars = vt::loadCatalog(args[0]);
    if (!cars) return vt::cli::failJson(cars.error().message);
    // The double braces build an object with one key, such as {"variants":120}, not an array.
    printJson({{"variants", static_cast<std::int64_t>(cars->size())}});
    return 0;
}

// Options may stand before, between or after the two plain words, which are collected in order:
// the file, then the query.
int catalogSearch(const vt::cli::Args& args) {
    constexpr const char* usage = "użycie: veltrack-cli catalog search PLIK.csv ZAPYTANIE [--max N]";
    std::vector<std::string> plain;
    std::size_t max = vt::kCatalogMaxResults;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--max") {
            if (i + 1 >= args.size()) {
                vt::cli::err(usage);
                return 2;
            }
            const std::string& n = args[++i];
            // The whole word must be a number: "20x" parses as 20 but stops at the x and is
            // refused. "-5", an empty word and a value too large for size_t fail through ec. "0"
            // is accepted.
            auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), max);
            if (ec != std::errc() || p != n.data() + n.size()) {
                vt::cli::err(usage);
                return 2;
            }
        } else if (args[i].starts_with("--")) {
            vt::cli::err("nieznana opcja: " + args[i]);
            vt::cli::err(usage);
            return 2;
        } else {
            plain.push_back(args[i]);
        }
    }
    // A query of several words must be quoted: Golf 1.9 without quotes makes three plain words
    // with the file and ends in the usage text.
    if (plain.size() != 2) {
        vt::cli::err(usage);
        return 2;
    }
    if (auto s = vt::cli::checkInputFile(plain[0]); !s) return vt::cli::failJson(s.error().message);
    auto cars = vt::loadCatalog(plain[0]);
    if (!cars) return vt::cli::failJson(cars.error().message);
    // Starting from an array makes a search without matches print [] rather than null, still with
    // exit code 0.
    vt::Json list = vt::Json::array();
    for (const auto& c : vt::searchCatalog(*cars, plain[1], max)) list.push_back(c.description());
    printJson(list);
    return 0;
}

// The registered name has two words, while catalogRead expects its arguments without them: args[0]
// is already the file.
vt::cli::Register readReg("catalog read", "PLIK.csv: wczytuje katalog pojazdów i podaje liczbę wariantów", catalogRead);
vt::cli::Register searchReg("catalog search", "PLIK.csv ZAPYTANIE [--max N]: warianty znalezione w katalogu (JSON)",
                            catalogSearch);

}  // namespace
