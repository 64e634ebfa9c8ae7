#include "view/catalog_page_layout.h"

#include <algorithm>

#include "catalog/catalog_search.h"
#include "view/control_ids.h"
#include "view/list_page_grid.h"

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

namespace {

// The mass rows' labels: the widest text of each with a few units to spare.
constexpr int kBaseLabelW = 305, kExtraLabelW = 285, kMassFieldW = 116;

// Up to a 1280 x 800 screen: the list across the page, under it the mass in
// two columns of label and field, the checks under their columns, the
// buttons on the last row.
PageLayout stripBelow(int W, int H) {
    const int col2 = kPageMargin + (W - 2 * kPageMargin) / 2;
    return {
        {Ctl::CatalogHint, 28, 130, W - 56, 22},
        {Ctl::CatalogQuery, 28, 157, W - 548, 35},
        {Ctl::CatalogSearch, W - 512, 157, 110, 35},
        {Ctl::CatalogDownload, W - 390, 157, 170, 35},
        {Ctl::CatalogImport, W - 208, 157, 180, 35},
        {Ctl::CatalogStatus, 28, 199, W - 56, 24},
        {Ctl::CatalogList, 28, 228, W - 56, std::max(H - 424, 70)},
        {Ctl::CatalogVariant, 28, H - 190, W - 56, 25},
        {Ctl::CatalogBaseLabel, 28, labelBeside(H - 165, 34, 23), kBaseLabelW, 23},
        {Ctl::CatalogBase, 28 + kBaseLabelW + 8, H - 165, kMassFieldW, 34},
        {Ctl::CatalogExtraLabel, col2, labelBeside(H - 165, 34, 23), kExtraLabelW, 23},
        {Ctl::CatalogExtra, col2 + kExtraLabelW + 8, H - 165, kMassFieldW, 34},
        {Ctl::CatalogChecked, 28, H - 125, std::min(col2 - 40, 480), 26},
        {Ctl::CatalogWeighed, col2, H - 125, W - 28 - col2, 26},
        {Ctl::CatalogApply, 28, H - 93, 250, 35},
        {Ctl::CatalogBack, 290, H - 93, 140, 35},
        {Ctl::CatalogLicence, W - 208, H - 93, 180, 35},
        {Ctl::CatalogAttribution, 28, H - 55, W - 56, 20},
    };
}

// A wide client: the results as tall as the page; the chosen variant and
// its mass in a column at the right, label beside field, the catalog's own
// buttons above it and its licence at its foot.
PageLayout sideColumn(int W, int H) {
    const int S = sideColumnWidth(W, 440, 480);
    const int sx = W - kPageMargin - S;
    const int listW = sx - kSideGap - kPageMargin;
    const int half = (S - 10) / 2;
    const int footY = H - 55;
    // A query is a line of a few words: the field stops at a width that
    // shows the longest hint, with its button beside it.
    const int queryW = std::min(listW - 122, 720);
    PageLayout l = {
        {Ctl::CatalogHint, 28, 130, listW, 22},
        {Ctl::CatalogQuery, 28, 157, queryW, 35},
        {Ctl::CatalogSearch, 28 + queryW + 12, 157, 110, 35},
        {Ctl::CatalogDownload, sx, 157, half, 35},
        {Ctl::CatalogImport, sx + half + 10, 157, S - half - 10, 35},
        {Ctl::CatalogStatus, 28, 199, listW, 24},
        {Ctl::CatalogList, 28, 228, listW, footY - 8 - 228},
        // Two lines: a variant's description with its figures runs long.
        {Ctl::CatalogVariant, sx, 228, S, 48},
    };
    int y = 288;
    const int fieldX = sx + kBaseLabelW + 8, fieldW = S - kBaseLabelW - 8;
    l.push_back({Ctl::CatalogBaseLabel, sx, labelBeside(y, 34, 23), kBaseLabelW, 23});
    l.push_back({Ctl::CatalogBase, fieldX, y, fieldW, 34});
    y += 44;
    l.push_back({Ctl::CatalogExtraLabel, sx, labelBeside(y, 34, 23), kBaseLabelW, 23});
    l.push_back({Ctl::CatalogExtra, fieldX, y, fieldW, 34});
    y += 50;
    l.push_back({Ctl::CatalogChecked, sx, y, S, 26});
    y += 34;
    l.push_back({Ctl::CatalogWeighed, sx, y, S, 26});
    y += 44;
    l.push_back({Ctl::CatalogApply, sx, y, 250, 38});
    l.push_back({Ctl::CatalogBack, sx + 262, y, S - 262, 38});
    l.push_back({Ctl::CatalogLicence, sx + S - 180, pageBottom(H) - 35, 180, 35});
    l.push_back({Ctl::CatalogAttribution, 28, footY, listW, 20});
    return l;
}

}  // namespace

PageLayout layoutCatalog(int W, int H) { return sideColumnFits(W, H) ? sideColumn(W, H) : stripBelow(W, H); }

}  // namespace vt::view
