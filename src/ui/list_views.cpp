/*
 * Runs virtual list views whose cells are fetched as they are drawn, paints rows and headers in
 * the theme's colours and reports selection changes once per burst. Setup stores a list's record
 * under its control id and puts a window procedure in front of the control's own. That procedure
 * draws the header and toggles rows on a plain click, while notifications that reach the parent
 * window go through reportNotify. A user's selection change posts one message, and its receiver
 * must call takePendingSelection before that list can post again. The records, quiet count and
 * pending set are shared without a lock, so everything belongs on the window's thread.
 */
#include "ui/list_views.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <set>

#include "ui/dpi.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"

namespace vt::ui {

namespace {

// A map keeps its nodes in place, so a pointer from reportList stays valid while further lists are
// added.
std::map<Ctl, ReportList>& lists() {
    static std::map<Ctl, ReportList> m;
    return m;
}
// A count, not a flag, so nested QuietSelection scopes work: the inner one ending takes it from 2
// to 1 and the list stays quiet.
int quiet = 0;
// Lists whose selection message is posted but not yet taken. Membership is what folds many item
// changes into one message.
std::set<Ctl> pendingSelection;
HIMAGELIST rowHeight = nullptr;
int rowHeightDpi = 0;

// A small image list is the one way a report list takes a row height: the
// rows are as high as its images. 26 units, room for the control font.
void applyRowHeight(HWND h) {
    // The image height is in device pixels, so a change of the window's DPI needs a new image
    // list. A failed creation leaves null and is tried again on the next call.
    if (!rowHeight || rowHeightDpi != win().dpi) {
        rowHeight = ImageList_Create(1, px(26), ILC_COLOR32, 1, 0);
        rowHeightDpi = win().dpi;
    }
    if (rowHeight) SendMessageW(h, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rowHeight));
}

void applyColours(HWND h) {
    const view::Palette& p = theme().pal;
    // This runs at the start of every paint of a list, so the colours are sent only when the
    // background differs from the palette's. The background stands for all three colours here.
    if (static_cast<COLORREF>(SendMessageW(h, LVM_GETBKCOLOR, 0, 0)) != p.field) {
        SendMessageW(h, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(p.field));
        SendMessageW(h, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(p.field));
        SendMessageW(h, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(p.text));
    }
}

// Sets the arrow bits that headerDraw later reads back. A new record has markedColumn -2 and
// sortColumn -1, so the first call always gets past the comparison.
void markSort(HWND list, ReportList& l) {
    if (l.markedColumn == l.sortColumn && l.markedReversed == l.sortReversed) return;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // Leaves before the marks are recorded, so a later call still sees a difference and tries
    // again.
    if (!header) return;
    l.markedColumn = l.sortColumn;
    l.markedReversed = l.sortReversed;
    for (int i = 0; i < static_cast<int>(l.columns.size()); ++i) {
        HDITEMW it{};
        it.mask = HDI_FORMAT;
        // The format is read first and only its arrow bits are changed, which keeps the column's
        // alignment. With sortColumn 2 and sortReversed false, column 2 gets HDF_SORTDOWN and the
        // others lose both bits; with -1 no column keeps a mark.
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
        it.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == l.sortColumn) it.fmt |= l.sortReversed ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
}

LRESULT customDraw(NMLVCUSTOMDRAW* cd) {
    const view::Palette& p = theme().pal;
    switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            applyColours(cd->nmcd.hdr.hwndFrom);
            // Without this answer the control sends no per-row stage, and the row colours below
            // would not be applied.
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT: {
            int row = static_cast<int>(cd->nmcd.dwItemSpec);
            // The state is asked of the list itself: with LVS_SHOWSELALWAYS the selected bit in
            // uItemState is not reliable.
            bool on = SendMessageW(cd->nmcd.hdr.hwndFrom, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
            if (on) {
                // The theme's selection, not the system's: white on the
                // accent fill, as the drop-downs show their chosen item.
                cd->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
                cd->clrText = RGB(255, 255, 255);
                cd->clrTextBk = p.accentFill;
            } else {
                cd->clrText = p.text;
                // Rows 1, 3, 5 and so on get a slight tint of the text colour; rows 0, 2, 4 keep
                // the plain field colour.
                cd->clrTextBk = row % 2 ? view::blendColor(p.field, p.text, 0.035) : p.field;
            }
            return CDRF_NEWFONT;
        }
        default: return CDRF_DODEFAULT;
    }
}

// The control's own window procedure for each subclassed list, to which listProc passes whatever
// it does not handle.
std::map<HWND, WNDPROC>& underneath() {
    static std::map<HWND, WNDPROC> m;
    return m;
}

// The header in the theme's colours: the card colour, the button font's
// weight in the muted colour, a hairline between columns and the sort mark
// as a drawn triangle.
LRESULT headerDraw(NMCUSTOMDRAW* cd) {
    const view::Palette& p = theme().pal;
    HDC dc = cd->hdc;
    switch (cd->dwDrawStage) {
        case CDDS_PREPAINT: {
            RECT all{};
            GetClientRect(cd->hdr.hwndFrom, &all);
            HBRUSH b = CreateSolidBrush(view::blendColor(p.card, p.text, 0.04));
            FillRect(dc, &all, b);
            DeleteObject(b);
            // Both flags are needed: one brings the stage for each column, the other the stage
            // after painting, where the filler is covered.
            return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        }
        case CDDS_POSTPAINT: {
            // Right of the last column the header paints its own filler (the
            // system's face colour or the visual style's white), after the
            // fill above: it is painted over in the header's colour, with
            // the hairline the columns stand on.
            HWND header = cd->hdr.hwndFrom;
            RECT all{};
            GetClientRect(header, &all);
            // The furthest right edge of any column, whatever their order. Columns ending at 120
            // and 200 in a header 260 wide leave 200 to 260 to paint.
            int right = all.left;
            int n = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                RECT r{};
                if (SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
                    right = std::max(right, static_cast<int>(r.right));
            }
            if (right < all.right) {
                RECT rest{right, all.top, all.right, all.bottom};
                HBRUSH b = CreateSolidBrush(view::blendColor(p.card, p.text, 0.04));
                FillRect(dc, &rest, b);
                DeleteObject(b);
                RECT base{right, all.bottom - 1, all.right, all.bottom};
                HBRUSH lb = CreateSolidBrush(p.border);
                FillRect(dc, &base, lb);
                DeleteObject(lb);
            }
            return CDRF_DODEFAULT;
        }
        case CDDS_ITEMPREPAINT: {
            RECT r = cd->rc;
            HBRUSH b = CreateSolidBrush(view::blendColor(p.card, p.text, 0.04));
            FillRect(dc, &r, b);
            DeleteObject(b);
            RECT line{r.right - 1, r.top + px(5), r.right, r.bottom - px(5)};
            HBRUSH lb = CreateSolidBrush(p.border);
            FillRect(dc, &line, lb);
            RECT base{r.left, r.bottom - 1, r.right, r.bottom};
            FillRect(dc, &base, lb);
            DeleteObject(lb);
            wchar_t text[128] = {};
            HDITEMW it{};
            it.mask = HDI_TEXT | HDI_FORMAT;
            it.pszText = text;
            // One less than the buffer, which starts zeroed, so the text is always terminated.
            it.cchTextMax = 127;
            SendMessageW(cd->hdr.hwndFrom, HDM_GETITEMW, cd->dwItemSpec, reinterpret_cast<LPARAM>(&it));
            HGDIOBJ old = SelectObject(dc, deviceFont(theme().buttonFont));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, p.muted);
            RECT tr{r.left + px(6), r.top, r.right - px(6), r.bottom};
            bool sorted = it.fmt & (HDF_SORTUP | HDF_SORTDOWN);
            // The text gives up this room so that a long title ends in an ellipsis before the
            // triangle, which is centred px(11) from the right edge.
            if (sorted) tr.right -= px(12);
            UINT align = (it.fmt & HDF_RIGHT) ? DT_RIGHT : DT_LEFT;
            DrawTextW(dc, text, -1, &tr, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            SelectObject(dc, old);
            if (sorted) {
                int cx = r.right - px(11), cy = (r.top + r.bottom) / 2, k = px(4);
                bool up = it.fmt & HDF_SORTUP;
                // Two base corners, then the tip. With k = 4 an upward mark has its base at cy + 2
                // and its tip at cy - 3; a downward one is the mirror image.
                POINT tri[3] = {{cx - k, up ? cy + k / 2 : cy - k / 2}, {cx + k, up ? cy + k / 2 : cy - k / 2},
                                {cx, up ? cy - k / 2 - 1 : cy + k / 2 + 1}};
                HBRUSH ab = CreateSolidBrush(p.accent);
                HGDIOBJ ob = SelectObject(dc, ab), op = SelectObject(dc, GetStockObject(NULL_PEN));
                Polygon(dc, tri, 3);
                // The brush must be out of the device context before it is deleted.
                SelectObject(dc, ob);
                SelectObject(dc, op);
                DeleteObject(ab);
            }
            // The column is fully drawn here; the default drawing would paint over it.
            return CDRF_SKIPDEFAULT;
        }
        default: return CDRF_DODEFAULT;
    }
}

// A click toggles the row under it and leaves the others as they are, as
// the list box of several selections did: a workshop picks two runs to
// compare without holding Ctrl. Shift and Ctrl keep the list's own ways.
LRESULT CALLBACK listProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    WNDPROC under = underneath()[h];
    // A header notifies its parent, which is the list and not the main window, so its custom draw
    // has to be caught here.
    if (msg == WM_NOTIFY) {
        auto* n = reinterpret_cast<NMHDR*>(lp);
        HWND header = reinterpret_cast<HWND>(SendMessageW(h, LVM_GETHEADER, 0, 0));
        if (n->hwndFrom == header && n->code == NM_CUSTOMDRAW) return headerDraw(reinterpret_cast<NMCUSTOMDRAW*>(lp));
    }
    bool single = GetWindowLongW(h, GWL_STYLE) & LVS_SINGLESEL;
    // A double click counts as a second click, so two quick clicks toggle the row twice and leave
    // it as it was.
    if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && !single && !(wp & (MK_CONTROL | MK_SHIFT))) {
        LVHITTESTINFO hit{};
        // The halves are cast to signed shorts because mouse coordinates can be negative.
        hit.pt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        int row = static_cast<int>(SendMessageW(h, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (row >= 0 && (hit.flags & LVHT_ONITEM)) {
            // The list's own handling of the click is skipped below, so the focus has to be given
            // here.
            SetFocus(h);
            bool on = SendMessageW(h, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
            LVITEMW it{};
            it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            it.state = (on ? 0 : LVIS_SELECTED) | LVIS_FOCUSED;
            SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
            // Passing the click on would let the list clear the other selected rows.
            return 0;
        }
    }
    return CallWindowProcW(under, h, msg, wp, lp);
}

}  // namespace

void setupReportList(Ctl id, ReportList list) {
    HWND h = control(id);
    if (!h) return;
    SendMessageW(h, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP | LVS_EX_INFOTIP);
    for (int i = 0; i < static_cast<int>(list.columns.size()); ++i) {
        const view::Column& c = list.columns[static_cast<std::size_t>(i)];
        std::wstring title = wide(c.title);
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        // A list view's first column is left-aligned whatever is asked, so the numeric alignment
        // starts at column 1.
        col.fmt = c.numeric && i > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        col.cx = px(c.minWidth);
        col.pszText = title.data();
        col.iSubItem = i;
        SendMessageW(h, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
    applyRowHeight(h);
    applyColours(h);
    // Subclassing twice would store listProc as its own predecessor, and the first message passed
    // on would recurse without end.
    if (!underneath().contains(h))
        underneath()[h] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProc)));
    // The stored record is replaced whole, including its shown widths and DPI, so the next fit
    // compares against what the caller passed.
    lists()[id] = std::move(list);
    markSort(h, lists()[id]);
}

