// The pages built around a list or a chart use the room a larger client
// gives them: their list or tiles take most of the height between the title
// and the status line, no band of a third of the page stays empty, and the
// forms beside them stay compact (label beside field in aligned columns,
// fields and buttons at a working width, not stretched across the screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "view/layout_pages.h"
#include "view/list_page_grid.h"
#include "view/page_captions.h"
#include "view/page_layout.h"
#include "view/performance_layout.h"

namespace vt::view {
namespace {

struct Client {
    int W, H;
};
// Maximised: on 1920 x 1080 at 96 DPI (under Wine without a window
// manager, without and with a taskbar), on 2880 x 1800 at 192 DPI, on a
// 1366 x 768 laptop.
constexpr Client kLarge[] = {{1920, 1061}, {1920, 1017}, {1920, 1040}, {1440, 881}, {1366, 705}};
// Every size the window can have, the smallest first.
constexpr Client kAll[] = {{1032, 608}, {1092, 713}, {1272, 773}, {1366, 705}, {1440, 881}, {1920, 1017}, {1920, 1040}, {1920, 1061}};

constexpr Page kListPages[] = {Page::Db, Page::Catalog, Page::Cars, Page::Performance, Page::Quality};
constexpr Page kMyPages[] = {Page::Db, Page::Catalog, Page::Cars, Page::Performance, Page::Quality, Page::MassRevision};

// Below the page's title; above the status line.
constexpr int kTop = 125;

std::string at(Page p, Client c) { return std::string(pageKey(p)) + " at " + std::to_string(c.W) + "x" + std::to_string(c.H); }

Rect rectOf(const PagePlace& p) { return {p.x, p.y, p.x + p.w, p.y + p.h}; }

// What the page fills: its controls, and what it paints in their place
// (the result tiles, the rows of checks). A drop-down covers its field.
std::vector<Rect> filled(Page page, Client c) {
    auto known = knownControls();
    std::vector<Rect> out;
    for (const PagePlace& p : pageLayout(page, c.W, c.H)) {
        Rect r = rectOf(p);
        auto it = known.find(p.id);
        bool drop = p.id == Ctl::ArchiveVehicleFilter || p.id == Ctl::ArchiveKindFilter ||
                    (it != known.end() && it->second.kind == Kind::DropDown);
        if (drop) r.bottom = r.top + kComboFieldHeight + 6;
        out.push_back(r);
    }
    if (page == Page::Performance)
        for (const TileRect& t : perfTiles(c.W, c.H)) out.push_back({t.left, t.top, t.right, t.bottom});
    if (page == Page::Quality) {
        IRect a = qualityRowsArea(c.W, c.H);
        out.push_back({a.L, a.T, a.R, a.B});
    }
    return out;
}

// The largest rectangle of the area that nothing covers, over the grid the
// rectangles' edges make.
long long largestEmpty(const Rect& area, const std::vector<Rect>& rs) {
    std::vector<int> xs{area.left, area.right}, ys{area.top, area.bottom};
    for (const Rect& r : rs) {
        xs.push_back(std::clamp(r.left, area.left, area.right));
        xs.push_back(std::clamp(r.right, area.left, area.right));
        ys.push_back(std::clamp(r.top, area.top, area.bottom));
        ys.push_back(std::clamp(r.bottom, area.top, area.bottom));
    }
    for (auto* v : {&xs, &ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    const std::size_t nx = xs.size() - 1, ny = ys.size() - 1;
    std::vector<std::vector<bool>> used(ny, std::vector<bool>(nx, false));
    for (const Rect& r : rs)
        for (std::size_t j = 0; j < ny; ++j)
            for (std::size_t i = 0; i < nx; ++i)
                if (xs[i] < r.right && r.left < xs[i + 1] && ys[j] < r.bottom && r.top < ys[j + 1]) used[j][i] = true;
    long long best = 0;
    for (std::size_t top = 0; top < ny; ++top) {
        std::vector<bool> blocked(nx, false);
        for (std::size_t bottom = top; bottom < ny; ++bottom) {
            for (std::size_t i = 0; i < nx; ++i) blocked[i] = blocked[i] || used[bottom][i];
            long long h = ys[bottom + 1] - ys[top];
            std::size_t i = 0;
            while (i < nx) {
                if (blocked[i]) {
                    ++i;
                    continue;
                }
                std::size_t k = i;
                while (k < nx && !blocked[k]) ++k;
                best = std::max(best, h * (xs[k] - xs[i]));
                i = k;
            }
        }
    }
    return best;
}

TEST(PageGrowth, TheLargestEmptyRectangleIsFoundOverTheGrid) {
    Rect area{0, 0, 100, 100};
    EXPECT_EQ(largestEmpty(area, {}), 10000);
    EXPECT_EQ(largestEmpty(area, {{0, 0, 100, 60}}), 4000);
    EXPECT_EQ(largestEmpty(area, {{40, 0, 60, 100}}), 4000);
    // A control in the middle leaves the wider of the bands around it.
    EXPECT_EQ(largestEmpty(area, {{10, 10, 90, 90}}), 1000);
    EXPECT_EQ(largestEmpty(area, {{0, 0, 100, 100}}), 0);
}

// The list, or the tiles of the performance page, or the rows of checks.
Rect mainArea(Page page, Client c) {
    PageLayout l = pageLayout(page, c.W, c.H);
    switch (page) {
        case Page::Db: return rectOf(placeOf(l, Ctl::ArchiveList));
        case Page::Catalog: return rectOf(placeOf(l, Ctl::CatalogList));
        case Page::Cars: return rectOf(placeOf(l, Ctl::CarsList));
        case Page::Performance: {
            auto t = perfTiles(c.W, c.H);
            return {t.front().left, t.front().top, t.back().right, t.back().bottom};
        }
        default: {
            IRect a = qualityRowsArea(c.W, c.H);
            return {a.L, a.T, a.R, a.B};
        }
    }
}

TEST(PageGrowth, TheListOrTilesTakeMostOfTheHeightOnALargeClient) {
    for (Client c : kLarge)
        for (Page page : kListPages) {
            Rect m = mainArea(page, c);
            int free = pageBottom(c.H) - kTop;
            EXPECT_GT(m.height() * 2, free) << at(page, c) << ": " << m.height() << " of " << free;
            // And most of the width: what stands beside a list is a column.
            EXPECT_GT(m.width() * 10, c.W * 6) << at(page, c) << ": " << m.width() << " of " << c.W;
        }
}

TEST(PageGrowth, TheListOrTilesGrowWithTheClient) {
    for (Page page : kListPages)
        for (std::size_t k = 1; k < std::size(kAll); ++k) {
            Client small = kAll[k - 1], large = kAll[k];
            Rect a = mainArea(page, small), b = mainArea(page, large);
            // A client taller (wider) gives the list no less height (width)
            // than a smaller one, less what a column beside it takes once.
            if (large.H >= small.H) {
                EXPECT_GE(b.height(), a.height()) << at(page, large) << " against " << at(page, small);
            }
            if (large.W >= small.W && sideColumnFits(large.W, large.H) == sideColumnFits(small.W, small.H)) {
                EXPECT_GE(b.width(), a.width()) << at(page, large) << " against " << at(page, small);
            }
        }
    for (Page page : kListPages) {
        Rect window = mainArea(page, {1092, 713}), maximised = mainArea(page, {1920, 1040});
        EXPECT_GT(maximised.height(), window.height() * 5 / 4) << pageKey(page);
        EXPECT_GT(maximised.width(), window.width() * 5 / 4) << pageKey(page);
    }
}

TEST(PageGrowth, NoThirdOfThePageBelowTheTitleStaysEmpty) {
    for (Client c : kLarge)
        for (Page page : kListPages) {
            Rect area{0, kTop, c.W, pageBottom(c.H)};
            long long empty = largestEmpty(area, filled(page, c));
            long long whole = static_cast<long long>(area.width()) * area.height();
            EXPECT_LT(empty * 3, whole) << at(page, c) << ": " << empty << " of " << whole << " empty";
        }
}

// Label and field pairs of the forms on these pages.
struct Pair {
    Ctl label, field;
};
std::vector<Pair> pairsOf(Page page) {
    switch (page) {
        case Page::Catalog: return {{Ctl::CatalogBaseLabel, Ctl::CatalogBase}, {Ctl::CatalogExtraLabel, Ctl::CatalogExtra}};
        case Page::MassRevision: return {{Ctl::RevisionMassLabel, Ctl::RevisionMass}, {Ctl::RevisionSmoothLabel, Ctl::RevisionSmooth}};
        case Page::Cars: {
            std::vector<Pair> out;
            for (int k = 0; k < 8; ++k) out.push_back({Ctl::CarsLabelFirst + k, Ctl::CarsEditFirst + k});
            return out;
        }
        default: return {};
    }
}

TEST(PageGrowth, LabelsSitBesideTheirFieldsInAlignedColumns) {
    auto known = knownControls();
    for (Client c : kAll)
        for (Page page : kMyPages) {
            PageLayout l = pageLayout(page, c.W, c.H);
            // Pairs whose labels start at one x form a column: its fields
            // start at one x too, right after the column's widest text.
            std::map<int, std::vector<Pair>> columns;
            for (const Pair& p : pairsOf(page)) {
                PagePlace lab = placeOf(l, p.label), fld = placeOf(l, p.field);
                int mid = lab.y + lab.h / 2;
                EXPECT_TRUE(mid > fld.y && mid < fld.y + fld.h) << at(page, c) << ": " << p.label << " beside " << p.field;
                EXPECT_LE(lab.x + lab.w, fld.x) << at(page, c) << ": " << p.label << " left of " << p.field;
                columns[lab.x].push_back(p);
            }
            for (const auto& [x, pairs] : columns) {
                int widest = 0, fieldX = placeOf(l, pairs.front().field).x;
                for (const Pair& p : pairs) {
                    widest = std::max(widest, textWidth(known.at(p.label).caption, TextFont::Control));
                    EXPECT_EQ(placeOf(l, p.field).x, fieldX) << at(page, c) << ": " << p.field << " aligned";
                }
                EXPECT_LE(fieldX - (x + widest), 48) << at(page, c) << ": the fields of the column at " << x << " far from its labels";
            }
        }
}

TEST(PageGrowth, FieldsAndButtonsKeepAWorkingWidth) {
    auto known = knownControls();
    for (Client c : kAll)
        for (Page page : kMyPages)
            for (const PagePlace& p : pageLayout(page, c.W, c.H)) {
                auto it = known.find(p.id);
                if (it == known.end()) continue;
                // A search line may take a few words more than a form's field.
                bool search = p.id == Ctl::ArchiveSearch || p.id == Ctl::CatalogQuery || p.id == Ctl::CarsSearch;
                if (it->second.kind == Kind::Edit) {
                    EXPECT_LE(p.w, search ? 760 : 480) << at(page, c) << " " << p.id;
                } else if (it->second.kind == Kind::Button) {
                    EXPECT_LE(p.w, 330) << at(page, c) << " " << p.id;
                }
            }
}

}  // namespace
}  // namespace vt::view
