#include "remote_window.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/wide.h"

namespace uidriver {

std::wstring W(const std::string& s) { return vt::wide(s); }
std::string U(const std::wstring& s) { return vt::narrow(s); }

HWND mainWindow() { return FindWindowW(kMainClass, nullptr); }

// Every message box text and every status line the driver meets goes, one
// line each, to the file named by UIDRIVER_WORDS when it is set: the
// end-to-end run checks them all against the rules of the window's words
// (tools/wordcheck), so a new message cannot bring a record key, an English
// word or a wrong plural back unnoticed.
void noteWords(const char* kind, const std::string& text) {
    static const std::wstring path = [] {
        wchar_t buf[1024] = {};
        DWORD n = GetEnvironmentVariableW(L"UIDRIVER_WORDS", buf, 1024);
        return n > 0 && n < 1024 ? std::wstring(buf, n) : std::wstring();
    }();
    if (path.empty() || text.empty()) return;
    std::string flat = text;
    for (char& c : flat)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::ofstream out(path.c_str(), std::ios::app | std::ios::binary);
    out << kind << '\t' << flat << '\n';
}

HWND waitMain(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (HWND h = mainWindow()) return h;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    failWith("main window not found");
}

HWND child(int id) {
    HWND m = waitMain(5);
    HWND c = GetDlgItem(m, id);
    if (!c) failWith("no control " + std::to_string(id));
    return c;
}

int number(const std::string& s) {
    try {
        return std::stoi(s, nullptr, 0);
    } catch (...) {
        failWith("not a number: " + s);
    }
}

double seconds(const Args& a, std::size_t i, double def) { return a.size() > i ? std::stod(a[i]) : def; }

std::string windowText(HWND h) {
    // WM_GETTEXT is marshalled between processes; GetWindowTextW is not
    // for windows of another process.
    LRESULT n = SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
    std::wstring buf(static_cast<std::size_t>(n) + 1, L'\0');
    LRESULT got = SendMessageW(h, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<std::size_t>(got));
    return U(buf);
}

std::wstring className(HWND h) {
    wchar_t buf[128] = {};
    GetClassNameW(h, buf, 127);
    return buf;
}

bool isVisible(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0; }

void postCommand(int id, int code) {
    HWND m = waitMain(5);
    HWND c = GetDlgItem(m, id);
    if (!c) failWith("no control " + std::to_string(id));
    PostMessageW(m, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(c));
}


// --- list views of another process --------------------------------------
// A list view answers LVM_GETITEMTEXTW and LVM_SETITEMSTATE only with
// memory in its own process: the structure and the text buffer are made
// there, written and read across.

bool isListView(HWND h) { return className(h) == WC_LISTVIEWW; }


int listColumns(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
}

// The cells of one row joined by two blanks, as the archive's run lines
// read; the header titles for row −1.
std::string listRow(HWND list, int row) {
    constexpr std::size_t kChars = 512;
    RemoteMemory mem(list, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
    std::string out;
    int cols = listColumns(list);
    for (int c = 0; c < cols; ++c) {
        std::wstring buf(kChars, L'\0');
        if (row < 0) {
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT;
            col.pszText = reinterpret_cast<wchar_t*>(mem.at() + sizeof(LVITEMW));
            col.cchTextMax = static_cast<int>(kChars);
            mem.write(0, &col, sizeof col);
            SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(mem.at()));
        } else {
            LVITEMW it{};
            it.iSubItem = c;
            it.pszText = reinterpret_cast<wchar_t*>(mem.at() + sizeof(LVITEMW));
            it.cchTextMax = static_cast<int>(kChars);
            mem.write(0, &it, sizeof it);
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(mem.at()));
        }
        mem.read(sizeof(LVITEMW), buf.data(), kChars * sizeof(wchar_t));
        buf.resize(wcsnlen(buf.data(), kChars));
        if (c > 0) out += "  ";
        out += U(buf);
    }
    return out;
}

// Adds the row to the selection (a posted LVM_SETITEMSTATE, after the clicks
// still queued), then waits until the list shows it selected. The
// structure stays in the program for its lifetime: a row that was selected
// already answers at once, before the posted message is read, and memory
// freed then would be read by the list afterwards.
void selectListRow(HWND list, int row) {
    RemoteMemory mem(list, sizeof(LVITEMW));
    mem.keep();
    LVITEMW it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    mem.write(0, &it, sizeof it);
    PostMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(mem.at()));
    bool done = waitFor(5, [&] { return SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0; });
    if (!done) failWith("row " + std::to_string(row) + " not selected");
}

