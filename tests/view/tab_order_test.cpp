#include <gtest/gtest.h>

#include <algorithm>

#include "view/page_layout.h"
#include "view/tab_order.h"

namespace vt::view {
namespace {

TabStop at(Ctl id, int x, int y, int w, int h, bool dropDown = false) { return {id, {x, y, x + w, y + h}, dropDown}; }

Ctl c(int n) { return ctlOf(n); }

TEST(TabOrder, RowsTopToBottomAndLeftToRightWithinARow) {
    struct Case {
        const char* name;
        std::vector<TabStop> stops;
        std::vector<int> order;
    } cases[] = {
        {"given backwards", {at(c(3), 300, 10, 90, 30), at(c(2), 150, 10, 90, 30), at(c(1), 10, 10, 90, 30)}, {1, 2, 3}},
        {"a row a few units out of line stays a row",
         {at(c(2), 200, 14, 90, 30), at(c(1), 10, 10, 90, 36), at(c(3), 10, 60, 90, 30)},
         {1, 2, 3}},
        {"the next row starts below the row's shortest control",
         {at(c(1), 10, 10, 90, 30), at(c(4), 10, 40, 90, 30), at(c(2), 400, 39, 90, 30), at(c(3), 200, 20, 90, 10)},
         {1, 3, 4, 2}},
        // A drop-down's slot reaches over its open list: only its field is
        // a row, so the fields below it are rows of their own.
        {"a drop-down alone in its row",
         {at(c(1), 10, 10, 200, 180, true), at(c(3), 300, 60, 90, 30), at(c(2), 10, 60, 90, 30)},
         {1, 2, 3}},
        // Without the mark the slot is a tall control and the three read as one row.
        {"a tall list beside a column of fields",
         {at(c(1), 10, 10, 300, 400), at(c(2), 350, 10, 200, 30), at(c(3), 350, 50, 200, 30), at(c(4), 350, 90, 200, 30)},
         {1, 2, 3, 4}},
        {"equal places keep the given order", {at(c(5), 10, 10, 90, 30), at(c(4), 10, 10, 90, 30)}, {5, 4}},
        {"nothing", {}, {}},
    };
    for (const Case& k : cases) {
        std::vector<int> got;
        for (Ctl id : tabOrder(k.stops)) got.push_back(number(id));
        EXPECT_EQ(got, k.order) << k.name;
    }
}

// The stops of a page as the window takes them: every placed control but
// the labels.
std::vector<TabStop> stopsOf(const PageLayout& l, std::initializer_list<Ctl> skip, std::initializer_list<Ctl> dropDowns = {}) {
    std::vector<TabStop> out;
    for (const PagePlace& p : l) {
        if (std::find(skip.begin(), skip.end(), p.id) != skip.end()) continue;
        bool dd = std::find(dropDowns.begin(), dropDowns.end(), p.id) != dropDowns.end();
        out.push_back(at(p.id, p.x, p.y, p.w, p.h, dd));
    }
    return out;
}

TEST(TabOrder, TheCardListPage) {
    for (int W : {1040, 1920})
        for (int H : {596, 1040}) {
            PageLayout l = layoutCars(W, H);
            std::vector<TabStop> stops;
            for (const PagePlace& p : l)
                if (p.id != Ctl::CarsSearchLabel && !within(p.id, Ctl::CarsLabelFirst, Ctl::CarsLabelFirst + 7))
                    stops.push_back(at(p.id, p.x, p.y, p.w, p.h));
            std::vector<Ctl> want{Ctl::CarsSearch, Ctl::CarsList};
            for (int k = 0; k < 8; ++k) want.push_back(Ctl::CarsEditFirst + k);  // the card fields in their order, row by row
            for (int k = 0; k < 4; ++k) want.push_back(Ctl::CarsSave + k);
            EXPECT_EQ(tabOrder(stops), want) << W << "x" << H;
        }
}

TEST(TabOrder, TheGpsPageReadsRowByRow) {
    PageLayout l = pageLayout(Page::Gps, 1100, 700);
    std::vector<TabStop> stops = stopsOf(l, {}, {Ctl::Port, Ctl::Baud, Ctl::Rate});
    std::vector<Ctl> order = tabOrder(stops);
    ASSERT_EQ(order.size(), stops.size());
    // Port, its refresh button, then the baud rate row: never the baud
    // rate before the port because the port's list reaches down over it.
    auto pos = [&](Ctl id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    EXPECT_LT(pos(Ctl::Port), pos(Ctl::RefreshPorts));
    EXPECT_LT(pos(Ctl::RefreshPorts), pos(Ctl::Baud));
    EXPECT_LT(pos(Ctl::Baud), pos(Ctl::ConnectConfigure));
    EXPECT_LT(pos(Ctl::ConnectConfigure), pos(Ctl::Rate));
    EXPECT_LT(pos(Ctl::Rate), pos(Ctl::Disconnect));
}

}  // namespace
}  // namespace vt::view
