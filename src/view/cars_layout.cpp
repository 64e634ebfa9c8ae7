// The vehicle list page "cars": the search, the card list and the card's
// eight fields with the buttons that store, load and show it.
#include <algorithm>

#include "view/list_page_grid.h"
#include "view/page_layout.h"

namespace vt::view {

namespace {

constexpr int kCarsLabelW = 130;

// Up to a 1280 x 800 screen: the card list grows with the window; below it
// the eight fields, label beside field in two columns of four rows, and the
// buttons above the status line.
PageLayout stripBelow(int W, int H) {
    constexpr int kRow = 42, kListTop = 178;
    int buttons = H - 80;
    int fields = buttons - 10 - 4 * kRow;
    PageLayout out = {
        {Ctl::CarsSearchLabel, 28, 143, 125, 24},
        {Ctl::CarsSearch, 156, 135, 210, 35},
        {Ctl::CarsList, 28, kListTop, W - 56, std::max(fields - 12 - kListTop, 90)},
    };
    fields = std::max(fields, kListTop + 90 + 12);
    int column = (W - 85) / 2;
    for (int k = 0; k < 8; ++k) {
        int x = k % 2 == 0 ? 28 : 28 + (W - 56) / 2;
        int y = fields + kRow * (k / 2);
        out.push_back({Ctl::CarsLabelFirst + k, x, y + 6, kCarsLabelW, 24});
        out.push_back({Ctl::CarsEditFirst + k, x + kCarsLabelW + 5, y, column - kCarsLabelW - 5, 36});
    }
    buttons = std::max(buttons, fields + 4 * kRow + 10);
    for (int k = 0; k < 4; ++k) out.push_back({Ctl::CarsSave + k, (W - 56) * k / 4 + 28, buttons, (W - 95) / 4, 40});
    return out;
}

// A wide client: the list as tall as the page, the chosen card at its right
// as one column of eight aligned rows (label beside field, the fields as
// wide as a card's longest entries need), its four buttons under it.
PageLayout sideColumn(int W, int H) {
    const int S = sideColumnWidth(W, 440, 480);
    const int sx = W - kPageMargin - S;
    const int listW = sx - kSideGap - kPageMargin;
    constexpr int kTop = 178, kPitch = 44, kFieldH = 36;
    PageLayout out = {
        {Ctl::CarsSearchLabel, 28, 143, 125, 24},
        {Ctl::CarsSearch, 156, 135, std::min(listW - 128, 320), 35},
        {Ctl::CarsList, 28, kTop, listW, pageBottom(H) - kTop},
    };
    const int fieldX = sx + kCarsLabelW + 8;
    for (int k = 0; k < 8; ++k) {
        int y = kTop + kPitch * k;
        out.push_back({Ctl::CarsLabelFirst + k, sx, labelBeside(y, kFieldH, 24), kCarsLabelW, 24});
        out.push_back({Ctl::CarsEditFirst + k, fieldX, y, sx + S - fieldX, kFieldH});
    }
    const int half = (S - 10) / 2;
    int y = kTop + 8 * kPitch + 14;
    for (int k = 0; k < 4; ++k)
        out.push_back({Ctl::CarsSave + k, k % 2 == 0 ? sx : sx + half + 10, y + (k / 2) * 48, k % 2 == 0 ? half : S - half - 10, 40});
    return out;
}

}  // namespace

PageLayout layoutCars(int W, int H) { return sideColumnFits(W, H) ? sideColumn(W, H) : stripBelow(W, H); }

}  // namespace vt::view
