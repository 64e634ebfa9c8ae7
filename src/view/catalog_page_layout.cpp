#include "view/catalog_page_layout.h"

#include <algorithm>

#include "catalog/catalog_search.h"
#include "view/control_ids.h"

namespace vt::view {

PageTable catalogControls() {
    using K = PageKind;
    const Page p = Page::Catalog;
    return {
        {Ctl::CatalogHint, K::Label, kCatalogQueryHint, p},
        {Ctl::CatalogQuery, K::Edit, "", p},
        {Ctl::CatalogSearch, K::Button, "Szukaj", p},
        {Ctl::CatalogDownload, K::Button, "Pobierz katalog", p},
        {Ctl::CatalogImport, K::Button, "Import CSV", p},
        {Ctl::CatalogStatus, K::Label, kCatalogNotLoaded, p},
        {Ctl::CatalogList, K::ReportList, "", p},
        {Ctl::CatalogVariant, K::Label, kCatalogPickVariant, p},
        {Ctl::CatalogBaseLabel, K::Label, "Masa bazowa [kg] (katalog / dowód)", p},
        {Ctl::CatalogBase, K::Edit, "", p},
        {Ctl::CatalogExtraLabel, K::Label, "Dodatkowe kg poza masą bazową", p},
        {Ctl::CatalogExtra, K::Edit, "", p},
        {Ctl::CatalogChecked, K::Check, "Sprawdziłem, co obejmuje masa bazowa", p},
        {Ctl::CatalogWeighed, K::Check, "Masa z ważenia (całkowita)", p},
        {Ctl::CatalogApply, K::Button, "Zastosuj do pomiaru", p},
        {Ctl::CatalogBack, K::Button, "Powrót", p},
        {Ctl::CatalogLicence, K::Button, "Źródło / licencja", p},
        {Ctl::CatalogAttribution, K::Label, catalogAttributionLine(), p, PageFont::Small},
    };
}

PageLayout layoutCatalog(int W, int H) {
    return {
        {Ctl::CatalogHint, 28, 130, W - 56, 22},
        {Ctl::CatalogQuery, 28, 157, W - 548, 35},
        {Ctl::CatalogSearch, W - 512, 157, 110, 35},
        {Ctl::CatalogDownload, W - 390, 157, 170, 35},
        {Ctl::CatalogImport, W - 208, 157, 180, 35},
        {Ctl::CatalogStatus, 28, 199, W - 56, 24},
        {Ctl::CatalogList, 28, 228, W - 56, std::max(H - 424, 70)},
        {Ctl::CatalogVariant, 28, H - 190, W - 56, 25},
        {Ctl::CatalogBaseLabel, 28, H - 160, 340, 23},
        {Ctl::CatalogBase, 375, H - 165, 115, 34},
        {Ctl::CatalogExtraLabel, 505, H - 160, W - 670, 23},
        {Ctl::CatalogExtra, W - 145, H - 165, 117, 34},
        {Ctl::CatalogChecked, 28, H - 125, 480, 26},
        {Ctl::CatalogWeighed, 520, H - 125, W - 548, 26},
        {Ctl::CatalogApply, 28, H - 93, 250, 35},
        {Ctl::CatalogBack, 290, H - 93, 140, 35},
        {Ctl::CatalogLicence, W - 208, H - 93, 180, 35},
        {Ctl::CatalogAttribution, 28, H - 55, W - 56, 20},
    };
}

}  // namespace vt::view
