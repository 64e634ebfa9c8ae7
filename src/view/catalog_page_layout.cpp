#include "view/catalog_page_layout.h"

#include <algorithm>

#include "catalog/catalog_search.h"

namespace vt::view {

PageTable catalogControls() {
    using K = PageKind;
    const std::string p = kCatalogPage;
    return {
        {181, K::Label, kCatalogQueryHint, p},
        {182, K::Edit, "", p},
        {183, K::Button, "Szukaj", p},
        {184, K::Button, "Pobierz katalog", p},
        {185, K::Button, "Import CSV", p},
        {186, K::Label, kCatalogNotLoaded, p},
        {187, K::ReportList, "", p},
        {188, K::Label, kCatalogPickVariant, p},
        {189, K::Label, "Masa bazowa [kg] (katalog / dowód)", p},
        {190, K::Edit, "", p},
        {191, K::Label, "Dodatkowe kg poza masą bazową", p},
        {192, K::Edit, "", p},
        {193, K::Check, "Sprawdziłem, co obejmuje masa bazowa", p},
        {198, K::Check, "Masa z ważenia (całkowita)", p},
        {194, K::Button, "Zastosuj do pomiaru", p},
        {195, K::Button, "Powrót", p},
        {197, K::Button, "Źródło / licencja", p},
        {196, K::Label, catalogAttributionLine(), p, PageFont::Small},
    };
}

PageLayout layoutCatalog(int W, int H) {
    return {
        {181, 28, 130, W - 56, 22},
        {182, 28, 157, W - 548, 35},
        {183, W - 512, 157, 110, 35},
        {184, W - 390, 157, 170, 35},
        {185, W - 208, 157, 180, 35},
        {186, 28, 199, W - 56, 24},
        {187, 28, 228, W - 56, std::max(H - 424, 70)},
        {188, 28, H - 190, W - 56, 25},
        {189, 28, H - 160, 340, 23},
        {190, 375, H - 165, 115, 34},
        {191, 505, H - 160, W - 670, 23},
        {192, W - 145, H - 165, 117, 34},
        {193, 28, H - 125, 480, 26},
        {198, 520, H - 125, W - 548, 26},
        {194, 28, H - 93, 250, 35},
        {195, 290, H - 93, 140, 35},
        {197, W - 208, H - 93, 180, 35},
        {196, 28, H - 55, W - 56, 20},
    };
}

}  // namespace vt::view
