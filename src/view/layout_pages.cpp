/*
 * Computes each page's slots from the client size alone, without touching a window. The
 * measurement page builds on proForm and proLayout; the others use fixed offsets, with W moving or
 * stretching what follows the right edge. Only the archive page among those also follows H.
 * Divisions are integer, so columns may end a pixel or two short.
 */
#include "view/layout_pages.h"

#include <algorithm>

#include "view/layout_pro.h"

namespace vt::view {

namespace {

bool isFormDropDown(int id) { return id == 11 || id == 18 || id == 30; }

}  // namespace

Placement runPlacement(int W, int H) {
    Placement p;
    for (const auto& [id, r] : proForm(W, H)) {
        Slot s = slotOf(r);
        if (isFormDropDown(id)) s.h = 180;
        p.push_back({id, s});
    }
    ProLayout pro = proLayout(W, H);
    int x0 = pro.buttons.left, y0 = pro.buttons.top, x1 = pro.buttons.right;
    // Three columns with four gaps of 5, two of them used here: a width of 620 gives l = 200, with
    // buttons at x0 + 5 and x0 + 210.
    int l = (x1 - x0 - 20) / 3;
    p.push_back({150, {x0 + 5, y0 + 5, l, 38}});
    p.push_back({151, {x0 + l + 10, y0 + 5, l, 38}});
    int R = pro.chart.right, T = pro.chart.top;
    p.push_back({152, {R - 110, T + 7, 30, 25}});
    p.push_back({153, {R - 76, T + 7, 30, 25}});
    p.push_back({154, {R - 42, T + 7, 36, 25}});
    p.push_back({162, {W - 206, 20, 180, 42}});
    return p;
}

Placement savePlacement(int W, int /*H*/) {
    Placement p;
    // Starting at x = 250, the fields leave 35 pixels on the right until W reaches 935; from there
    // they stay 650 wide.
    int fw = std::min(W - 285, 650);
    p.push_back({40, {28, 130, W - 56, 25}});
    p.push_back({41, {28, 166, 210, 23}});
    p.push_back({42, {250, 163, fw, 220}});
    for (int i = 0; i < 8; ++i) {
        p.push_back({50 + i, {28, 212 + 40 * i, 215, 24}});
        p.push_back({60 + i, {250, 205 + 40 * i, fw, 34}});
    }
    p.push_back({72, {28, 534, W - 56, 25}});
    p.push_back({70, {250, 570, 255, 42}});
    p.push_back({71, {515, 570, 225, 42}});
    p.push_back({157, {760, 570, 130, 42}});
    p.push_back({158, {900, 570, 130, 42}});
    return p;
}

Placement dbPlacement(int W, int H) {
    Placement p;
    p.push_back({413, {W - 252, 94, 224, 31}});
    p.push_back({80, {28, 139, 72, 26}});
    p.push_back({340, {105, 132, 195, 34}});
    p.push_back({341, {308, 132, 116, 170}});
    p.push_back({342, {432, 132, 132, 210}});
    p.push_back({345, {W - 435, 132, 175, 34}});
    p.push_back({346, {W - 252, 132, 224, 34}});
    // Takes the height left over: it ends at H - 176, 3 pixels above control 160.
    p.push_back({81, {28, 178, W - 56, H - 354}});
    p.push_back({160, {28, H - 173, W - 56, 22}});
    p.push_back({86, {28, H - 150, W - 56, 23}});
    // 83 is two margins of 28 and three gaps of 9. At W = 1100, w is 254 and the last button ends
    // at 1071.
    int w = (W - 83) / 4;
    const int rows[2][4] = {{82, 343, 88, 344}, {170, 171, 313, 172}};
    const int ys[2] = {H - 125, H - 86};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) p.push_back({rows[r][k], {28 + (w + 9) * k, ys[r], w, 35}});
    return p;
}

Placement gpsPlacement(int W, int /*H*/, bool advanced) {
    Placement p = {
        {90, {28, 140, 145, 24}},      {91, {175, 134, 150, 250}},   {92, {335, 134, 160, 36}},
        {93, {28, 181, 145, 24}},      {94, {175, 175, 150, 250}},   {97, {335, 175, 160, 36}},
        {101, {505, 175, 220, 36}},    {95, {28, 222, 145, 24}},     {96, {175, 216, 150, 160}},
        {98, {335, 216, 160, 36}},     {99, {28, 260, W - 300, 32}}, {220, {W - 245, 255, 215, 34}},
        {130, {28, 293, W - 280, 26}}, {137, {28, 327, 270, 24}},    {138, {306, 321, 300, 34}},
        {132, {28, 363, 265, 29}},     {330, {306, 363, 205, 29}},   {134, {520, 363, W - 545, 29}},
        {136, {28, 395, W - 56, 24}},  {131, {28, 425, 390, 29}},    {135, {W - 294, 422, 266, 38}},
        {334, {W - 235, 292, 207, 29}}, {177, {735, 210, 245, 29}},  {178, {735, 327, W - 763, 29}},
        {179, {735, 134, W - 763, 29}}, {100, {28, 466, W - 415, 22}}, {133, {28, 492, 180, 22}},
        {20, {210, 485, 90, 32}},      {21, {310, 485, 90, 32}},     {19, {420, 485, 210, 32}},
        {24, {640, 485, 250, 32}},
    };
    // The grid fills downwards, three rows to a column. At W = 1100, i = 4 is column 1, row 1: g =
    // 346, label at (374, 560), edit at (610, 556).
    int f = W - 60;
    for (int i = 0; i < 8; ++i) {
        int g = f * (i / 3) / 3;
        p.push_back({110 + i, {g + 28, 526 + 34 * (i % 3), f / 3 - 115, 24}});
        p.push_back({120 + i, {g + f / 3 - 82, 522 + 34 * (i % 3), 98, 31}});
    }
    p.push_back({118, {425, 428, 135, 23}});
    p.push_back({128, {560, 422, 76, 34}});
    // The grid has already listed these six ids. The table is applied in order, so the second
    // slots win and this block must stay after the loop. The third pair goes on a row of its own.
    if (!advanced) {
        for (int i = 0; i < 3; ++i) {
            int dx = i == 1 ? (W - 56) / 2 : 0;
            p.push_back({114 + i, {dx + 28, i < 2 ? 480 : 523, 200, 25}});
            p.push_back({124 + i, {dx + 236, i < 2 ? 475 : 518, 125, 34}});
        }
    }
    return p;
}

Slot statusLineSlot(int W, int H) { return {20, H - 26, W - 40, 22}; }
Slot liveCancelSlot(int W, int H) { return {W - 160, H - 86, 140, 38}; }

// A 98 by 31 slot leaves a 92 by 23 edit, centred in the card.
Slot editInset(const Slot& s) { return {s.x + 3, s.y + 4, s.w - 6, s.h - 8}; }

// The steps fall at 680 and 710: a height of 700 gives 24, 740 gives 27.
int comboFieldHeight(int H) { return H <= 679 ? 21 : H <= 709 ? 24 : 27; }

}  // namespace vt::view
