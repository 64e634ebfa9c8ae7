// velTRACK.exe: the start-up sequence of the core with the window's steps,
// and the message loop with the two keys of the measurement page.
#include <windows.h>
#include <commctrl.h>

#include <mutex>
#include <optional>
#include <thread>

#include "app/crash_log.h"
#include "app/guide.h"
#include "app/startup.h"
#include "capture/program_start.h"
#include "capture/global_lock.h"
#include "platform/args.h"
#include "reports/export_folder.h"
#include "store/database.h"
#include "ui/command.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/everyday.h"
#include "ui/frame.h"
#include "ui/archive_pages.h"
#include "ui/help.h"
#include "ui/page_hooks_internal.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/resources.h"
#include "ui/splash.h"
#include "ui/theme.h"
#include "ui/window_proc.h"
#include "ui/window_state.h"
#include "view/shortcuts.h"
#include "view/theme_palette.h"
#include "view/visibility_rules.h"

namespace vt::ui {

namespace {

// Tries three sources in turn: the icon resource of the program file, a 32 by 32 bitmap painted
// here, and the system's application icon when the bitmap or the icon made from it fails.
// registerWindow keeps the result in icon_, and createWindow uses it again.
HICON brandIcon(HINSTANCE inst) {
    if (HICON i = LoadIconW(inst, MAKEINTRESOURCEW(kIconResource))) return i;
    // An upside-down T on the dark brand colour, made in memory when the
    // program file lost its icon.
    BITMAPV5HEADER bh{};
    bh.bV5Size = sizeof bh;
    bh.bV5Width = 32;
    // The negative height makes the bitmap top-down, so px[y * 32 + x] counts rows from the top.
    // With a positive height the drawing would come out upside down.
    bh.bV5Height = -32;
    bh.bV5Planes = 1;
    bh.bV5BitCount = 32;
    bh.bV5Compression = BI_BITFIELDS;
    bh.bV5RedMask = 0x00FF0000;
    bh.bV5GreenMask = 0x0000FF00;
    bh.bV5BlueMask = 0x000000FF;
    bh.bV5AlphaMask = 0xFF000000;
    HDC dc = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bh), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, dc);
    if (!colour || !bits) return LoadIconW(nullptr, IDI_APPLICATION);
    auto* px = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The upright is 6 pixels wide over rows 6 to 21, and the crossbar 20 wide over rows
            // 22 to 26. Pixel (15, 10) is bar, (8, 10) is background and (8, 24) is bar again.
            bool bar = (x >= 13 && x <= 18 && y >= 6 && y < 22) || (x >= 6 && x <= 25 && y >= 22 && y <= 26);
            px[y * 32 + x] = bar ? 0xFFD32037u : 0xFF171A20u;
        }
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
    ICONINFO ii{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not an icon came
    // out.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

void installDriverHooks() {
    DriverHooks& dh = program().driver.hooks;
    dh.status = [](const std::string& text) { setStatus(text); };
    dh.alert = [](const std::string& text) { win().pendingAlert = text; };
    dh.refreshLists = [] { refreshLists(); };
    for (auto& f : hooks::table().driver) f(dh);
    // The live screen follows the capture on every tick, whatever the
    // status display of the page does with the snapshot.
    auto before = dh.displayBefore;
    dh.displayBefore = [before](const Json& st) {
        syncRunState();
        if (before) before(st);
    };
    auto after = dh.displayAfter;
    dh.displayAfter = [after](const Json& st) {
        if (after) after(st);
        syncRunState();
        updateLiveVisibility();
    };
}

bool anyFormListOpen() {
    for (Ctl id : {Ctl::Vehicle, Ctl::Drive, Ctl::RunKind, Ctl::Comparison})
        if (HWND h = control(id); h && SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0)) return true;
    return false;
}

