#include "ui/shell.h"

#include "app/app_state.h"
#include "app/page_titles.h"
#include "ui/card_surface.h"
#include "ui/draw.h"
#include "ui/page_hooks_internal.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/layout_pro.h"

namespace vt::ui {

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
    for (int y = 0; y < 80; y += 4) fill(dc, {0, y, W, y + 4}, blendColor(top, bottom, y / 80.0));
    if (!win().safeUi) carbonTexture(dc, {0, 0, 205, 78});
    solidPoly(dc, {{192, 0}, {204, 0}, {176, 78}, {164, 78}}, p.accentFill);
    solidPoly(dc, {{190, 0}, {195, 0}, {167, 78}, {162, 78}}, p.accent);
    if (W >= 1500) {
        int x0 = W - 340;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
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
        for (const view::PageCard& c : shownPageCards()) {
            if (c.r.width() <= 0 || c.r.height() <= 0) continue;
            roundedRect(dc, c.r, 10, p.card, p.border);
            if (!c.title.empty())
                leftText(dc, {c.r.left + 10, c.r.top + 6, c.r.right - 5, c.r.top + 28}, std::string(c.title), t.smallFont, p.muted);
        }
    }
    if (w.page == Page::Performance) hooks::runPaint(PaintSlot::Performance, dc, W, H);

    for (Ctl id : controlIds()) {
        if (kindOf(id) != Theming::edit || !visible(id)) continue;
        Tag tag = tagOf(id);
        if (!tag.shownOn(w.page)) continue;
        view::Rect r = placedRect(id);
        bool focus = GetFocus() == control(id);
        gradientCard(dc, r, 7, blendColor(p.field, p.text, 0.035), p.field, focus ? p.accent : p.border);
    }
}

}  // namespace vt::ui
