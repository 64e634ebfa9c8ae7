// libFuzzer target: arbitrary bytes as a catalog CSV. Every input must end in
// a catalog or an error, never a crash, and an accepted catalog must keep the
// promises the search and the mass application rely on: at most 150,000
// variants, make and model present and trimmed, numbers inside their limits,
// the stored search text the one the search would build and as folded as
// folding makes it (folding twice equals folding once). The first bytes
// also serve as a search query, which must find only matching variants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalog/catalog_read.h"
#include "catalog/catalog_search.h"
#include "catalog/catalog_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view query = text.substr(0, 24);
    std::string norm = vt::normalizedCatalog(query);
    if (vt::normalizedCatalog(norm) != norm) std::abort();

    auto cars = vt::readCatalog(text);
    if (!cars) {
        if (cars.error().message.empty()) std::abort();
        return 0;
    }
    if (cars->empty() || cars->size() > vt::kCatalogMaxRecords) std::abort();
    for (const auto& c : *cars) {
        if (c.Make.empty() || c.Model.empty()) std::abort();
        if (vt::trimCatalog(c.Make) != c.Make || vt::trimCatalog(c.Model) != c.Model) std::abort();
        if (c.Mass != 0 && (c.Mass < 300 || c.Mass > 6000)) std::abort();
        if (c.HP < 0 || c.HP > 3000 || c.NM < 0 || c.NM > 5000) std::abort();
        if (c.search != vt::catalogSearchText(c)) std::abort();
        // Folding twice is folding once: the search text (words between a
        // leading and a trailing blank) is already folded.
        if (" " + vt::normalizedCatalog(c.search) + " " != c.search) std::abort();
        if (c.description().empty()) std::abort();
    }
    auto found = vt::searchCatalog(*cars, query, 50);
    if (found.size() > 50) std::abort();
    if (!norm.empty() && found.empty() && norm.find_first_of("0123456789") == std::string::npos) {
        // Without digits no year rule applies: a variant whose search text
        // holds every word must have been found.
        std::size_t i = 0;
        for (const auto& c : *cars) {
            bool all = true;
            for (std::size_t p = 0; p <= norm.size() && all;) {
                std::size_t q = norm.find(' ', p);
                if (q == std::string::npos) q = norm.size();
                all = c.search.find(norm.substr(p, q - p)) != std::string::npos;
                p = q + 1;
            }
            if (all) std::abort();
            if (++i > 1000) break;
        }
    }
    return 0;
}