// True when the message was handled here and must not be dispatched.
bool keyboard(const MSG& m) {
    WindowState& w = win();
    bool down = m.message == WM_KEYDOWN, up = m.message == WM_KEYUP;
    if (!down && !up) return false;
    bool repeat = (m.lParam & (1L << 30)) != 0;
    if (m.wParam == VK_SPACE && up && w.spaceLatch) {
        w.spaceLatch = false;
        return true;
    }
    if (m.wParam == VK_SPACE && down && w.spaceLatch) {
        if (repeat) return true;
        w.spaceLatch = false;
    }
    if (m.wParam == VK_F1) {
        if (down && !repeat && !w.modal)
            if (Status st = openGuide(); !st) showError(st.error());
        return true;
    }
    if (m.wParam == VK_ESCAPE && down && w.page == Page::Run && w.liveShown) {
        std::lock_guard<std::mutex> lock(globalLock());
        w.liveDismissed = true;
        syncRunState();
        updateLiveVisibility();
        return true;
    }
    if (down && !repeat && (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000)) {
        if (auto sc = view::ctrlShortcut(static_cast<char>(m.wParam), w.page)) {
            if (w.modal || w.tickRunning) return true;
            HWND target = control(sc->command);
            // A chord does what its button would: nothing while that is
            // disabled (no run to save, an export under way).
            if (target && IsWindowEnabled(target)) {
                if (Status st = command(sc->command, 0); !st)
                    showError(st.error());
                else if (sc->focusAfter != Ctl::None && control(sc->focusAfter) && w.page == Page::Db)
                    SetFocus(control(sc->focusAfter));
            }
            return true;
        }
    }
    if (m.wParam == VK_RETURN && down && !repeat) {
        HWND focus = GetFocus();
        Ctl button = focus && GetParent(focus) == w.hwnd ? view::enterButton(ctlOf(GetDlgCtrlID(focus))) : Ctl::None;
        if (button != Ctl::None) {
            if (w.modal || w.tickRunning) return true;
            if (Status st = command(button, 0); !st) showError(st.error());
            return true;
        }
    }
    if (m.wParam == VK_SPACE && down && w.page == Page::Run && !anyFormListOpen()) {
        w.spaceLatch = true;
        if (repeat || w.modal || w.tickRunning) return true;
        if (!armIdle()) return true;
        if (Status st = command(Ctl::Arm, 0); !st) showError(st.error());
        return true;
    }
    return false;
}