ReportList* reportList(Ctl id) {
    auto it = lists().find(id);
    return it == lists().end() ? nullptr : &it->second;
}

void fitReportColumns(Ctl id, int width) {
    ReportList* l = reportList(id);
    HWND h = control(id);
    if (!l || !h) return;
    // Room for the vertical scroll bar and the border, so no column is
    // cut when the list scrolls.
    auto widths = view::columnWidths(l->columns, width - 22);
    // Widths are kept in unscaled units, so equal widths at another DPI still have to be sent. The
    // sort mark is checked even here, because it can change while the widths do not.
    if (widths == l->shownWidths && l->shownDpi == win().dpi) {
        markSort(h, *l);
        return;
    }
    // Every width set repaints the header and the rows: drawn once, after
    // the last.
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    if (l->shownDpi != win().dpi) applyRowHeight(h);
    for (std::size_t i = 0; i < widths.size(); ++i)
        SendMessageW(h, LVM_SETCOLUMNWIDTH, i, MAKELPARAM(px(widths[i]), 0));
    markSort(h, *l);
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    l->shownWidths = std::move(widths);
    l->shownDpi = win().dpi;
}

void setReportRows(Ctl id, int count, bool changed) {
    HWND h = control(id);
    if (!h) return;
    // Changing the count can make the control report selection changes during the call; these must
    // not count as the user's.
    QuietSelection q;
    // A refresh with the same count and unchanged texts sends no count, so the control keeps its
    // state. LVSICF_NOSCROLL keeps the scroll position when a count is sent.
    if (changed || SendMessageW(h, LVM_GETITEMCOUNT, 0, 0) != count)
        SendMessageW(h, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
    if (changed) InvalidateRect(h, nullptr, FALSE);
    if (ReportList* l = reportList(id)) markSort(h, *l);
}

QuietSelection::QuietSelection() { ++quiet; }
QuietSelection::~QuietSelection() { --quiet; }
bool selectionQuiet() { return quiet > 0; }

std::vector<int> selectedRows(Ctl id) {
    std::vector<int> out;
    HWND h = control(id);
    if (!h) return out;
    // Starting from -1 includes row 0 in the search, and the control answers -1 after the last
    // selected row, so the result is in ascending order.
    int i = -1;
    while ((i = static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0)
        out.push_back(i);
    return out;
}

int selectedCount(Ctl id) {
    HWND h = control(id);
    return h ? static_cast<int>(SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

bool rowSelected(Ctl id, int row) {
    HWND h = control(id);
    return h && SendMessageW(h, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
}

// Changes the selection but not the focus. The control reports the change like a user's, so a
// caller that wants no message holds a QuietSelection around it.
void selectRow(Ctl id, int row, bool on) {
    HWND h = control(id);
    if (!h) return;
    LVITEMW it{};
    it.stateMask = LVIS_SELECTED;
    it.state = on ? LVIS_SELECTED : 0;
    SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

bool reportNotify(const NMHDR* n, LRESULT& out) {
    Ctl id = ctlOf(static_cast<int>(n->idFrom));
    ReportList* l = reportList(id);
    // Both the id and the window must match a registered list; anything else is left to the
    // caller.
    if (!l || n->hwndFrom != control(id)) return false;
    out = 0;
    switch (n->code) {
        case LVN_GETDISPINFOW: {
            auto* d = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(n));
            if ((d->item.mask & LVIF_TEXT) && d->item.pszText && d->item.cchTextMax > 0) {
                std::string text;
                // The callback gets the row and column unchecked, while stored rows are checked
                // below and an index outside them gives an empty cell.
                if (l->cell) {
                    text = l->cell(d->item.iItem, d->item.iSubItem);
                } else if (d->item.iItem >= 0 && static_cast<std::size_t>(d->item.iItem) < l->rows.size()) {
                    const auto& row = l->rows[static_cast<std::size_t>(d->item.iItem)];
                    if (d->item.iSubItem >= 0 && static_cast<std::size_t>(d->item.iSubItem) < row.size())
                        text = row[static_cast<std::size_t>(d->item.iSubItem)];
                }
                std::wstring t = wide(text);
                // One character is kept for the terminator: a buffer of 260 takes at most 259
                // characters of text.
                std::size_t room = static_cast<std::size_t>(d->item.cchTextMax) - 1;
                if (t.size() > room) t.resize(room);
                t.copy(d->item.pszText, t.size());
                d->item.pszText[t.size()] = L'\0';
            }
            return true;
        }
        case LVN_COLUMNCLICK: {
            auto* v = reinterpret_cast<const NMLISTVIEW*>(n);
            if (l->headerClick) l->headerClick(v->iSubItem);
            return true;
        }
        case LVN_ITEMCHANGED:
        case LVN_ODSTATECHANGED: {
            bool selection = true;
            if (n->code == LVN_ITEMCHANGED) {
                auto* v = reinterpret_cast<const NMLISTVIEW*>(n);
                // Only a flip of the selected bit counts. A row that merely gains or loses the
                // focus changes other bits and is ignored. The cast is valid for LVN_ITEMCHANGED
                // alone, since LVN_ODSTATECHANGED carries another structure and reports a range of
                // rows.
                selection = (v->uChanged & LVIF_STATE) && ((v->uNewState ^ v->uOldState) & LVIS_SELECTED);
            }
            // One selection change from the user is many item changes (a
            // click clears the others first): the page hears of it once,
            // after the list has settled, as a list box's LBN_SELCHANGE.
            if (selection && !selectionQuiet() && pendingSelection.insert(id).second)
                PostMessageW(win().hwnd, kListSelectionMessage, static_cast<WPARAM>(number(id)), 0);
            return true;
        }
        case NM_CUSTOMDRAW:
            out = customDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(n)));
            return true;
        default: return false;
    }
}

void applyReportColours() {
    for (auto& [id, l] : lists())
        if (HWND h = control(id)) {
            applyColours(h);
            // Repainted even when applyColours sent nothing, because the row tints, selection fill
            // and header are drawn from the palette at paint time.
            InvalidateRect(h, nullptr, TRUE);
        }
}

// Erasing the mark is what lets the list post again; a message handled without this call would be
// the list's last.
bool takePendingSelection(Ctl id) { return pendingSelection.erase(id) > 0; }

namespace {
// The registry places and reads every control; what a report list adds to
// that is given to it here, before WinMain, so before the first list exists.
const bool reportHooksRegistered = (setReportHooks({fitReportColumns, selectedRows}), true);
}  // namespace

}  // namespace vt::ui
