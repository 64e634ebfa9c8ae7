#include "view/page_layout.h"

#include <algorithm>

#include "view/catalog_page_layout.h"
#include "view/layout_pro.h"
#include "view/log_import_page.h"
#include "view/performance_layout.h"
#include "view/revision_page_layout.h"
#include "view/studio_layout.h"
#include "view/workspace_page_layout.h"

namespace vt::view {

namespace {

PagePlace placeOfRect(Ctl id, const Rect& r) { return {id, r.left, r.top, r.width(), r.height()}; }

}  // namespace

PageLayout placesOf(const Placement& p) {
    PageLayout out;
    out.reserve(p.size());
    for (const auto& [id, s] : p) out.push_back({id, s.x, s.y, s.w, s.h});
    return out;
}

PageLayout headerLayout(int W, int H) {
    PageLayout out;
    ProHeader hd = proHeader(W);
    for (std::size_t i = 0; i < kTabIds.size(); ++i) out.push_back(placeOfRect(kTabIds[i], hd.tabs[i]));
    out.push_back(placeOfRect(Ctl::ThemeSwitch, hd.theme));
    out.push_back(placeOfRect(Ctl::Help, hd.help));
    Rect g = hd.gnss;
    if (g.right < g.left + 1) g.right = g.left + 1;
    out.push_back(placeOfRect(Ctl::GnssBadge, g));
    Slot st = statusLineSlot(W, H);
    out.push_back({Ctl::StatusLine, st.x, st.y, st.w, st.h});
    return out;
}

PageLayout layoutNames(int W, int /*H*/) {
    int w = std::min(W - 56, 700), x = (W - w) / 2;
    // 318 and 321 share a place: the page shows the one its target needs.
    return {
        {Ctl::NameLabel, x, 140, w, 34},     {Ctl::NameInfo, x, 181, w, 26},    {Ctl::Name, x, 218, w, 42},
        {Ctl::SaveName, x, 280, w, 46},      {Ctl::RenameVehicle, x, 338, w, 42}, {Ctl::RenameLast, x, 338, w, 42},
        {Ctl::NamesAssign, x, 390, w, 42},   {Ctl::NameStatus, x, 448, w, 30},  {Ctl::NamesBack, x, 500, 180, 40},
    };
}

PageLayout pageLayout(Page page, int W, int H, const LayoutInputs& in) {
    switch (page) {
        case Page::Run: return placesOf(runPlacement(W, H));
        case Page::Save: return placesOf(savePlacement(W, H));
        case Page::Db: return placesOf(dbPlacement(W, H));
        case Page::Gps: return placesOf(gpsPlacement(W, H, in.advanced));
        case Page::Catalog: return layoutCatalog(W, H);
        case Page::MassRevision: return layoutRevision(W, H);
        case Page::Performance: return layoutPerformance(W, H);
        case Page::Quality: return layoutQuality(W, H);
        case Page::Extra: return layoutWorkspace(W, H);
        case Page::Names: return layoutNames(W, H);
        case Page::Studio: return layoutStudio(W, H);
        case Page::Cars: return layoutCars(W, H);
        case Page::Import: return layoutImport(W, H);
    }
    return {};
}

}  // namespace vt::view
