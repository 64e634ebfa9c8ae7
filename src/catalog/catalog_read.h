#pragma once
// Reading the catalog: a CSV text (comma or semicolon separated, Polish or
// English column names) becomes the list of variants, or an error and no
// catalog at all.
#include <string>
#include <string_view>

#include "catalog/catalog_car.h"
#include "model/error.h"

namespace vt {

inline constexpr std::size_t kCatalogMaxBytes = 33554432;  // 32 MiB
inline constexpr std::size_t kCatalogMaxRecords = 150000;
inline constexpr const char* kCatalogTooLarge = "CSV przekracza 32 MB";
inline constexpr const char* kCatalogFile = "vehicle-catalog.csv";

// The header name a column is read as: BOM removed, trimmed, lower case,
// Polish and alternative names mapped to the data set's own.
std::string catalogColumn(std::string_view header);

// The whole CSV text; the callers bound its size.
Result<Catalog> readCatalog(std::string_view bytes);
Result<Catalog> loadCatalog(const std::string& path);

}  // namespace vt
