#include "ui/controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "ui/card_surface.h"
#include "ui/draw.h"
#include "ui/dpi.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "view/caption_fit.h"
#include "view/contrast.h"
#include "view/shortcuts.h"
#include "ui/window_state.h"

namespace vt::ui {

namespace {

using view::blendColor;

void captionTooltip(HDC dc, HWND h, const Rect& room, const std::string& caption, HFONT font);

struct Interaction {
    bool hovered = false, pressed = false;
    double hover = 0, press = 0;
};
std::map<Ctl, Interaction>& interactions() {
    static std::map<Ctl, Interaction> m;
    return m;
}

bool isTab(Ctl id) { return (id >= Ctl::TabRun && id <= Ctl::TabGps) || id == Ctl::TabPerformance; }
Page tabPage(Ctl id) {
    switch (id) {
        case Ctl::TabRun: return Page::Run;
        case Ctl::TabVehicle: return Page::Save;
        case Ctl::TabArchive: return Page::Db;
        case Ctl::TabGps: return Page::Gps;
        default: return Page::Performance;
    }
}
bool onRunOrAll(Ctl id) {
    Tag t = tagOf(id);
    return t.is(Page::Run) || t.isAll();
}

double easeToward(double x, double target, double dt, double tau) {
    if (dt <= 0) return x;
    if (tau <= 0) return target;
    // Exponential approach, so the speed does not depend on how often the timer fires: from 0 to 1
    // with dt equal to tau gives about 0.63, and two half steps give the same.
    double y = (x - target) * std::exp(-dt / tau) + target;
    // Snaps to the exact target once within 0.015. Without this the level would creep on and the
    // callers' change tests would keep repainting.
    return std::abs(y - target) < 0.015 ? target : y;
}

void paintDropDown(HWND h, Ctl id, HDC dc, const RECT& rc) {
    const view::Palette& p = theme().pal;
    Rect r{rc.left, rc.top, rc.right, rc.bottom};
    fill(dc, r, tagOf(id).is(Page::Run) || onPageCard(id) ? p.card : p.background);
    bool focus = GetFocus() == h;
    bool enabled = IsWindowEnabled(h);
    gradientCard(dc, r, 8, blendColor(p.field, p.text, 0.035), p.field, focus ? p.accent : p.border);
    int n = GetWindowTextLengthW(h);
    std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(h, buf.data(), n + 1);
    buf.resize(static_cast<std::size_t>(n));
    leftText(dc, {r.left + 10, r.top, r.right - 26, r.bottom}, narrow(buf), theme().controlFont,
             enabled ? p.text : p.muted);
    int y = (r.top + r.bottom) / 2, R = r.right;
    GlyphPainter g(dc, enabled ? p.text : p.muted);
    g.line(R - 19, y - 2, R - 15, y + 2);
    g.line(R - 15, y + 2, R - 11, y - 2);
}

void paintCheck(HWND h, Ctl id, HDC dc, const RECT& rc) {
    const view::Palette& p = theme().pal;
    Rect r{rc.left, rc.top, rc.right, rc.bottom};
    fill(dc, r, tagOf(id).is(Page::Run) || onPageCard(id) ? p.card : p.background);
    bool enabled = IsWindowEnabled(h);
    bool on = SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
    bool focus = GetFocus() == h;
    int top = (r.top + r.bottom) / 2 - 9;
    Rect box{1, top, 19, top + 18};
    if (on) {
        gradientCard(dc, box, 6, p.accentFill, p.accentFill, p.accentFill);
        GlyphPainter g(dc, view::rgb(255, 255, 255));
        g.line(5, top + 9, 9, top + 13);
        g.line(9, top + 13, 15, top + 5);
    } else {
        gradientCard(dc, box, 6, p.field, p.field, focus ? p.accent : p.border);
    }
    int n = GetWindowTextLengthW(h);
    std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(h, buf.data(), n + 1);
    buf.resize(static_cast<std::size_t>(n));
    leftText(dc, {28, r.top, r.right, r.bottom}, narrow(buf), theme().controlFont, enabled ? p.text : p.muted);
    captionTooltip(dc, h, {28, r.top, r.right, r.bottom}, narrow(buf), theme().controlFont);
}

// Drop-downs and check boxes paint off-screen like the window, so a tick
// of timer 1 that touches them never flickers.
void paintSelf(HWND h, Ctl id) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = mem ? CreateCompatibleBitmap(dc, rc.right, rc.bottom) : nullptr;
    if (mem && bmp) {
        HGDIOBJ old = SelectObject(mem, bmp);
        {
            DpiScope dpi(mem, rc);
            PaintScope scope;
            if (kindOf(id) == Theming::combo)
                paintDropDown(h, id, mem, dpi.logicalRect());
            else
                paintCheck(h, id, mem, dpi.logicalRect());
        }
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
    }
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
    EndPaint(h, &ps);
}

// The drawn controls keep their own window procedure underneath ours. Not
// through SetWindowSubclass: Wine keeps its subclass chain in a window
// property, and every message to the control then asks the server for it,
// twice. A combo filled with 1,000 runs paid ~0.1 ms a message for that
// alone; a table in the process costs nothing.
struct Underneath {
    WNDPROC proc;
    Ctl id;
};
std::unordered_map<HWND, Underneath>& underneath() {
    static std::unordered_map<HWND, Underneath> m;
    return m;
}

LRESULT procUnderneath(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = underneath().find(h);
    if (it == underneath().end()) return DefWindowProcW(h, msg, wp, lp);
    // Copied out because erasing the entry below invalidates the iterator, while the call at the
    // end still needs the procedure.
    WNDPROC proc = it->second.proc;
    if (msg == WM_NCDESTROY) {
        // The last message: the window leaves the table, the handle may be reused.
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
        underneath().erase(it);
    }
    return CallWindowProcW(proc, h, msg, wp, lp);
}

void fitLabelCaption(HWND h);
void moveLabelTip(HWND h);

// No border, no scroll bar: nothing outside the client area to paint.
bool frameless(HWND h) {
    constexpr LONG frame = WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL;
    constexpr LONG edges = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
    return !(GetWindowLongW(h, GWL_STYLE) & frame) && !(GetWindowLongW(h, GWL_EXSTYLE) & edges);
}

LRESULT CALLBACK controlSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    // The default frame painting of a control without a frame paints
    // nothing, but it takes a window DC from the shared cache, and that DC
    // then stays with the control: Wine releases it when the control next
    // moves (three trips to the server and one to the X server, for every
    // control painted since the last layout pass).
    if (msg == WM_NCPAINT && frameless(h)) return 0;
    Ctl cid = ctlOf(static_cast<int>(id));
    Theming kind = kindOf(cid);
    if (kind == Theming::label) {
        // Whoever sets the text (the tick's GPS and weather states, a status
        // line) or the size, the label decides again whether it is cut.
        // A label that only moved keeps its fit: its tip, if it has one,
        // follows it (a layout pass moves dozens; measuring each took a
        // DC of its own, a trip to the window server).
        LRESULT r = procUnderneath(h, msg, wp, lp);
        if (msg == WM_WINDOWPOSCHANGED) {
            UINT flags = reinterpret_cast<const WINDOWPOS*>(lp)->flags;
            if (!(flags & SWP_NOSIZE) || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) fitLabelCaption(h);
            else if (!(flags & SWP_NOMOVE)) moveLabelTip(h);
        } else if (msg == WM_SETTEXT || msg == WM_SETFONT) {
            fitLabelCaption(h);
        }
        return r;
    }
    relayToTooltips(h, msg, wp, lp);
    if (kind == Theming::action) {
        Interaction& st = interactions()[cid];
        switch (msg) {
            case WM_MOUSEMOVE:
                if (!st.hovered) {
                    st.hovered = true;
                    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
                    TrackMouseEvent(&t);
                    InvalidateRect(h, nullptr, FALSE);
                }
                break;
            case WM_LBUTTONDOWN: st.pressed = true; break;
            case WM_KILLFOCUS: case WM_CANCELMODE: case WM_LBUTTONUP: case WM_CAPTURECHANGED: st.pressed = false; break;
            case WM_ENABLE: case WM_MOUSELEAVE:
                st.hovered = st.pressed = false;
                InvalidateRect(h, nullptr, FALSE);
                break;
            default: break;
        }
        return procUnderneath(h, msg, wp, lp);
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        paintSelf(h, cid);
        return 0;
    }
    LRESULT r = procUnderneath(h, msg, wp, lp);
    switch (msg) {
        case WM_SETFOCUS: case WM_KILLFOCUS: case WM_ENABLE: case WM_SETTEXT: case BM_SETCHECK: case WM_KEYDOWN:
        case WM_KEYUP: case WM_VSCROLL: case CB_RESETCONTENT: case CB_SETCURSEL: case WM_LBUTTONDOWN: case WM_LBUTTONUP:
            InvalidateRect(h, nullptr, FALSE);
            break;
        default: break;
    }
    return r;
}

