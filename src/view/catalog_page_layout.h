#pragma once
// The catalog page "catalog": its controls (button 180 "Katalog aut" lives on
// the measurement page and belongs to that page's table) and their places.
#include "view/page_spec.h"

namespace vt::view {

inline constexpr const char* kCatalogQueryHint = "Wyszukaj markę, model, silnik lub rok (np. VW Golf 1.9 TDI 2005)";
inline constexpr const char* kCatalogNotLoaded = "Katalog niepobrany";
inline constexpr const char* kCatalogPickVariant = "Wybierz dokładny wariant pojazdu";

PageTable catalogControls();
// W, H: client width and height.
PageLayout layoutCatalog(int W, int H);

}  // namespace vt::view
