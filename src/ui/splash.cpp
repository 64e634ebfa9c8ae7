/*
 * Shows a start-up picture and blocks the caller until its window is gone. The stored picture is
 * decoded, resized and copied into a memory bitmap, which the window procedure blits on each
 * paint. The bitmap, window handle and painted flag are shared file state, so the bitmap has to be
 * ready before the window exists and is released after it. A private message loop runs until
 * WM_DESTROY clears the handle; the timer, a paint failure or a quit message leads there.
 */
#include "ui/splash.h"

#include <windows.h>

#include "app/app_state.h"
#include "platform/files.h"
#include "ui/resource_bytes.h"
#include "ui/resources.h"
#include "ui/window_state.h"
#include "view/splash_image.h"

namespace vt::ui {

namespace {

constexpr const wchar_t* kSplashClass = L"velTRACK.VEVO.Startup45";

struct SplashBitmap {
    HDC dc = nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ previous = nullptr;
    int w = 0, h = 0;
};
SplashBitmap bitmap;
HWND splashWindow = nullptr;
bool paintedOnce = false;

// Reads the calling thread's last error, so call it straight after the failing function, before
// another API call can overwrite it.
std::string lastError() { return systemErrorText(static_cast<int>(GetLastError())); }

std::string storedPicture() { return std::string(rcdata(kSplashResource)); }

// Returns an empty string on success, otherwise the error text. A failure can leave the bitmap
// half built, so the caller releases it in either case.
std::string prepareStartupBitmap(int w, int h) {
    auto px = view::startupPixels(storedPicture());
    if (!px) return px.error().message;
    view::Pixels sized = view::resizeStartupPixels(*px, w, h);
    bitmap.dc = CreateCompatibleDC(nullptr);
    if (!bitmap.dc) return "CreateCompatibleDC: " + lastError();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap.dib = CreateDIBSection(bitmap.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap.dib || !bits) return "CreateDIBSection: " + lastError();
    // At 32 bits a pixel a row takes exactly w * 4 bytes with no padding, so the pixels go over as
    // one block.
    std::copy(sized.bgr0.begin(), sized.bgr0.end(), static_cast<std::uint8_t*>(bits));
    bitmap.previous = SelectObject(bitmap.dc, bitmap.dib);
    if (!bitmap.previous || bitmap.previous == HGDI_ERROR) return "SelectObject: " + lastError();
    bitmap.w = w;
    bitmap.h = h;
    return {};
}

// Copes with a partly built bitmap. The old object is selected back first, because a bitmap still
// selected into a device context can't be deleted.
void releaseStartupBitmap() {
    if (bitmap.dc && bitmap.previous && bitmap.previous != HGDI_ERROR) SelectObject(bitmap.dc, bitmap.previous);
    if (bitmap.dib) DeleteObject(bitmap.dib);
    if (bitmap.dc) DeleteDC(bitmap.dc);
    bitmap = SplashBitmap{};
}

LRESULT CALLBACK startupProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (!dc) {
                splashLog("1.0.0: BeginPaint failed");
                PostMessageW(h, WM_CLOSE, 0, 0);
                return 0;
            }
            if (BitBlt(dc, 0, 0, bitmap.w, bitmap.h, bitmap.dc, 0, 0, SRCCOPY)) {
                if (!paintedOnce) {
                    paintedOnce = true;
                    splashLog("1.0.0: BitBlt OK (" + std::to_string(bitmap.w) + "x" + std::to_string(bitmap.h) + ")");
                }
            } else {
                splashLog("1.0.0: BitBlt failed: " + lastError() + "; splash skipped");
                PostMessageW(h, WM_CLOSE, 0, 0);
            }
            EndPaint(h, &ps);
            return 0;
        }
        // Claims the erase as done: the blit covers the client area, and a background fill would
        // flicker.
        case WM_ERASEBKGND: return 1;
        case WM_TIMER:
            KillTimer(h, 1);
            DestroyWindow(h);
            return 0;
        case WM_CLOSE: DestroyWindow(h); return 0;
        // Clearing the handle ends the splash loop. No quit message is posted here, since that
        // would reach the main loop too.
        case WM_DESTROY: splashWindow = nullptr; return 0;
        default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void splashLog(const std::string& text) {
    const std::string& dir = app().dataDir;
    if (dir.empty()) return;
    (void)writeFileAtomic(app().file("splash-diagnostic.txt"), text + "\r\n");
}

void showStartupSplash() {
    paintedOnce = false;
    int SW = GetSystemMetrics(SM_CXSCREEN), SH = GetSystemMetrics(SM_CYSCREEN);
    auto size = view::splashSize(SW, SH);
    if (!size) return;
    if (std::string err = prepareStartupBitmap(size->w, size->h); !err.empty()) {
        splashLog("1.0.0: " + err);
        releaseStartupBitmap();
        return;
    }
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = startupProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kSplashClass;
    if (!RegisterClassW(&wc)) {
        splashLog("1.0.0: RegisterClassW: " + lastError());
        releaseStartupBitmap();
        return;
    }
    int w = size->w, h = size->h;
    // Centred on the primary screen: a 960-wide picture on a 1920-wide screen starts at x = 480.
    splashWindow = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kSplashClass, L"velTRACK VEVO", WS_POPUP,
                                   (SW - w) / 2, (SH - h) / 2, w, h, nullptr, nullptr, inst, nullptr);
    if (!splashWindow) {
        splashLog("1.0.0: CreateWindowExW: " + lastError());
    } else {
        // The region's right and bottom edges are exclusive, hence the + 1. Once set, the region
        // belongs to the system, so it is deleted here only if setting it failed.
        HRGN rgn = CreateRoundRectRgn(0, 0, w + 1, h + 1, 18, 18);
        if (rgn && !SetWindowRgn(splashWindow, rgn, FALSE)) DeleteObject(rgn);
        ShowWindow(splashWindow, SW_SHOW);
        // Paints at once, without waiting for the message loop.
        UpdateWindow(splashWindow);
        // Without a timer nothing would close the window. Destroying it clears the handle
        // synchronously, so the loop below is never entered.
        if (!SetTimer(splashWindow, 1, 1900, nullptr)) DestroyWindow(splashWindow);
        MSG m;
        while (splashWindow) {
            BOOL r = GetMessageW(&m, nullptr, 0, 0);
            if (r == 0 || r == -1) {
                if (splashWindow) DestroyWindow(splashWindow);
                // The quit message belongs to the main loop.
                if (r == 0) PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // A class can be unregistered only once its windows are gone, which the loop has ensured.
    UnregisterClassW(kSplashClass, inst);
    releaseStartupBitmap();
}

}  // namespace vt::ui
