#include "ui/registry.h"

#include <commctrl.h>

#include <algorithm>
#include <map>

#include "ui/dpi.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/layout_pages.h"

namespace vt::ui {

namespace {

struct Entry {
    HWND hwnd = nullptr;
    Tag tag = Tag::hidden();
    Theming kind = Theming::none;
    view::Rect rect;
    // What the window itself was last given, so a pass that changes
    // nothing for a control costs nothing: its device rectangle and the
    // drop-down's field height at its DPI. `pending`: placed while hidden,
    // moved when shown.
    RECT device{};
    bool moved = false;
    bool pending = false;
    int comboDpi = 0;
};

// The layout pass in progress (BeginDeferWindowPos), else null.
HDWP& batch() {
    static HDWP b = nullptr;
    return b;
}
struct Move {
    HWND hwnd;
    RECT to;
    UINT flags;
};
std::vector<Move>& batchMoved() {
    static std::vector<Move> v;
    return v;
}
bool& batchFailed() {
    static bool failed = false;
    return failed;
}
// Drop-downs and lists being resized, quiet until the pass is done (see
// apply).
std::vector<HWND>& batchQuieted() {
    static std::vector<HWND> v;
    return v;
}
bool quieted(HWND h) {
    const auto& q = batchQuieted();
    return std::find(q.begin(), q.end(), h) != q.end();
}
// A list is also hidden from the window server meanwhile: the list view
// keeps WM_SETREDRAW to itself under Wine, and the default handling is what
// takes WS_VISIBLE away (a resize of the hidden list costs a tenth). Not
// a drop-down: its list is a window of its own, moved either way, and
// hidden it took longer.
void quiet(HWND h, bool hide) {
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    if (hide) DefWindowProcW(h, WM_SETREDRAW, FALSE, 0);
}
void unquiet(HWND h) {
    if (!(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE)) DefWindowProcW(h, WM_SETREDRAW, TRUE, 0);
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
}
// Quiet no longer, before the pass ends, and painted again.
void endQuiet(HWND h) {
    auto& q = batchQuieted();
    q.erase(std::find(q.begin(), q.end(), h));
    unquiet(h);
    InvalidateRect(h, nullptr, TRUE);
}

std::map<Ctl, Entry>& entries() {
    static std::map<Ctl, Entry> m;
    return m;
}
std::vector<Ctl>& order() {
    static std::vector<Ctl> v;
    return v;
}

ThemingStep& themingStep() {
    static ThemingStep step = nullptr;
    return step;
}

ReportHooks& reportHooks() {
    static ReportHooks hooks;
    return hooks;
}

Entry* entry(Ctl id) {
    auto it = entries().find(id);
    return it == entries().end() ? nullptr : &it->second;
}

}  // namespace

WindowState& win() {
    static WindowState w;
    return w;
}

// The first call measures, the second converts; with an explicit length no terminator is counted.
// Embedded nulls are removed because Win32 would end the text at the first one.
std::wstring wide(std::string_view s) {
    std::wstring out;
    if (!s.empty()) {
        int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
        out.resize(static_cast<std::size_t>(n));
        MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    }
    std::erase(out, L'\0');
    return out;
}

std::string narrow(std::wstring_view s) {
    if (s.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

HWND makeControl(Ctl id, const wchar_t* cls, const std::string& caption, Tag tag, DWORD style) {
    WindowState& w = win();
    // While the window is being built, controls are born hidden: the first
    // page switch shows those of its page and leaves the rest, where a
    // control born visible would be shown and hidden again, each a trip to
    // the window server under Wine, for two hundred controls.
    DWORD born = w.uiReady ? style : style & ~static_cast<DWORD>(WS_VISIBLE);
    HWND h = CreateWindowExW(0, cls, wide(caption).c_str(), born, 0, 0, 100, 24, w.hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(number(id))), w.instance, nullptr);
    if (!h) return nullptr;
    if (!entry(id)) order().push_back(id);
    entries()[id] = Entry{h, tag, Theming::none, {}};
    // Not painted yet, so nothing to redraw for the font.
    setControlFont(h, theme().controlFont);
    if (themingStep()) themingStep()(id, h, cls, style);
    return h;
}

void setThemingStep(ThemingStep step) { themingStep() = step; }
void setReportHooks(ReportHooks hooks) { reportHooks() = hooks; }

HWND control(Ctl id) {
    Entry* e = entry(id);
    return e ? e->hwnd : nullptr;
}
const std::vector<Ctl>& controlIds() { return order(); }
Tag tagOf(Ctl id) {
    Entry* e = entry(id);
    return e ? e->tag : Tag::hidden();
}
void setTag(Ctl id, Tag tag) {
    if (Entry* e = entry(id)) e->tag = tag;
}
Theming kindOf(Ctl id) {
    Entry* e = entry(id);
    return e ? e->kind : Theming::none;
}
void setKind(Ctl id, Theming kind) {
    if (Entry* e = entry(id)) e->kind = kind;
}
view::Rect placedRect(Ctl id) {
    Entry* e = entry(id);
    return e ? e->rect : view::Rect{};
}

void set(Ctl id, const std::string& text) {
    HWND h = control(id);
    if (!h) return;
    if (get(id) == text) return;
    SetWindowTextW(h, wide(text).c_str());
}

std::string get(Ctl id) {
    HWND h = control(id);
    if (!h) return {};
    int n = GetWindowTextLengthW(h);
    std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
    int got = GetWindowTextW(h, buf.data(), n + 1);
    buf.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
    return narrow(buf);
}

namespace {

bool styleVisible(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0 || quieted(h); }

// The height of a single-line edit's line in 96-DPI units (0 for a
// multi-line edit): the font's cell, measured once per font (a DPI change
// makes new fonts), one unit over so the rounding of the placement never
// clips the descenders.
int singleLineHeight(HWND h) {
    if (GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE) return 0;
    // By DPI too: a font freed at a DPI change may leave its handle to the next.
    static std::map<std::pair<HFONT, int>, int> lines;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
    if (auto it = lines.find({font, win().dpi}); it != lines.end()) return it->second;
    HDC dc = GetDC(h);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    bool got = GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    if (!got) return 0;
    int line = (static_cast<int>(tm.tmHeight) * 96 + win().dpi - 1) / win().dpi + 1;
    lines[{font, win().dpi}] = line;
    return line;
}

// Gives the window what `place` recorded. Under Wine every move, column
// width and item height is a round trip to the window server, and a
// visible control moved on its own repaints there and then: a layout pass
// that moved every placed control, hidden ones too, and gave each
// drop-down its heights again took 33 ms at 192 DPI. So only what changed
// is sent, hidden controls wait until they are shown, and within a pass
// the visible moves go in one deferred batch without their own repaints
// (the pass invalidates the window once it is done).
void apply(Ctl id, Entry& e) {
    int dpi = win().dpi;
    view::Slot s = view::slotOf(e.rect);
    if (e.kind == Theming::edit) s = view::editInset(s, singleLineHeight(e.hwnd));
    RECT d = pxRect(view::rectOf(s));
    bool same = e.moved && EqualRect(&d, &e.device);
    // A resized drop-down moves its list and repaints itself there and then,
    // a resized list recounts its rows and scroll bars for the new size and
    // again for each column width it is then given (2 ms a drop-down, 20 ms
    // and more a list of 1,000 runs under Wine), unless they are quiet:
    // they catch up once, when the pass is done.
    bool hush = false;
    HDWP& b = batch();
    if (!same) {
        // A control only moved keeps its size: SWP_NOSIZE spares it the
        // resize. A drop-down needs this most: it is given the height of
        // its list, shrinks itself to its field on every resize and paints
        // itself there and then (4 to 8 ms each under Wine).
        bool sameSize = e.moved && d.right - d.left == e.device.right - e.device.left &&
                        d.bottom - d.top == e.device.bottom - e.device.top;
        e.device = d;
        e.moved = true;
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | (sameSize ? SWP_NOSIZE : 0u);
        hush = !sameSize && (e.kind == Theming::combo || e.kind == Theming::report) && !quieted(e.hwnd);
        if (hush) {
            quiet(e.hwnd, e.kind == Theming::report);
            batchQuieted().push_back(e.hwnd);
        }
        if (b) {
            batchMoved().push_back({e.hwnd, d, flags});
            if (!batchFailed()) {
                HDWP next = DeferWindowPos(b, e.hwnd, nullptr, d.left, d.top, d.right - d.left, d.bottom - d.top,
                                           flags | SWP_NOREDRAW | SWP_NOCOPYBITS | SWP_DEFERERASE);
                // A failed DeferWindowPos drops the whole batch: the pass
                // then moves each control itself at its end.
                if (next) b = next;
                else batchFailed() = true;
            }
        } else {
            SetWindowPos(e.hwnd, nullptr, d.left, d.top, d.right - d.left, d.bottom - d.top, flags);
        }
    }
    // The list itself skips widths it already has.
    if (e.kind == Theming::report && reportHooks().fit) reportHooks().fit(id, e.rect.width());
    if (e.kind == Theming::combo) {
        // The field and the list's items depend on the DPI alone: a new
        // height makes the drop-down resize and repaint itself there and then.
        if (dpi != e.comboDpi) {
            SendMessageW(e.hwnd, CB_SETITEMHEIGHT, 0, px(view::kComboItemHeight));
            SendMessageW(e.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), px(view::kComboFieldHeight));
        }
        e.comboDpi = dpi;
    }
    // Placed outside a pass: quiet for this placing alone (unless a pass
    // begun meanwhile, by what the list or drop-down sent, has ended it).
    if (hush && !b && quieted(e.hwnd)) endQuiet(e.hwnd);
}

}  // namespace

void place(Ctl id, int x, int y, int w, int h) {
    Entry* e = entry(id);
    if (!e) return;
    e->rect = {x, y, x + w, y + h};
    if (!styleVisible(e->hwnd)) {
        e->pending = true;
        return;
    }
    e->pending = false;
    apply(id, *e);
}

void placePage(const view::PageLayout& layout) {
    for (const view::PagePlace& p : layout) place(p.id, p.x, p.y, p.w, p.h);
}

PlacingPass::PlacingPass(int expected, bool quiet) {
    if (!batch()) {
        batch() = BeginDeferWindowPos(expected);
        owner_ = batch() != nullptr;
        batchMoved().clear();
        batchFailed() = false;
        // A drop-down given a new field height resizes and repaints itself
        // there and then (RDW_UPDATENOW), and again when it is moved: a few
        // milliseconds each under Wine. With the window's redraw off meanwhile
        // nothing paints until the pass is done. Switching it costs a walk
        // over every child, so only for a pass that needs it.
        HWND main = win().hwnd;
        if (owner_ && quiet && main && (GetWindowLongW(main, GWL_STYLE) & WS_VISIBLE)) {
            SendMessageW(main, WM_SETREDRAW, FALSE, 0);
            redrawOff_ = true;
        }
    }
}

PlacingPass::~PlacingPass() {
    if (!owner_) return;
    HDWP b = batch();
    batch() = nullptr;
    if (batchFailed()) {
        for (const Move& m : batchMoved())
            SetWindowPos(m.hwnd, nullptr, m.to.left, m.to.top, m.to.right - m.to.left, m.to.bottom - m.to.top,
                         m.flags | SWP_NOREDRAW | SWP_NOCOPYBITS | SWP_DEFERERASE);
    } else if (b) {
        EndDeferWindowPos(b);
    }
    bool hushed = !batchQuieted().empty();
    std::vector<HWND> done;
    done.swap(batchQuieted());
    for (HWND h : done) unquiet(h);
    // The moves asked for no repaint of their own: one invalidation of the
    // window and its children paints them at their new places (one trip
    // to the window server, where one per control was most of the pass).
    if (redrawOff_) SendMessageW(win().hwnd, WM_SETREDRAW, TRUE, 0);
    if ((redrawOff_ || hushed || !batchMoved().empty()) && win().hwnd)
        RedrawWindow(win().hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    batchMoved().clear();
    batchFailed() = false;
}

void enable(Ctl id, bool on) {
    HWND h = control(id);
    if (!h) return;
    if ((IsWindowEnabled(h) != FALSE) == on) return;
    EnableWindow(h, on ? TRUE : FALSE);
}

void fillCombo(Ctl id, const std::vector<std::string>& texts, int selected) {
    HWND h = control(id);
    if (!h) return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    for (const auto& t : texts) SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(t).c_str()));
    if (!texts.empty()) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

std::int64_t itemID(const std::vector<std::int64_t>& ids, Ctl id) {
    HWND h = control(id);
    if (!h) return 0;
    if (kindOf(id) == Theming::report) {
        std::vector<int> rows = reportHooks().selected ? reportHooks().selected(id) : std::vector<int>{};
        if (rows.size() != 1) return 0;
        int idx = rows.front();
        return idx >= 0 && static_cast<std::size_t>(idx) < ids.size() ? ids[static_cast<std::size_t>(idx)] : 0;
    }
    LRESULT idx = SendMessageW(h, CB_GETCURSEL, 0, 0);
    return idx >= 0 && static_cast<std::size_t>(idx) < ids.size() ? ids[static_cast<std::size_t>(idx)] : 0;
}

void showControl(Ctl id, bool on) {
    Entry* e = entry(id);
    if (!e || !e->hwnd) return;
    // Quiet in a pass still going on and now to be hidden: visible again
    // first (it counts as shown meanwhile), then hidden.
    if (!on && quieted(e->hwnd)) endQuiet(e->hwnd);
    // The style bit, not IsWindowVisible: before the main window is shown
    // every child counts as invisible and nothing would be hidden.
    if (styleVisible(e->hwnd) == on) return;
    // Placed while hidden: moved to its place before it appears (a hidden
    // window's move repaints nothing).
    if (on && e->pending) {
        e->pending = false;
        HDWP b = batch();
        batch() = nullptr;
        apply(id, *e);
        batch() = b;
    }
    ShowWindow(e->hwnd, on ? SW_SHOW : SW_HIDE);
}

bool visible(Ctl id) {
    HWND h = control(id);
    return h && styleVisible(h);
}

bool checked(Ctl id) {
    HWND h = control(id);
    return h && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void setChecked(Ctl id, bool on) {
    if (HWND h = control(id)) SendMessageW(h, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
int comboIndex(Ctl id) {
    HWND h = control(id);
    return h ? static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0)) : -1;
}

void setStatus(const std::string& text) {
    win().statusText = text;
    set(Ctl::StatusLine, text);
}

// The status line is set first because MessageBoxW returns only once the box is closed. Messages
// are dispatched meanwhile, so other handlers can run inside this call.
void showError(const std::string& text) {
    setStatus(text);
    MessageBoxW(win().hwnd, wide(text).c_str(), L"velTRACK", MB_ICONEXCLAMATION);
}

void showError(const Error& e) { showError(e.message); }

}  // namespace vt::ui
