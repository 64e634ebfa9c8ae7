/*
 * Builds page controls from tables, gives page logic one interface to them, and runs the file-open
 * dialog. createPage makes the windows and applies each row's font, limit, range and initial
 * check. RegistryAccess then finds a control by id on each call and chooses the messages by its
 * registered kind, so it holds no state of its own. List views keep their rows in a ReportList and
 * are told only the count, while list boxes hold their strings themselves. The dialog code loads
 * its library on first use and keeps the outcome.
 */
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <optional>

#include "ui/everyday.h"
#include "ui/dpi.h"
#include "ui/list_views.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"

namespace vt::ui {

namespace {

// LBS_NOTIFY makes the box report selection changes to its parent; LBS_NOINTEGRALHEIGHT keeps the
// exact height it is given instead of shrinking to whole rows.
constexpr DWORD kListBox = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
constexpr DWORD kReadOnlyText =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
constexpr DWORD kTrackbar = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_NOTICKS | TBS_HORZ;

// Null means that createPage sets no font for the control.
HFONT fontOf(view::PageFont f) {
    switch (f) {
        case view::PageFont::Small: return theme().smallFont;
        case view::PageFont::Title: return theme().titleFont;
        default: return nullptr;
    }
}

class RegistryAccess : public view::PageAccess {
public:
    std::string text(Ctl id) const override { return get(id); }
    void setText(Ctl id, const std::string& t) override { set(id, t); }
    bool checked(Ctl id) const override { return ui::checked(id); }
    void setChecked(Ctl id, bool on) override {
        if (ui::checked(id) != on) ui::setChecked(id, on);
    }
    void enable(Ctl id, bool on) override { ui::enable(id, on); }
    // Returns the first selected row, or -1 for no selection or no such control. Kinds other than
    // report and combo are treated as list boxes.
    int selection(Ctl id) const override {
        HWND h = control(id);
        if (!h) return -1;
        if (kindOf(id) == Theming::report) {
            auto rows = selectedRows(id);
            return rows.empty() ? -1 : rows.front();
        }
        bool list = kindOf(id) != Theming::combo;
        LRESULT r = SendMessageW(h, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
        return r < 0 ? -1 : static_cast<int>(r);
    }
    void setSelection(Ctl id, int row) override {
        HWND h = control(id);
        if (!h) return;
        if (kindOf(id) == Theming::report) {
            // As LB_SETCURSEL: the code's choice, told to no one.
            QuietSelection quiet;
            // The old selection is cleared first, so a negative row leaves nothing selected.
            selectRow(id, -1, false);
            if (row >= 0) selectRow(id, row, true);
            return;
        }
        bool list = kindOf(id) != Theming::combo;
        // A row of -1 clears the selection in both kinds of control.
        SendMessageW(h, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(row), 0);
        if (!list) InvalidateRect(h, nullptr, FALSE);
    }
    void clearList(Ctl id) override {
        if (ReportList* l = reportList(id)) {
            // The stored rows and the count shown must change together, here and in addCells.
            l->rows.clear();
            setReportRows(id, 0, true);
            return;
        }
        if (HWND h = control(id)) SendMessageW(h, LB_RESETCONTENT, 0, 0);
    }
    void addRow(Ctl id, const std::string& row) override { addCells(id, {row}, row); }
    // A list view takes the separate cells, a list box the ready-made row text. The converted
    // string lives until SendMessageW returns, which is enough because the box keeps its own copy.
    void addCells(Ctl id, const std::vector<std::string>& cells, const std::string& row) override {
        if (ReportList* l = reportList(id)) {
            l->rows.push_back(cells);
            setReportRows(id, static_cast<int>(l->rows.size()), true);
            return;
        }
        if (HWND h = control(id)) SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(row).c_str()));
    }
    // A missing control reads as 0, which cannot be told from a slider standing at 0.
    int position(Ctl id) const override {
        HWND h = control(id);
        return h ? static_cast<int>(SendMessageW(h, TBM_GETPOS, 0, 0)) : 0;
    }
    void setPosition(Ctl id, int pos) override {
        if (HWND h = control(id)) SendMessageW(h, TBM_SETPOS, TRUE, pos);
    }
};

}  // namespace