// Tries up to 300 times with 10 ms between, about three seconds in all, until no reader is left.
// After that the exit goes on and only a stage note tells of it.
void joinReaders() {
    gps& g = program().receiver;
    for (int i = 0; i < 300; ++i) {
        {
            std::lock_guard<std::mutex> lock(globalLock());
            g.close();
            g.reapReaders();
            if (g.readerCount() == 0) return;
        }
        // The sleep is outside the locked block, so a reader that needs the lock to finish can get
        // it between two tries.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    startupStage("exit: reader task still running");
}

class MainWindow final : public StartupWindow {
public:
    explicit MainWindow(StartupContext& ctx) : ctx_(ctx) {}

    Status initGraphics() override {
        WindowState& w = win();
        w.instance = GetModuleHandleW(nullptr);
        w.safeUi = ctx_.flags.safeUi;
        w.classicFrame = ctx_.flags.classicFrame;
        program().flags = ctx_.flags;
        program().programFile = ctx_.programFile;
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&icc);
        createStartupFonts();
        view::ThemeLoad t = view::loadTheme(ctx_.app.dataDir);
        // A theme that cannot be loaded is only noted. The start goes on with the light or dark
        // value that loadTheme returned.
        if (!t.stored) startupStage("theme: " + t.stored.error().message);
        theme().light = t.light;
        initTheme();
        if (!w.safeUi) startGraphics();
        return {};
    }

    void showSplash() override { showStartupSplash(); }

    Status registerWindow() override {
        WNDCLASSW wc{};
        // A DC of its own, as the controls have (see paintWithOwnDc): the
        // first control a layout pass moves would otherwise give up the
        // window's cached DC there and then.
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = win().instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        icon_ = brandIcon(win().instance);
        wc.hIcon = icon_;
        wc.lpszClassName = kWindowClass;
        if (!RegisterClassW(&wc)) return fail(kRegisterFailedText);
        return {};
    }

    Status createWindow() override {
        // 1100 x 740 in 96-DPI units: the primary screen's DPI decides the
        // pixels before the window exists; its own monitor's DPI after.
        win().dpi = systemDpi();
        int SW = GetSystemMetrics(SM_CXSCREEN), SH = GetSystemMetrics(SM_CYSCREEN);
        int w = px(1100), hgt = px(740);
        int x = (SW - w) / 2, y = (SH - hgt) / 2;
        if (x < 1) x = 0;
        if (y < 1) y = 0;
        HWND h = CreateWindowExW(0, kWindowClass, wide(kWindowTitle).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y,
                                 w, hgt, nullptr, nullptr, win().instance, nullptr);
        if (!h) return fail(kCreateFailedText);
        win().hwnd = h;
        win().dpi = dpiOf(h);
        SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
        SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
        return {};
    }

    void createControls() override {
        initUI();
        addSymbolTooltips();
        installDriverHooks();
        win().uiReady = true;
    }

    void layoutComplete() override {
        applyNativeFrameTheme(win().hwnd);
        ExportContext ec;
        auto reports = ensureReports(ec);
        reportsReady_ = static_cast<bool>(reports);
        if (!reports) setStatus(reports.error().message);
        loading_ = ctx_.databaseLoading;
        if (loading_) {
            if (reportsReady_) setStatus(kLoadingText);
        } else {
            startNotice();
        }
    }

    void showWindow() override {
        ShowWindow(win().hwnd, SW_SHOWMAXIMIZED);
        // Paints at once instead of waiting for the message loop to begin.
        UpdateWindow(win().hwnd);
    }

    void startTimers() override {
        HWND h = win().hwnd;
        // A timer of the thread, not the window's (every window timer but
        // the animation's is the tick): its messages only wake the loop,
        // which takes the loaded database over.
        if (loading_) loadTimer_ = SetTimer(nullptr, 0, 10, nullptr);
        SetTimer(h, kTickTimer, 250, nullptr);
        {
            std::lock_guard<std::mutex> lock(globalLock());
            autoGPS(program().receiver, ctx_.app, win().safeUi, [](const std::string& text) { setStatus(text); });
        }
        bool animate = !win().safeUi && SetTimer(h, kAnimationTimer, 50, nullptr);
        startupStage(animate ? "timers: tick 250 ms, animation 50 ms" : "timers: tick 250 ms, no animation");
    }

    int messageLoop() override {
        MSG m;
        int code = 0;
        for (;;) {
            BOOL r = GetMessageW(&m, nullptr, 0, 0);
            if (r == 0) {
                code = static_cast<int>(m.wParam);
                break;
            }
            if (r == -1) break;
            if (loading_) takeLoadedDatabase();
            if (keyboard(m)) continue;
            // Enter and Escape stay out of the dialog handling: it would turn
            // them into IDOK and IDCANCEL, which are the ids of the tabs
            // "Pomiar" and "Pojazd".
            bool enterOrEscape = m.message == WM_KEYDOWN && (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE);
            if (win().hwnd && !enterOrEscape && IsDialogMessageW(win().hwnd, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        joinReaders();
        // A way out that did not come through the close: the last store
        // asked for is waited for here.
        if (program().writer) program().writer->finish();
        {
            std::lock_guard<std::mutex> lock(globalLock());
            program().driver.stopRecoveryWrites();
        }
        stopGraphics();
        startupStage("exit");
        // Nothing is on its way to a file any more (the readers are gone,
        // the capture's copy is on disk, no report or catalog is being
        // written): the process ends here. Returning would free what a
        // day's work left in memory (the database, a loaded catalog) block
        // by block, which under Wine took longer than everything above; the
        // system takes it back at once. A report or a catalog still being
        // written is waited for by the normal way out, as before.
        if (!reportExport().running() && !catalogJobRunning()) ExitProcess(static_cast<UINT>(code));
        return code;
    }

private:
    // What the status line says at the start once the database is there.
    void startNotice() {
        if (!ctx_.app.startupNotice.empty()) {
            setStatus(ctx_.app.startupNotice);
        } else if (const Database& d = dbStore().db; reportsReady_ && d.runs.empty() && d.vehicles.empty()) {
            setStatus(kFirstStartHint);
        } else if (win().statusText == kLoadingText) {
            setStatus("");
        }
    }

    // The database loaded beside the window, taken over once it is done:
    // then the lists are filled, or the start ends as it would have ended
    // before the window (the error box of a file that cannot be read).
    void takeLoadedDatabase() {
        std::optional<StartupServices::LoadOutcome> out;
        {
            std::lock_guard<std::mutex> lock(globalLock());
            out = ctx_.services.finishDatabaseLoad();
        }
        if (!out) return;
        loading_ = false;
        if (loadTimer_) KillTimer(nullptr, loadTimer_);
        if (finishedDatabaseLoad(ctx_, *out) != 0) ExitProcess(1);
        std::lock_guard<std::mutex> lock(globalLock());
        adoptArchiveIndex();
        refreshLists();
        startNotice();
    }

    static constexpr const char* kLoadingText = "Wczytywanie bazy pomiarów…";
    StartupContext& ctx_;
    HICON icon_ = nullptr;
    bool loading_ = false, reportsReady_ = false;
    UINT_PTR loadTimer_ = 0;
};

}  // namespace

}  // namespace vt::ui

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace vt::ui;
    Program& p = program();
    auto info = [](const std::string& text) {
        MessageBoxW(nullptr, wide(text).c_str(), L"velTRACK", MB_ICONINFORMATION);
    };
    vt::StartupContext ctx{p.app, vt::startupServices(p.app, p.db, p.weather, info), vt::commandLine(0, nullptr), {}, {}, {}};
    ctx.services.prepareLoaded = prepareArchiveIndex;
    MainWindow w(ctx);
    return vt::startProgram(ctx, &w);
}
