// "Raport PDF + PNG" through the window: a click on 150 posted to a window
// run by the program's own window procedure and message loop, with timer 1
// at its 250 ms, until the export is collected and the captions are back.
// The clicks fall at every phase of timer 1, as a user's clicks do. The
// comparison page of the report benchmarks, four shop lines.
// Budget (Wine): 300 ms from the click to the files and the captions.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../report_fixture.h"
#include "platform/files.h"
#include "ui/everyday.h"
#include "ui/program.h"
#include "ui/window_proc.h"
#include "ui/window_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Dispatches messages until done() holds or the time is up; false on time-out.
template <class F>
bool pumpUntil(F done, std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    MSG m;
    while (!done()) {
        if (Clock::now() > end) return false;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    }
    return true;
}

}  // namespace

int main() {
    using namespace vt::ui;
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vt-bench-export-" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(dir / "data");

    Program& p = program();
    p.programFile = vt::utf8(dir / "velTRACK.exe");
    p.app.dataDir = vt::utf8(dir / "data");
    p.app.openReportsAfterExport = false;
    studio().current = vt::bench::shopStyle();
    p.driver.currentRun.emplace().fields = vt::bench::reportRun(12, "MOD", 1.18);
    p.driver.refRun.emplace().fields = vt::bench::reportRun(9, "BASE", 1.0);

    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = inst;
    wc.lpszClassName = L"velTRACK.BenchExport";
    if (!RegisterClassW(&wc)) return 1;
    HWND h = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, inst,
                             nullptr);
    if (!h) {
        std::printf("no window (a display is needed)\n");
        return 1;
    }
    WindowState& w = win();
    w.hwnd = h;
    w.instance = inst;
    SetTimer(h, kTickTimer, 250, nullptr);

    std::vector<double> click;
    const int rounds = 24;
    for (int i = 0; i < rounds; ++i) {
        // Let the click fall a different part of the way into timer 1's period.
        auto phase = std::chrono::milliseconds(250 * i / rounds + 40);
        auto wake = Clock::now() + phase;
        pumpUntil([&] { return Clock::now() >= wake; }, phase + std::chrono::seconds(1));
        auto t0 = Clock::now();
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(150, BN_CLICKED), 0);
        if (!w.exportRunning) {
            std::printf("the click started no export: %s\n", w.statusText.c_str());
            return 1;
        }
        if (!pumpUntil([&] { return !w.exportRunning; }, std::chrono::seconds(20))) {
            std::printf("the export was not collected\n");
            return 1;
        }
        click.push_back(ms(Clock::now() - t0));
    }
    std::printf("last status: %s\n", w.statusText.c_str());
    std::vector<double> sorted = click;
    std::sort(sorted.begin(), sorted.end());
    std::printf("Raport PDF + PNG through the window, click to files and captions back (%d clicks over timer 1's "
                "period): median %.1f ms, worst %.1f ms, best %.1f ms (budget 300 ms)\n",
                rounds, sorted[sorted.size() / 2], sorted.back(), sorted.front());
    KillTimer(h, kTickTimer);
    DestroyWindow(h);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