LRESULT CALLBACK controlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto it = underneath().find(h);
    // A window that is not in the table has no stored procedure to call, so it gets the default
    // handling.
    if (it == underneath().end()) return DefWindowProcW(h, msg, wp, lp);
    return controlSubclass(h, msg, wp, lp, static_cast<UINT_PTR>(it->second.id), 0);
}

}  // namespace

// Each control paints with a DC of its own (CS_OWNDC) and not with one of
// its parent's (CS_PARENTDC, which makes every paint take a DC from the
// shared cache). A cached DC stays with the window that last painted with
// it, and when that window moves Wine gives the DC up: three trips to the
// server and one to the X server, which made every control moved by a
// layout pass cost 0.2 to 1 ms after a repaint. A DC of its own is only
// marked for a new visible region. Once per class, before it paints.
void paintWithOwnDc(HWND h, const std::wstring& cls) {
    static std::set<std::wstring> done;
    if (!done.insert(cls).second) return;
    ULONG_PTR style = GetClassLongPtrW(h, GCL_STYLE);
    SetClassLongPtrW(h, GCL_STYLE, (style | CS_OWNDC) & ~static_cast<ULONG_PTR>(CS_PARENTDC));
}

void modernize(Ctl id, HWND h, const wchar_t* cls, DWORD style) {
    std::wstring c = cls;
    // Not an edit: with a DC of its own the margins beside its text were
    // left unpainted (black) from the second paint on. An edit moved after
    // a repaint costs a tenth of a button's anyway.
    if (c != WC_LISTVIEWW && c != L"EDIT") paintWithOwnDc(h, c);
    if (c == L"EDIT") {
        setKind(id, Theming::edit);
        SendMessageW(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(px(7), px(7)));
        return;
    } else if (c == WC_LISTVIEWW) {
        setKind(id, Theming::report);
        return;
    } else if (c == L"STATIC" && (style & SS_TYPEMASK) == SS_LEFT) {
        setKind(id, Theming::label);
    } else if (c == L"COMBOBOX") {
        setKind(id, Theming::combo);
    } else if (c == L"BUTTON" && (style & BS_TYPEMASK) == BS_OWNERDRAW) {
        setKind(id, Theming::action);
    } else if (c == L"BUTTON" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
        setKind(id, Theming::check);
    } else {
        return;
    }
    // Once: a second wrap would find our own procedure underneath.
    if (underneath().contains(h)) return;
    LONG_PTR old = GetWindowLongPtrW(h, GWLP_WNDPROC);
    if (!old) return;
    underneath()[h] = Underneath{reinterpret_cast<WNDPROC>(old), id};
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProc));
}