void createPage(const view::PageTable& table) {
    using K = view::PageKind;
    for (const view::PageControl& c : table) {
        HWND h = nullptr;
        switch (c.kind) {
            case K::Button: h = makeControl(c.id, L"BUTTON", c.caption, c.tag, kPushButton); break;
            case K::Check: h = makeControl(c.id, L"BUTTON", c.caption, c.tag, kCheckBox); break;
            case K::Label: h = makeControl(c.id, L"STATIC", c.caption, c.tag, kLabel); break;
            case K::Edit: h = makeControl(c.id, L"EDIT", c.caption, c.tag, kEdit); break;
            case K::ListBox: h = makeControl(c.id, L"LISTBOX", "", c.tag, kListBox); break;
            case K::ReportList: h = makeControl(c.id, WC_LISTVIEWW, "", c.tag, kReportListSingle); break;
            case K::MultiLineText: h = makeControl(c.id, L"EDIT", c.caption, c.tag, kReadOnlyText); break;
            case K::Trackbar: h = makeControl(c.id, TRACKBAR_CLASSW, "", c.tag, kTrackbar); break;
        }
        // A control that could not be made is skipped, and the rest of the page is still built.
        if (!h) continue;
        // setControlFont expects the 96-DPI font, so the theme's font is passed unscaled.
        if (HFONT f = fontOf(c.font)) setControlFont(h, f);
        if (c.kind == K::Check && c.checked) setChecked(c.id, true);
        if (c.kind == K::Edit && c.limit > 0) SendMessageW(h, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
        // MAKELPARAM packs both ends into 16 bits each, so larger range values would be cut.
        if (c.kind == K::Trackbar) SendMessageW(h, TBM_SETRANGE, TRUE, MAKELPARAM(c.rangeMin, c.rangeMax));
        if (c.kind == K::MultiLineText) setKind(c.id, Theming::none);  // its frame is its own, not an edit card
    }
}

view::PageAccess& pageControls() {
    static RegistryAccess a;
    return a;
}

namespace {

// The file dialogs' library is loaded when a dialog is first opened, not at
// start: comdlg32 brings the printing system along (winspool, and under
// Wine libcups with the TLS and Kerberos libraries behind it), some 3 MB of
// every start's memory for a dialog most sessions never open.
struct FileDialogs {
    // A null open means that no dialog can be shown, and loadError then holds the reason.
    decltype(&GetOpenFileNameW) open = nullptr;
    decltype(&CommDlgExtendedError) error = nullptr;
    DWORD loadError = 0;
};

const FileDialogs& fileDialogs() {
    // Runs once: a failed load is remembered too and not tried again. The library is never
    // released, because the pointers kept here lead into it.
    static const FileDialogs d = [] {
        FileDialogs f;
        HMODULE m = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (m) {
            f.open = reinterpret_cast<decltype(&GetOpenFileNameW)>(reinterpret_cast<void*>(GetProcAddress(m, "GetOpenFileNameW")));
            f.error = reinterpret_cast<decltype(&CommDlgExtendedError)>(
                reinterpret_cast<void*>(GetProcAddress(m, "CommDlgExtendedError")));
        }
        // Both functions are required, since without the error call a failed dialog would look
        // like a cancelled one.
        if (!f.open || !f.error) {
            f.open = nullptr;
            f.loadError = GetLastError() ? GetLastError() : ERROR_PROC_NOT_FOUND;
        }
        return f;
    }();
    return d;
}

}  // namespace

// There are three outcomes: a path, an empty optional when the user cancels, and an error made of
// failText and the code. A code of 127 is appended as "7F".
Result<std::optional<std::string>> openFileDialog(const OpenDialog& d, const char* failText) {
    const FileDialogs& dialogs = fileDialogs();
    auto failed = [&](DWORD code) {
        char text[32];
        std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(code));
        return fail(std::string(failText) + text);
    };
    if (!dialogs.open) return failed(dialogs.loadError);
    // The dialog reads this buffer as well as writing it; starting with NULs means no file name is
    // suggested.
    std::wstring buf(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = win().hwnd;
    // The system reads pairs of NUL-terminated strings up to an empty one.
    std::wstring filter = d.description + L'\0' + d.pattern + L'\0';
    // The NULs are added as single characters, because a string literal would end at its first
    // one. One filter gives description, NUL, pattern, NUL, and the NUL added last ends the list.
    if (!d.otherDescription.empty()) filter += d.otherDescription + L'\0' + d.otherPattern + L'\0';
    filter += L'\0';
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buf.data();
    ofn.nMaxFile = static_cast<DWORD>(buf.size());
    ofn.lpstrTitle = d.title.empty() ? nullptr : d.title.c_str();
    ofn.lpstrDefExt = d.defaultExt.empty() ? nullptr : d.defaultExt.c_str();
    ofn.lpstrInitialDir = d.initialDir.empty() ? nullptr : d.initialDir.c_str();
    // OFN_NOCHANGEDIR keeps browsing from changing the process's current directory, which relative
    // paths depend on.
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    BOOL ok;
    {
        // The scope covers only the dialog call, so the modal state has ended before the redraw
        // and on every return below.
        ModalScope modal;
        ok = dialogs.open(&ofn);
    }
    // Where the dialog was, the window draws itself again at once.
    RedrawWindow(win().hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (!ok) {
        DWORD code = dialogs.error();
        // Zero is how the library reports a cancelled dialog, so it is a success without a path.
        if (code == 0) return std::optional<std::string>();
        return failed(code);
    }
    // Going through c_str() stops at the first NUL; the string itself is still 32768 characters
    // long.
    return std::optional<std::string>(narrow(buf.c_str()));
}

}  // namespace vt::ui
