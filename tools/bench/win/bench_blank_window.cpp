// Wine's own cost of a window program: one plain top-level window with a
// message loop, built and linked as velTRACK.exe is, and nothing else. What
// its process holds once the window is shown is the floor under the
// program's start memory (scripts/bench-window-memory.sh reads both).
// Closes on WM_CLOSE like the program.
#ifndef UNICODE
#define UNICODE  // as the program is built: the W forms throughout
#endif
#include <windows.h>

namespace {

LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"velTRACK.BenchBlank";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"blank", WS_OVERLAPPEDWINDOW, 0, 0, 1100, 740, nullptr, nullptr, inst,
                             nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