// What a control says: its window text, or for a list view its selected
// rows (cells joined by two blanks, one row a line), as a drop-down says
// its chosen item.
std::string controlText(HWND h) {
    if (!isListView(h)) return windowText(h);
    std::string out;
    int i = -1;
    while ((i = static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0) {
        if (!out.empty()) out += "\n";
        out += listRow(h, i);
    }
    return out;
}

// The control that has the keyboard focus in the main window's thread, and
// its id (0 for none or the main window itself).
int focusedId(HWND main) {
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    DWORD tid = GetWindowThreadProcessId(main, nullptr);
    if (!GetGUIThreadInfo(tid, &gti) || !gti.hwndFocus || gti.hwndFocus == main) return 0;
    HWND f = gti.hwndFocus;
    // An edit inside a control (a drop-down's) counts as that control.
    while (f && GetParent(f) && GetParent(f) != main) f = GetParent(f);
    return f ? GetDlgCtrlID(f) : 0;
}

// Dialogs and message boxes of the program: top-level "#32770" windows of
// the main window's process.
HWND findDialog() {
    HWND m = mainWindow();
    DWORD pid = 0;
    if (m) GetWindowThreadProcessId(m, &pid);
    struct Ctx {
        DWORD pid;
        HWND found;
    } ctx{pid, nullptr};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(lp);
            DWORD p = 0;
            GetWindowThreadProcessId(h, &p);
            if (className(h) == L"#32770" && IsWindowVisible(h) && (c->pid == 0 || p == c->pid)) {
                c->found = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

std::string dialogText(HWND box) {
    std::string text;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (className(c) != L"Static") continue;
        std::string t = windowText(c);
        if (t.empty()) continue;
        if (!text.empty()) text += "\n";
        text += t;
    }
    return text;
}

int buttonId(const std::string& name) {
    if (name == "ok") return IDOK;
    if (name == "cancel") return IDCANCEL;
    if (name == "yes") return IDYES;
    if (name == "no") return IDNO;
    return number(name);
}

bool writeBmp(const std::string& path, int w, int h, const std::vector<std::uint8_t>& bgra) {
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    ih.biHeight = -h;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    ih.biCompression = BI_RGB;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(bgra.size());
    std::ofstream f(vt::wide(path).c_str(), std::ios::binary);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    f.write(reinterpret_cast<const char*>(&ih), sizeof ih);
    f.write(reinterpret_cast<const char*>(bgra.data()), static_cast<std::streamsize>(bgra.size()));
    return static_cast<bool>(f);
}

// The client area as it is on the screen (no window manager draws over it
// under Xvfb), or PrintWindow when the screen copy fails.
void screenshot(const std::string& path) {
    HWND m = waitMain(5);
    RECT rc;
    GetClientRect(m, &rc);
    POINT o{0, 0};
    ClientToScreen(m, &o);
    int w = rc.right, h = rc.bottom;
    if (w <= 0 || h <= 0) failWith("window has no client area");
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BOOL ok = BitBlt(mem, 0, 0, w, h, screen, o.x, o.y, SRCCOPY);
    if (!ok) ok = PrintWindow(m, mem, PW_CLIENTONLY);
    std::vector<std::uint8_t> px(static_cast<const std::uint8_t*>(bits),
                                 static_cast<const std::uint8_t*>(bits) + static_cast<std::size_t>(w) * h * 4);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    if (!ok) failWith("screen copy failed");
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    if (!writeBmp(path, w, h, px)) failWith("cannot write " + path);
    std::printf("%s %dx%d\n", path.c_str(), w, h);
}

// The status line (control 9) as it stands after a command.
void noteStatus() {
    HWND m = mainWindow();
    if (!m) return;
    if (HWND status = GetDlgItem(m, 9)) noteWords("status", windowText(status));
}

void need(const Args& a, std::size_t n, const char* usage) {
    if (a.size() < n + 1) failWith(std::string("usage: ") + usage);
}

}  // namespace uidriver