bool kindButtonOn(Ctl id) {
    int sel = comboIndex(Ctl::RunKind);
    return (id == Ctl::Stock && sel == 1) || (id == Ctl::Modified && sel == 0);
}

namespace {

// The one tooltip control of the window: the words of the symbol buttons,
// and the whole caption of a button whose caption the painter had to cut
// with "…" at the window's size.
HWND tooltips = nullptr;
std::unordered_map<HWND, std::string> cutCaptions;

}  // namespace

// The tools are not subclassed by the tooltip control (TTF_SUBCLASS): Wine
// keeps that subclass in a window property, and every message to the tool
// then asked the server for it (~0.09 ms each, three or four per move of a
// control). The mouse messages it needs are handed over here instead.
void relayToTooltips(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!tooltips) return;
    switch (msg) {
        case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: {
            MSG m{h, msg, wp, lp, 0, {}};
            m.time = static_cast<DWORD>(GetMessageTime());
            DWORD pos = GetMessagePos();
            m.pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
            SendMessageW(tooltips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
            break;
        }
        default: break;
    }
}

namespace {

void tooltipFor(HWND h, const std::string& text, bool add) {
    if (!tooltips || !h) return;
    std::wstring t = wide(text);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = win().hwnd;
    ti.uId = reinterpret_cast<UINT_PTR>(h);
    ti.lpszText = t.data();
    SendMessageW(tooltips, add ? TTM_ADDTOOLW : TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void wholeCaptionTip(HWND h, const std::string& caption, bool cut) {
    if (!tooltips || view::symbolTooltip(ctlOf(GetDlgCtrlID(h)))) return;
    auto it = cutCaptions.find(h);
    if (cut && (it == cutCaptions.end() || it->second != caption)) {
        if (it != cutCaptions.end()) tooltipFor(h, it->second, false);
        tooltipFor(h, caption, true);
        cutCaptions[h] = caption;
    } else if (!cut && it != cutCaptions.end()) {
        tooltipFor(h, it->second, false);
        cutCaptions.erase(it);
    }
}

// The caption of a button or check box as its painter measures it, in the
// painter's 96-DPI DC.
void captionTooltip(HDC dc, HWND h, const Rect& room, const std::string& caption, HFONT font) {
    if (!tooltips) return;
    HGDIOBJ old = SelectObject(dc, font);
    bool cut = view::captionCut(extent(dc, caption), room.width());
    SelectObject(dc, old);
    wholeCaptionTip(h, caption, cut);
}

// Painted titles and labels are tools of the main window over a rectangle
// (device pixels), by a key of their own: a label lets the mouse through to
// the window (it is transparent to hit tests), so a tool of its own window
// would never see the pointer.
struct CutTitle {
    std::string caption;
    RECT at;
};
std::unordered_map<UINT_PTR, CutTitle> cutTitles;

void rectTip(UINT_PTR key, const RECT& device, const std::string& caption, bool cut) {
    if (!tooltips) return;
    auto it = cutTitles.find(key);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = win().hwnd;
    ti.uId = key;
    if (!cut) {
        if (it == cutTitles.end()) return;
        SendMessageW(tooltips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        cutTitles.erase(it);
        return;
    }
    std::wstring t = wide(caption);
    ti.uFlags = 0;
    ti.rect = device;
    ti.lpszText = t.data();
    if (it == cutTitles.end()) {
        SendMessageW(tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        cutTitles[key] = {caption, device};
        return;
    }
    // The place follows the window's size and the text what the program
    // set; a paint that changes neither sends nothing.
    if (!EqualRect(&it->second.at, &device)) {
        SendMessageW(tooltips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
        it->second.at = device;
    }
    if (it->second.caption != caption) {
        SendMessageW(tooltips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
        it->second.caption = caption;
    }
}

RECT labelRect(HWND h) {
    RECT at;
    GetClientRect(h, &at);
    MapWindowPoints(h, win().hwnd, reinterpret_cast<POINT*>(&at), 2);
    return at;
}

void moveLabelTip(HWND h) {
    auto it = cutTitles.find(reinterpret_cast<UINT_PTR>(h));
    if (it != cutTitles.end()) rectTip(it->first, labelRect(h), it->second.caption, true);
}

// A label the system draws: measured in device pixels with its own font.
// One line high, it does not wrap but ends in "…" (SS_ENDELLIPSIS) and
// shows its whole text as a tooltip; taller, it wraps as it always did.
void fitLabelCaption(HWND h) {
    int n = GetWindowTextLengthW(h);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    text.resize(static_cast<std::size_t>(std::max(0, GetWindowTextW(h, text.data(), n + 1))));
    RECT rc;
    GetClientRect(h, &rc);
    HDC dc = GetDC(h);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE ext{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ext);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    view::CaptionFit fit = view::fitLabel(ext.cx, tm.tmHeight, rc.right, rc.bottom);
    LONG style = GetWindowLongW(h, GWL_STYLE);
    LONG want = fit.oneLine ? style | SS_ENDELLIPSIS : style & ~static_cast<LONG>(SS_ENDELLIPSIS);
    if (want != style) {
        SetWindowLongW(h, GWL_STYLE, want);
        InvalidateRect(h, nullptr, TRUE);
    }
    // A hidden label (another page's) leaves no tip over the place it had.
    rectTip(reinterpret_cast<UINT_PTR>(h), labelRect(h), narrow(text), fit.cut && (style & WS_VISIBLE));
}

}  // namespace

void paintedCaptionTip(UINT_PTR key, const Rect& room, const std::string& caption, bool cut) {
    rectTip(key, pxRect(room), caption, cut);
}


void drawButton(const DRAWITEMSTRUCT& di) {
    DpiScope dpi(di.hDC, di.rcItem);
    PaintScope scope;
    const view::Palette& p = theme().pal;
    Ctl id = ctlOf(static_cast<int>(di.CtlID));
    HDC dc = di.hDC;
    RECT lr = dpi.logicalRect();
    Rect r{lr.left, lr.top, lr.right, lr.bottom};
    Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    bool disabled = di.itemState & ODS_DISABLED;
    bool selected = di.itemState & ODS_SELECTED;
    bool focus = di.itemState & ODS_FOCUS;
    Interaction& st = interactions()[id];
    double h = disabled ? 0 : st.hover;
    std::string caption = get(id);
    const view::Colour white = view::rgb(255, 255, 255);

    view::Colour base = p.background;
    if (onRunOrAll(id) || onPageCard(id)) base = p.card;
    if (isTab(id)) base = p.background;
    fill(dc, r, base);

    if (isTab(id)) {
        bool active = win().page == tabPage(id);
        bool hot = !active && (st.hovered || h > 0);
        if (active) {
            view::ButtonFill f = view::activeTabFill(p);
            gradientCard(dc, r, 10, f.top, f.bottom, f.border);
            int len = static_cast<int>((r.width() - 26) * win().tabProgress);
            fill(dc, {r.left + 13, r.bottom - 4, r.left + 13 + len, r.bottom - 1}, p.accent);
        } else if (hot) {
            surface(dc, r, 10, blendColor(p.background, p.text, 0.1 * h), p.border);
        }
        view::Colour tc = active ? white : hot ? p.text : p.muted;
        if (actionIcon(dc, id, r.left + 16, (r.top + r.bottom) / 2, tc))
            center(dc, {r.left + 25, inner.top, r.right - 1, inner.bottom}, caption, theme().buttonFont, tc);
        else
            center(dc, inner, caption, theme().buttonFont, tc);
        return;
    }

    bool primary = id == Ctl::Arm || id == Ctl::SaveVehicleRun;
    double pressLevel = std::max(st.press, selected ? 0.3 : 0.0);
    if (primary) {
        view::ButtonFill f = view::primaryFill(p, h, selected || st.press > 0 ? pressLevel : 0.0, disabled);
        gradientCard(dc, r, 12, f.top, f.bottom, f.border);
        int y = (r.top + r.bottom) / 2;
        {
            GlyphPainter g(dc, f.text);
            g.line(r.left + 16, y - 6, r.left + 25, y);
            g.line(r.left + 25, y, r.left + 16, y + 6);
            g.line(r.left + 16, y + 6, r.left + 16, y - 6);
        }
        center(dc, {r.left + 18, inner.top, inner.right, inner.bottom}, caption, theme().buttonFont, f.text);
        if (focus && !disabled) fill(dc, {r.left + 4, r.top + 4, r.right - 4, r.top + 5}, white);
        return;
    }

    view::Colour c = base;
    if (h > 0) c = blendColor(c, p.text, 0.12 * h);
    if (selected || st.press > 0) c = blendColor(c, p.text, 0.12 * pressLevel);
    if (!disabled) c = blendColor(c, p.text, 0.035);
    bool on = (id == Ctl::Stock || id == Ctl::Modified) && kindButtonOn(id);
    view::Colour tc = p.text;
    if (on) {
        view::ButtonFill f = view::kindOnFill(p, base);
        gradientCard(dc, r, 10, f.top, f.bottom, f.border);
        tc = f.text;
    } else if (!disabled) {
        gradientCard(dc, r, 10, blendColor(c, p.text, 0.065), blendColor(c, p.background, 0.12), blendColor(p.border, p.text, 0.08));
    } else {
        roundedRect(dc, r, 10, base, p.border);
        tc = p.muted;
    }
    if (!disabled && !on && h > 0) fill(dc, {r.left + 8, r.bottom - 4, r.right - 8, r.bottom - 3}, p.muted);
    Rect room = inner;
    if (r.width() > 112 && actionIcon(dc, id, r.left + 16, (r.top + r.bottom) / 2, tc)) room.left = r.left + 25;
    center(dc, room, caption, theme().buttonFont, tc);
    captionTooltip(dc, di.hwndItem, room, caption, theme().buttonFont);
    if (focus && !disabled) fill(dc, {r.left + 4, r.top + 4, r.right - 4, r.top + 5}, p.blue);
}

void drawComboItem(const DRAWITEMSTRUCT& di) {
    if (static_cast<int>(di.itemID) < 0) return;
    DpiScope dpi(di.hDC, di.rcItem);
    PaintScope scope;
    const view::Palette& p = theme().pal;
    RECT lr = dpi.logicalRect();
    Rect r{lr.left, lr.top, lr.right, lr.bottom};
    bool sel = di.itemState & ODS_SELECTED;
    fill(di.hDC, r, sel ? p.accentFill : p.field);
    LRESULT n = SendMessageW(di.hwndItem, CB_GETLBTEXTLEN, di.itemID, 0);
    std::wstring buf(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, L'\0');
    if (n > 0) SendMessageW(di.hwndItem, CB_GETLBTEXT, di.itemID, reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    leftText(di.hDC, {r.left + 9, r.top, r.right - 5, r.bottom}, narrow(buf), theme().controlFont,
             sel ? view::rgb(255, 255, 255) : p.text);
}

HBRUSH ctrlColor(HDC dc, HWND child, bool editOrList) {
    const Theme& t = theme();
    const view::Palette& p = t.pal;
    Ctl id = ctlOf(GetDlgCtrlID(child));
    SetTextColor(dc, p.text);
    if (editOrList) {
        SetBkColor(dc, p.field);
        return t.fieldBrush;
    }
    if (id == Ctl::EnginePower) SetTextColor(dc, p.accent);
    if (id == Ctl::Torque) SetTextColor(dc, p.blue);
    if (id == Ctl::GnssBadge || id == Ctl::StatusLine || id == Ctl::Quality || id == Ctl::RpmNote || id == Ctl::WeatherHeading) SetTextColor(dc, p.muted);
    Tag tag = tagOf(id);
    Page page = win().page;
    // The status line sits on the status band.
    bool card = tag.isAll() || id == Ctl::StatusLine;
    if (page == Page::Performance && ((id >= Ctl::PerfLabelFirst && id <= Ctl::PerfLabelFirst + 5) || (id >= Ctl::PerfValueFirst && id <= Ctl::PerfValueFirst + 5))) card = true;
    if (page == Page::Run && ((id >= Ctl::EnginePower && id <= Ctl::Speed) || id == Ctl::WeatherHeading || id == Ctl::WeatherLine)) card = true;
    if (page == Page::Run && tag.is(Page::Run) && (id <= Ctl::Comparison || id == Ctl::AutoNote || id == Ctl::WeatherNote)) card = true;
    if (onPageCard(id)) card = true;
    SetBkColor(dc, card ? p.card : p.background);
    return card ? t.cardBrush : t.backgroundBrush;
}

void animateControls(double elapsed) {
    for (auto& [id, st] : interactions()) {
        HWND h = control(id);
        if (!h) continue;
        bool enabled = IsWindowEnabled(h), shown = visible(id);
        double hover = easeToward(st.hover, st.hovered && enabled && shown ? 1.0 : 0.0, elapsed, 0.065);
        double press = easeToward(st.press, st.pressed && enabled ? 1.0 : 0.0, elapsed, 0.045);
        if (hover != st.hover || press != st.press) {
            st.hover = hover;
            st.press = press;
            InvalidateRect(h, nullptr, FALSE);
        }
    }
    WindowState& w = win();
    if (w.tabProgress < 1) {
        w.tabProgress = easeToward(w.tabProgress, 1, elapsed, 0.09);
        for (Ctl id : {Ctl::TabRun, Ctl::TabVehicle, Ctl::TabArchive, Ctl::TabGps, Ctl::TabPerformance})
            if (HWND h = control(id)) InvalidateRect(h, nullptr, FALSE);
    }
    if (w.pageFade < 1) w.pageFade = easeToward(w.pageFade, 1, elapsed, 0.09);
}

void addSymbolTooltips() {
    WindowState& w = win();
    HWND tip = tooltips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w.hwnd, nullptr, w.instance,
                               nullptr);
    if (!tip) return;
    for (Ctl id : controlIds()) {
        const char* text = view::symbolTooltip(id);
        HWND h = control(id);
        if (!text || !h) continue;
        std::wstring t = wide(text);
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = w.hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(h);
        ti.lpszText = t.data();
        SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    // Labels placed before the tooltip control existed get their tips now.
    for (Ctl id : controlIds())
        if (kindOf(id) == Theming::label)
            if (HWND h = control(id)) fitLabelCaption(h);
}
namespace {
// Every control the registry makes from here on is themed; registered before
// WinMain, so before the first control exists.
const bool themingRegistered = (setThemingStep(modernize), true);
}  // namespace

}  // namespace vt::ui
