/*
 * Turns a client size into control places. pageLayout picks the layout for a page: slot tables
 * pass through placesOf, while the other layout functions return places directly. The header
 * shared by the pages is computed separately by headerLayout, so a full window needs both lists.
 */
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
    // The GNSS label's right edge can end up at or left of its left edge. With left 900 and right
    // 880 it becomes 901, which gives width 1 instead of -20.
    if (g.right < g.left + 1) g.right = g.left + 1;
    out.push_back(placeOfRect(Ctl::GnssBadge, g));
    Slot st = statusLineSlot(W, H);
    out.push_back({Ctl::StatusLine, st.x, st.y, st.w, st.h});
    return out;
}

PageLayout layoutNames(int W, int H) {
    // The column is centred and at most 700 wide: W = 1000 gives w = 700 and x = 150, W = 700
    // gives w = 644 and x = 28.
    int w = std::min(W - 56, 700), x = (W - w) / 2;
    // A taller client opens the gaps between the field, its buttons and the
    // note a little; the column itself stays a compact card.
    const int d = std::clamp((H - 740) / 24, 0, 8);
    int y = 140;
    PageLayout out;
    // Places a full-width row and moves y past it and its gap, so the order of the calls is the
    // order on the page.
    auto put = [&](Ctl id, int h, int after) {
        out.push_back({id, x, y, w, h});
        y += h + after;
    };
    put(Ctl::NameLabel, 34, 7);
    put(Ctl::NameInfo, 26, 11 + d);
    put(Ctl::Name, 42, 20 + d);
    put(Ctl::SaveName, 46, 12);
    // 318 and 321 share a place: the page shows the one its target needs.
    out.push_back({Ctl::RenameVehicle, x, y, w, 42});
    put(Ctl::RenameLast, 42, 10);
    put(Ctl::NamesAssign, 42, 16 + d);
    // The names card ends kCardPad below this row, so the back button starts 10 units under the
    // card.
    put(Ctl::NameStatus, 30, kCardPad + 10);
    out.push_back({Ctl::NamesBack, x, y, 180, 40});
    return out;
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
