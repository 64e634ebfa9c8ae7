/*
 * Pins down the placement tables that pageLayout and headerLayout return, partly by comparing them
 * with the function that computes each table and partly by fixed coordinates at chosen client
 * sizes. The comparisons catch a page wired to the wrong table, while the fixed numbers catch a
 * change inside a table, which a comparison of two calls to the same code would miss. The
 * remaining checks sweep client sizes for rules such as unique ids, positive sizes and a list that
 * nothing overlaps. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "view/catalog_page_layout.h"
#include "view/layout_pro.h"
#include "view/page_layout.h"
#include "view/performance_layout.h"
#include "view/revision_page_layout.h"
#include "view/studio_layout.h"
#include "view/workspace_page_layout.h"

namespace vt::view {
namespace {

// The sweep over client sizes visits just the pages named here, so a new Page value has to be
// added by hand; leaving it out makes nothing fail.
constexpr Page kPages[] = {Page::Run,   Page::Save,        Page::Db,    Page::Gps,   Page::Catalog, Page::MassRevision,
                           Page::Performance, Page::Quality, Page::Extra, Page::Names, Page::Studio,  Page::Cars, Page::Import};

TEST(PageLayout, EveryPageHasItsOwnTable) {
    const int W = 1280, H = 800;
    EXPECT_EQ(pageLayout(Page::Run, W, H), placesOf(runPlacement(W, H)));
    EXPECT_EQ(pageLayout(Page::Save, W, H), placesOf(savePlacement(W, H)));
    EXPECT_EQ(pageLayout(Page::Db, W, H), placesOf(dbPlacement(W, H)));
    EXPECT_EQ(pageLayout(Page::Gps, W, H), placesOf(gpsPlacement(W, H, false)));
    EXPECT_EQ(pageLayout(Page::Gps, W, H, {.advanced = true}), placesOf(gpsPlacement(W, H, true)));
    // Without this, both GPS comparisons above would still hold if the advanced flag changed
    // nothing.
    EXPECT_NE(pageLayout(Page::Gps, W, H, {.advanced = true}), pageLayout(Page::Gps, W, H));
    EXPECT_EQ(pageLayout(Page::Catalog, W, H), layoutCatalog(W, H));
    EXPECT_EQ(pageLayout(Page::MassRevision, W, H), layoutRevision(W, H));
    EXPECT_EQ(pageLayout(Page::Performance, W, H), layoutPerformance(W, H));
    EXPECT_EQ(pageLayout(Page::Quality, W, H), layoutQuality(W, H));
    EXPECT_EQ(pageLayout(Page::Extra, W, H), layoutWorkspace(W, H));
    EXPECT_EQ(pageLayout(Page::Studio, W, H), layoutStudio(W, H));
    // The preview button of the mass revision sits where the window always
    // put it on the default window.
    EXPECT_EQ(placeOf(pageLayout(Page::MassRevision, 1092, 713), Ctl::RevisionPreviewButton),
              (PagePlace{Ctl::RevisionPreviewButton, 575, 480, 215, 42}));
}

TEST(PageLayout, EachControlOncePerPageAndInsideTheClientWidth) {
    for (int W : {1040, 1100, 1366, 1920})
        for (int H : {635, 740, 1017}) {
            for (Page p : kPages) {
                std::set<Ctl> seen;
                for (const PagePlace& c : pageLayout(p, W, H, {.advanced = p == Page::Gps})) {
                    // insert reports false in second when the id is already in the set, so a
                    // control placed twice on one page fails here.
                    EXPECT_TRUE(seen.insert(c.id).second) << p << " " << c.id;
                    EXPECT_GE(c.x, 0) << p << " " << c.id;
                    EXPECT_GE(c.y, 0) << p << " " << c.id;
                    EXPECT_GT(c.w, 0) << p << " " << c.id << " at " << W;
                    EXPECT_GT(c.h, 0) << p << " " << c.id;
                    EXPECT_LE(c.x + c.w, W) << p << " " << c.id << " at " << W;
                }
                // An empty layout would pass the loop above without a single check.
                EXPECT_FALSE(seen.empty()) << p;
            }
        }
}

TEST(PageLayout, NamesAndCarsAsTheWindowPlacedThem) {
    PageLayout n = layoutNames(1280, 740);
    EXPECT_EQ(placeOf(n, Ctl::Name), (PagePlace{Ctl::Name, 290, 218, 700, 42}));
    EXPECT_GT(placeOf(layoutNames(1280, 1040), Ctl::NameStatus).y, placeOf(n, Ctl::NameStatus).y);
    // Only one of the two is shown: they share a place.
    EXPECT_EQ(placeOf(n, Ctl::RenameVehicle).y, placeOf(n, Ctl::RenameLast).y);
    // On a narrow client the name field gives up its 700 units: 700 less a margin of 28 on both
    // sides is 644. At 1280 it is centred, as 290 + 350 = 640.
    EXPECT_EQ(placeOf(layoutNames(700, 600), Ctl::Name).w, 644);
    PageLayout c = layoutCars(1280, 800);
    // The card list grows with the window, between the search row and the
    // fields, which sit label beside field above the buttons.
    EXPECT_EQ(placeOf(c, Ctl::CarsList), (PagePlace{Ctl::CarsList, 28, 178, 1224, 352}));
    EXPECT_EQ(placeOf(c, Ctl::CarsEditFirst + 3), (PagePlace{Ctl::CarsEditFirst + 3, 775, 584, 462, 36}));
    // The label starts 6 units below the top of its 36-unit field, which starts at 584.
    EXPECT_EQ(placeOf(c, Ctl::CarsLabelFirst + 3).y, 590);
    EXPECT_EQ(placeOf(c, Ctl::CarsArchive), (PagePlace{Ctl::CarsArchive, 946, 720, 296, 40}));
    // The list takes all the added height: 1040 - 800 = 240, and 352 + 240 = 592.
    EXPECT_EQ(placeOf(layoutCars(1280, 1040), Ctl::CarsList).h, 592);
    for (int H : {560, 596, 740, 1040}) {
        PageLayout l = layoutCars(1040, H);
        const PagePlace list = placeOf(l, Ctl::CarsList);
        EXPECT_GE(list.h, 90) << "room for a few cards at " << H;
        for (const PagePlace& p : l) {
            if (p.id == Ctl::CarsList) continue;
            // One clear side is enough, and touching edges count as apart: a list at 178 that is
            // 352 tall ends at 530, so a control starting at 530 passes.
            bool apart = p.y >= list.y + list.h || p.y + p.h <= list.y || p.x >= list.x + list.w || p.x + p.w <= list.x;
            EXPECT_TRUE(apart) << number(p.id) << " overlaps the list at " << H;
        }
        for (const PagePlace& p : l)
            if (within(p.id, Ctl::CarsEditFirst, Ctl::CarsEditFirst + 7)) {
                // Labels and fields are numbered in parallel, so a field's offset from
                // CarsEditFirst also finds its label.
                const PagePlace label = placeOf(l, Ctl::CarsLabelFirst + (number(p.id) - number(Ctl::CarsEditFirst)));
                EXPECT_LE(label.x + label.w, p.x) << "label beside its field";
                EXPECT_LT(p.y + p.h, placeOf(l, Ctl::CarsSave).y);
            }
    }
}

TEST(PageLayout, HeaderTabsThemeGnssAndStatusLine) {
    for (int W : {1040, 1280, 1920}) {
        PageLayout h = headerLayout(W, 740);
        // Has to be an ASSERT: it leaves the test on a wrong count, before the fixed indexes up to
        // 8 read past the end.
        ASSERT_EQ(h.size(), 9u);
        ProHeader hd = proHeader(W);
        for (std::size_t i = 0; i < kTabIds.size(); ++i) {
            EXPECT_EQ(h[i].id, kTabIds[i]);
            EXPECT_EQ(h[i].x, hd.tabs[i].left);
            EXPECT_EQ(h[i].w, hd.tabs[i].width());
        }
        EXPECT_EQ(h[5].id, Ctl::ThemeSwitch);
        EXPECT_EQ(h[6], (PagePlace{Ctl::Help, hd.help.left, hd.help.top, hd.help.width(), hd.help.height()}));
        EXPECT_EQ(h[7].id, Ctl::GnssBadge);
        EXPECT_GE(h[7].w, 1);
        Slot st = statusLineSlot(W, 740);
        EXPECT_EQ(h[8], (PagePlace{Ctl::StatusLine, st.x, st.y, st.w, st.h}));
    }
}

}  // namespace
}  // namespace vt::view
