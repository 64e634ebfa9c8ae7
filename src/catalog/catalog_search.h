#pragma once
// Finding a variant in the catalog and turning the chosen one, with the
// masses the user typed, into the pending catalog selection of the next
// measurement. The page that shows all this calls these functions; they
// hold no state of their own.
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog_car.h"
#include "model/error.h"
#include "model/json.h"

namespace vt {

inline constexpr std::size_t kCatalogMaxResults = 400;

// Variants matching every word of the query, in catalog order, at most max.
Catalog searchCatalog(const Catalog& catalog, std::string_view query, std::size_t max);
// base + extra, when that is a plausible total mass.
Result<double> totalCatalogMass(double base, double extra);

// What the user has chosen on the catalog page.
struct CatalogChoice {
    const catalogCar* variant = nullptr;  // the selected result row, if any
    bool confirmed = false;               // "Sprawdziłem, co obejmuje masa bazowa"
    bool weighed = false;                 // "Masa z ważenia (całkowita)"
    std::string baseText, extraText;      // the two mass fields as typed
};

// What applying the choice does to the measurement form.
struct CatalogApplied {
    Json selection;            // the pending catalog selection
    std::string massField;     // the total with one decimal
    int driveItem = -1;        // 0 FWD, 1 RWD, 2 AWD, -1 none selected
    std::string vehicleLabel;  // "Masa ważona" or "Masa katalogowa"
    std::string statusLine;
};
Result<CatalogApplied> applyCatalog(const CatalogChoice& choice);

// Texts of the page.
std::string catalogStatusText(std::size_t catalogSize);
std::string catalogFoundText(std::size_t found, std::size_t catalogSize);
struct CatalogSelectText {
    std::string label;      // the variant line above the mass fields
    std::string baseField;  // the mass in whole kilograms, or empty when unknown
};
CatalogSelectText catalogSelectText(const catalogCar& c);
// An import must name a file ending in ".csv", in any letter case.
Status catalogImportPathOK(std::string_view path);

// Attribution of the data: the data set, its upstream source and licence.
std::string catalogSourceText();
std::string catalogAttributionLine();

}  // namespace vt
