#include "ui/shell.h"

#include "app/app_state.h"
#include "app/page_titles.h"
#include "ui/card_surface.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/page_hooks_internal.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/caption_fit.h"
#include "view/layout_pro.h"

namespace vt::ui {

namespace {

// The page's group cards. A card's title cut with "…" (the save page's
// photo box at 1100 x 740) shows itself whole as a tooltip over its band;
// the tips of a page left behind go with it.
constexpr UINT_PTR kCardTitleTips = 0x100;

void paintPageCards(HDC dc, const std::vector<view::PageCard>& cards) {
    const Theme& t = theme();
    const view::Palette& p = t.pal;
    static std::size_t titled = 0;
    std::size_t i = 0;
    for (const view::PageCard& c : cards) {
        UINT_PTR key = kCardTitleTips + i++;
        bool shown = c.r.width() > 0 && c.r.height() > 0;
        if (shown) roundedRect(dc, c.r, 10, p.card, p.border);
        if (!shown || c.title.empty()) {
            paintedCaptionTip(key, {}, {}, false);
            continue;
        }
        Rect band{c.r.left + 10, c.r.top + 6, c.r.right - 5, c.r.top + 28};
        std::string title(c.title);
        leftText(dc, band, title, t.smallFont, p.muted);
        HGDIOBJ font = SelectObject(dc, t.smallFont);
        bool cut = view::captionCut(extent(dc, title), band.width());
        SelectObject(dc, font);
        paintedCaptionTip(key, band, title, cut);
    }
    for (std::size_t j = i; j < titled; ++j) paintedCaptionTip(kCardTitleTips + j, {}, {}, false);
    titled = i;
}

}  // namespace

using view::blendColor;

void navTab(HDC dc, int l, int t, int r, int b, unsigned colour) {
    const view::Palette& p = theme().pal;
    gradientCard(dc, {l, t, r, b}, 10, blendColor(colour, p.text, 0.12), blendColor(colour, p.header, 0.35),
                 blendColor(colour, p.text, 0.13));
}

void paintProHeader(HDC dc, int W) {
    const view::Palette& p = theme().pal;
    // A vertical gradient band; plain GDI keeps it cheap on every paint.
    view::Colour top = blendColor(p.card, p.text, 0.035), bottom = p.header;
    // Twenty strips of 4 pixels: the first has factor 0, the last starts at y = 76 with 76 / 80 =
    // 0.95. The accent line of paintShell later covers rows 78 and 79.
    for (int y = 0; y < 80; y += 4) fill(dc, {0, y, W, y + 4}, blendColor(top, bottom, y / 80.0));
    if (!win().safeUi) carbonTexture(dc, {0, 0, 205, 78});
    solidPoly(dc, {{192, 0}, {204, 0}, {176, 78}, {164, 78}}, p.accentFill);
    solidPoly(dc, {{190, 0}, {195, 0}, {167, 78}, {162, 78}}, p.accent);
    if (W >= 1500) {
        int x0 = W - 340;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                // Keeps the six cells with an even sum, a chequered pattern. With W = 1500, x0 is
                // 1160, so row 1, column 1 starts at x = 1188, y = 35.
                if ((row + col) % 2) continue;
                int x = x0 + col * 22 + row * 6, y = 22 + row * 13;
                solidPoly(dc, {{x + 6, y}, {x + 20, y}, {x + 14, y + 9}, {x, y + 9}},
                          blendColor(p.header, p.text, 0.09 + 0.02 * (row + col)));
            }
    }
}

void paintShell(HDC dc, int W, int H) {
    const Theme& t = theme();
    const view::Palette& p = t.pal;
    WindowState& w = win();
    fill(dc, {0, 0, W, H}, p.background);
    paintProHeader(dc, W);
    logo(dc, 19, 12, t.wordmarkFont, false);
    HGDIOBJ old = SelectObject(dc, t.smallFont);
    text(dc, 22, 46, "D Y N O   /   1.0.0", p.muted);
    SelectObject(dc, old);
    fill(dc, {0, 78, W, 80}, p.accentFill);
    fill(dc, {0, H - 32, W, H}, p.card);

    if (w.page == Page::Run) {
        paintPageCards(dc, {});
        if (!w.liveShown) {
            view::ProLayout pro = view::proLayout(W, H);
            const view::Rect& f = pro.form;
            roundedRect(dc, f, 12, p.card, p.border);
            actionIcon(dc, Ctl::TabVehicle, f.left + 18, f.top + 17, p.muted);
            leftText(dc, {f.left + 34, f.top + 4, f.right - 8, f.top + 31}, "Konfiguracja pomiaru", t.buttonFont, p.text);
            fill(dc, {f.left + 12, f.top + 32, f.right - 12, f.top + 33}, p.border);
            surface(dc, pro.buttons, 10, p.card, p.border);
        }
        hooks::runPaint(PaintSlot::StatusStrip, dc, W, H);
    } else {
        HGDIOBJ o = SelectObject(dc, t.titleFont);
        text(dc, 28, 97, app().pageTitles.title(pageKey(w.page)), p.text);
        SelectObject(dc, o);
        // The page's group cards, under the field cards of the edits on them.
        paintPageCards(dc, shownPageCards());
    }
    if (w.page == Page::Performance) hooks::runPaint(PaintSlot::Performance, dc, W, H);

    for (Ctl id : controlIds()) {
        if (kindOf(id) != Theming::edit || !visible(id)) continue;
        Tag tag = tagOf(id);
        if (!tag.shownOn(w.page)) continue;
        view::Rect r = placedRect(id);
        bool focus = GetFocus() == control(id);
        // Flat in the field's colour: a single-line edit covers only the
        // middle band of its card, and a gradient would show above and
        // below it as a second shade.
        gradientCard(dc, r, 7, p.field, p.field, focus ? p.accent : p.border);
    }
}

}  // namespace vt::ui
