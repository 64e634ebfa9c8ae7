/*
 * Describes the studio page twice over the same ids: studioControls says what each control is,
 * layoutStudio where it goes on a page of W by H. The cards and the preview area come from
 * studioGeometry, so a card moved there takes its controls' horizontal places along, but their
 * heights on the page are fixed in layoutStudio. previewMark then places a logo inside the preview
 * area.
 */
#include "view/studio_layout.h"

#include <algorithm>
#include <cstdio>

namespace vt::view {

PageTable studioControls() {
    using K = PageKind;
    const Page p = Page::Studio;
    PageTable t;
    for (int k = 0; k < 2; ++k) {
        // Each logo owns six consecutive ids from its base; layoutStudio uses the same offsets, so
        // a change here must be made there too.
        Ctl base = k == 0 ? Ctl::BannerCheck : Ctl::WatermarkCheck;
        t.push_back({base, K::Check, k == 0 ? "Banner" : "Znak wodny", p});
        t.push_back({base + 1, K::Button, "Wybierz PNG / JPG", p});
        t.push_back({base + 2, K::Label, "Rozmiar", p});
        PageControl size{base + 3, K::Trackbar, "", p};
        size.rangeMin = 1;
        size.rangeMax = 100;
        t.push_back(size);
        t.push_back({base + 4, K::Label, "Krycie", p});
        PageControl opacity{base + 5, K::Trackbar, "", p};
        opacity.rangeMin = 0;
        opacity.rangeMax = 100;
        t.push_back(opacity);
    }
    const char* shop[] = {"Firma", "Telefon", "E-mail", "WWW"};
    for (int i = 0; i < 4; ++i) t.push_back({Ctl::ShopLabelFirst + i, K::Label, shop[i], p, PageFont::Small});
    for (int i = 0; i < 4; ++i) {
        PageControl e{Ctl::ShopName + i, K::Edit, "", p};
        e.limit = kShopEditLimit;
        t.push_back(e);
    }
    const char* buttons[] = {"Wróć", "Eksport ustawień", "Import ustawień", "Domyślne", "Usuń grafiki"};
    for (int i = 0; i < 5; ++i) t.push_back({Ctl::StudioBack + i, K::Button, buttons[i], p});
    return t;
}

StudioGeometry studioGeometry(int W, int H) {
    StudioGeometry g;
    // The two logos' cards side by side, the workshop's lines in a card
    // across the page, then the preview, which takes what the height gives.
    const int cw = (W - 32 - 16) / 2;
    // For W = 1000, cw is 476: the cards span 16 to 492 and 508 to 984. An odd width adds its
    // spare pixel to the gap.
    g.logo[0] = {16, kPageTitleBottom, 16 + cw, 266};
    g.logo[1] = {W - 16 - cw, kPageTitleBottom, W - 16, 266};
    g.shop = {16, 276, W - 16, 361};
    // Needs H above 473; at or below that the area has no height and previewMark gives none.
    g.preview = {28, 373, W - 28, H - 100};
    return g;
}

PageLayout layoutStudio(int W, int H) {
    const StudioGeometry g = studioGeometry(W, H);
    PageLayout l;
    for (int k = 0; k < 2; ++k) {
        const Rect& c = g.logo[k];
        int x = c.left + 12, sliderX = x + 150, sliderW = c.right - 12 - sliderX;
        Ctl base = k == 0 ? Ctl::BannerCheck : Ctl::WatermarkCheck;
        l.push_back({base, x, 136, 160, 32});
        l.push_back({base + 1, x + 175, 136, 205, 34});
        l.push_back({base + 2, x, 184, 145, 30});
        l.push_back({base + 3, sliderX, 184, sliderW, 30});
        l.push_back({base + 4, x, 224, 145, 30});
        l.push_back({base + 5, sliderX, 224, sliderW, 30});
    }
    const int inner = g.shop.width() - 24;
    for (int i = 0; i < 4; ++i) {
        // Multiplying before dividing keeps rounding from adding up: for W = 1000, inner is 944
        // and the columns start at 28, 266, 505 and 743.
        int x = g.shop.left + 12 + (inner + 10) * i / 4;
        l.push_back({Ctl::ShopLabelFirst + i, x, 288, (inner + 10) / 4 - 10, 24});
        l.push_back({Ctl::ShopName + i, x, 314, (inner + 10) / 4 - 10, 35});
    }
    for (int i = 0; i < 5; ++i) l.push_back({Ctl::StudioBack + i, (W - 56) * i / 5 + 28, H - 83, (W - 90) / 5, 37});
    return l;
}

PreviewRect studioPreviewArea(int W, int H) {
    // Binding to a member keeps the whole temporary geometry alive until the return.
    const Rect& r = studioGeometry(W, H).preview;
    return {r.left, r.top, r.right, r.bottom};
}

std::optional<PreviewRect> previewMark(const PreviewRect& area, int k, const PreviewPicture& p) {
    int L = area.left, T = area.top, R = area.right, B = area.bottom;
    if (!(R > L && B > T) || p.width <= 0 || p.height <= 0) return std::nullopt;
    double f = k == 0 ? 0.28 : 0.78, g = k == 0 ? 0.19 : 0.7;
    // The smaller ratio fits the picture into its share of the area and keeps its proportions. For
    // k = 0, an area of 1000 by 500 and a picture of 400 by 100, the ratios are 0.7 and 0.95; size
    // 50 halves 0.7 to 0.35, about 140 by 35 pixels.
    double s = std::min(f * (R - L) / p.width, g * (B - T) / p.height) * p.size / 100.0;
    int w = static_cast<int>(p.width * s), h = static_cast<int>(p.height * s);
    if (k == 0) return PreviewRect{L + 5, T + 5, L + 5 + w, T + 5 + h};
    int x = (L + R - w) / 2, y = (T + B - h) / 2;
    return PreviewRect{x, y, x + w, y + h};
}

std::string settingsExportName(const CivilTime& c) {
    char buf[64];
    // Zero-padded fields from year down to second make the names sort by time.
    std::snprintf(buf, sizeof buf, "Konfiguracja-%04d%02d%02d-%02d%02d%02d.json", c.year, c.month, c.day, c.hour, c.minute,
                  c.second);
    return buf;
}

std::string sizeLabel(int percent) { return "Rozmiar " + std::to_string(percent) + "%"; }
std::string opacityLabel(int percent) { return "Krycie " + std::to_string(percent) + "%"; }

}  // namespace vt::view
