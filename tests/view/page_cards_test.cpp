// The group cards of the form pages and how those pages use a taller or
// wider client: at every client size the window can have and the DPIs of
// today's screens, cards stay inside the client, apart from each other,
// hold their controls (below their title) and no other control; and from
// the default window to a maximised one the forms spread their rows, the
// lists and previews grow, and no card is left a third empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "view/dpi_scale.h"
#include "view/layout_pages.h"
#include "view/layout_pro.h"
#include "view/page_captions.h"
#include "view/page_cards.h"
#include "view/page_layout.h"
#include "view/studio_layout.h"

namespace vt::view {
namespace {

struct Client {
    int W, H;
};
// The smallest window, the default one, a 1280 x 800 screen, maximised on
// 1920 x 1080 (Wine, and Windows with a taskbar) and on 2880 x 1800 at 192 DPI.
constexpr Client kClients[] = {{1032, 608}, {1092, 713}, {1272, 773}, {1920, 1017}, {1920, 1040}, {1440, 881}};
constexpr int kDpis[] = {96, 144, 192};
constexpr Page kCardPages[] = {Page::Run, Page::Save, Page::Extra, Page::Names, Page::Studio, Page::Import};

std::string where(Page page, Client c) {
    return std::string(pageKey(page)) + " at " + std::to_string(c.W) + "x" + std::to_string(c.H);
}

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const Rect& in, const Rect& out) {
    return in.left >= out.left && in.right <= out.right && in.top >= out.top && in.bottom <= out.bottom;
}

// The controls of a page as they cover the screen: a drop-down only its
// field (its slot is as tall as its open list).
std::map<Ctl, Rect> shown(Page page, Client c) {
    static const auto known = knownControls();
    static const std::set<Ctl> otherDropDowns = {Ctl::ImportCard};
    std::map<Ctl, Rect> out;
    for (const PagePlace& p : pageLayout(page, c.W, c.H)) {
        Rect r{p.x, p.y, p.x + p.w, p.y + p.h};
        auto it = known.find(p.id);
        if (otherDropDowns.contains(p.id) || (it != known.end() && it->second.kind == Kind::DropDown))
            r.bottom = r.top + std::min(p.h, kComboFieldHeight + 6);
        out[p.id] = r;
    }
    return out;
}

TEST(PageCards, InsideTheClientApartAndHoldingTheirRows) {
    for (Client c : kClients)
        for (Page page : kCardPages) {
            auto cards = pageCards(page, c.W, c.H);
            ASSERT_FALSE(cards.empty()) << where(page, c);
            auto controls = shown(page, c);
            const int bottom = page == Page::Run ? c.H : statusLineSlot(c.W, c.H).y;
            for (const PageCard& card : cards) {
                EXPECT_GT(card.r.width(), 0) << where(page, c);
                EXPECT_GT(card.r.height(), 0) << where(page, c);
                // Below the header band and the page's title, above the status line.
                const int top = page == Page::Run ? 80 : kPageTitleBottom;
                EXPECT_TRUE(inside(card.r, Rect{0, top, c.W, bottom})) << where(page, c) << " card " << card.title;
                Rect rows = card.r;
                if (!card.title.empty()) rows.top += kCardTitleBand;
                for (Ctl id : card.members) {
                    ASSERT_TRUE(controls.contains(id)) << where(page, c) << " " << id << " is not placed";
                    EXPECT_TRUE(inside(controls[id], rows)) << where(page, c) << " " << id << " outside its card";
                }
                // What is not on the card stays off it.
                for (const auto& [id, r] : controls) {
                    if (std::find(card.members.begin(), card.members.end(), id) != card.members.end()) continue;
                    EXPECT_FALSE(overlap(r, card.r)) << where(page, c) << " " << id << " over a card it is not on";
                }
            }
            for (int dpi : kDpis)
                for (std::size_t i = 0; i < cards.size(); ++i)
                    for (std::size_t j = i + 1; j < cards.size(); ++j)
                        EXPECT_FALSE(overlap(toDevice(cards[i].r, dpi), toDevice(cards[j].r, dpi)))
                            << where(page, c) << " at " << dpi << " DPI: cards " << i << " and " << j;
        }
}

TEST(PageCards, OnlyThePagesTitlesAndNoInventedOnes) {
    // A card's title is a text the page already has.
    const std::set<std::string_view> titles = {"Konfiguracja pomiaru", "ZDJĘCIE POJAZDU"};
    for (Client c : kClients)
        for (Page page : kCardPages)
            for (const PageCard& card : pageCards(page, c.W, c.H))
                if (!card.title.empty()) {
                    EXPECT_TRUE(titles.contains(card.title)) << where(page, c) << " " << card.title;
                }
    EXPECT_TRUE(onCard(pageCards(Page::Save, 1092, 713), Ctl::SaveEditFirst + 3));
    EXPECT_FALSE(onCard(pageCards(Page::Save, 1092, 713), Ctl::SaveVehicleRun));
    EXPECT_TRUE(pageCards(Page::Db, 1092, 713).empty());
}

// The lowest bottom of a card's members and how much of the card is left
// below it.
int lowestRow(const PageCard& card, const std::map<Ctl, Rect>& controls) {
    int low = card.r.top;
    for (Ctl id : card.members)
        if (auto it = controls.find(id); it != controls.end()) low = std::max(low, it->second.bottom);
    return low;
}

TEST(FormGrowth, NoCardIsLeftAThirdEmpty) {
    for (Client c : kClients)
        for (Page page : kCardPages) {
            auto controls = shown(page, c);
            for (const PageCard& card : pageCards(page, c.W, c.H)) {
                if (card.members.empty()) continue;  // the photo: a picture fills it
                int empty = card.r.bottom - lowestRow(card, controls);
                EXPECT_LT(empty * 3, card.r.height()) << where(page, c) << " card " << card.title << ": " << empty
                                                       << " of " << card.r.height() << " empty";
            }
        }
}

TEST(FormGrowth, FormsSpreadTheirRowsOnATallerClient) {
    // From the default window to maximised on 1920 x 1080: the rows move
    // apart (the last one lower), the fields keep their height.
    const Client small{1092, 713}, tall{1092, 1040};
    struct Rows {
        Page page;
        Ctl first, last, field;
    } pages[] = {
        {Page::Run, Ctl::VehicleLabel, Ctl::AllCars, Ctl::Mass},
        {Page::Save, Ctl::SaveEditFirst, Ctl::SaveEditFirst + 7, Ctl::SaveEditFirst},
        {Page::Extra, Ctl::AutoGps, Ctl::SavePreferences, Ctl::Footer},
        {Page::Names, Ctl::NameLabel, Ctl::NameStatus, Ctl::Name},
    };
    for (const Rows& r : pages) {
        auto a = shown(r.page, small), b = shown(r.page, tall);
        EXPECT_GT(b[r.last].top - b[r.first].top, a[r.last].top - a[r.first].top) << pageKey(r.page);
        EXPECT_EQ(b[r.field].height(), a[r.field].height()) << pageKey(r.page);
        EXPECT_EQ(b[r.first].top, a[r.first].top) << pageKey(r.page) << ": the form stays at the top";
    }
    // Within a cap: a very tall client spreads the measurement form no
    // further than a maximised 1920 x 1080 does.
    auto capped = proForm(1920, 1040), taller = proForm(1920, 1600);
    EXPECT_EQ(taller.at(Ctl::AllCars), capped.at(Ctl::AllCars));
    // The rows re-spread in steps, so a drag of the window's edge moves them
    // once a step and not on every layout pass.
    std::set<int> tops;
    for (int H = 740; H <= 1040; ++H) tops.insert(proForm(1920, H).at(Ctl::AllCars).top);
    EXPECT_GT(tops.size(), 2u);
    EXPECT_LE(tops.size(), static_cast<std::size_t>((1040 - 740) / kFormGrowthStep + 2));
    // The smallest window keeps the compact rows as they were.
    EXPECT_EQ(proForm(1032, 608).at(Ctl::AllCars).bottom, proForm(1032, 608).at(Ctl::Live).bottom);
}

TEST(FormGrowth, ListsPreviewsAndPicturesTakeTheRest) {
    const Client small{1092, 713}, tall{1920, 1040};
    // The pull list of the import page, the studio's preview.
    auto a = shown(Page::Import, small), b = shown(Page::Import, tall);
    EXPECT_GT(b[Ctl::ImportList].height(), a[Ctl::ImportList].height());
    EXPECT_GT(b[Ctl::ImportList].width(), a[Ctl::ImportList].width());
    PreviewRect pa = studioPreviewArea(small.W, small.H), pb = studioPreviewArea(tall.W, tall.H);
    EXPECT_GT((pb.bottom - pb.top) * (pb.right - pb.left), (pa.bottom - pa.top) * (pa.right - pa.left));
    // The preview starts below the shop card.
    for (Client c : kClients)
        for (const PageCard& card : pageCards(Page::Studio, c.W, c.H))
            EXPECT_LE(card.r.bottom, studioPreviewArea(c.W, c.H).top) << where(Page::Studio, c);
    // The save page's photo card as tall as the form's card beside it.
    for (Client c : kClients) {
        auto cards = pageCards(Page::Save, c.W, c.H);
        if (cards.size() < 2) continue;
        EXPECT_EQ(cards[1].r.top, cards[0].r.top) << where(Page::Save, c);
        EXPECT_EQ(cards[1].r.bottom, cards[0].r.bottom) << where(Page::Save, c);
    }
    // The measurement page: the two report buttons fill the strip at every width.
    for (Client c : kClients) {
        auto run = shown(Page::Run, c);
        ProLayout pro = proLayout(c.W, c.H);
        EXPECT_GE(run[Ctl::Reports].right, pro.buttons.right - 6) << where(Page::Run, c);
        EXPECT_LE(run[Ctl::Reports].right, pro.buttons.right) << where(Page::Run, c);
    }
}

}  // namespace
}  // namespace vt::view
