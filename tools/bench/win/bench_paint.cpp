// One paint of the measurement page as the window does it (the shell, the
// chart and the dashboard into an off-screen bitmap, then one copy), with
// the program's own painters, for a comparison of two 300-point runs.
// Budget (Wine): one paint <= 16 ms.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ui/page_hooks_internal.h"
#include "ui/program.h"
#include "ui/run_display.h"
#include "ui/shell.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/layout_pro.h"

namespace {

using Clock = std::chrono::steady_clock;

vt::Json curve(double gain) {
    vt::Json c = vt::Json::array();
    double t = 0;
    for (int i = 0; i < 300; ++i, t += 0.04) {
        double rpm = 1800 + 10 * i, x = i / 300.0;
        double hp = gain * (40 + 110 * x - 20 * x * x);
        c.push_back(vt::Json{{"rpm", rpm}, {"hp", hp}, {"nm", hp * 7023.5 / rpm}, {"wheel_hp", hp * 0.9}, {"t", t}});
    }
    return c;
}

vt::Run run(int id, const char* label, double gain) {
    vt::Run r;
    r.fields = vt::Json{{"id", id},         {"vehicle_id", 3}, {"label", label}, {"demo", false},
                        {"profile", vt::Json{{"name", "Golf 1.9 TDI"}}},
                        {"result", vt::Json{{"curve", curve(gain)}, {"peak_hp", 130 * gain}, {"peak_nm", 300 * gain},
                                            {"coverage", 97.0}, {"coast_coverage", 80.0}}}};
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    using namespace vt::ui;
    for (bool light : {false, true}) {
        theme().light = light;
        startGraphics();
        createStartupFonts();
        initTheme();
        for (bool dib : {false, true})
        for (auto [W, H] : {std::pair{1092, 713}, std::pair{1920, 1017}}) {
            WindowState& w = win();
            w.width = W;
            w.height = H;
            w.page = "run";
            w.chart = vt::view::proLayout(W, H).chart;
            w.cursorOverChart = true;
            w.cursorX = (w.chart.left + w.chart.right) / 2;
            vt::CaptureDriver& d = program().driver;
            d.currentRun = run(12, "MOD", 1.2);
            d.refRun = run(9, "BASE", 1.0);
            d.displayedCurve = vt::get(d.currentRun->result(), "curve");
            d.refCurve = vt::get(d.refRun->result(), "curve");

            HDC screen = GetDC(nullptr);
            std::vector<double> times, shellT, chartT, panelsT;
            for (int i = 0; i < 60; ++i) {
                auto t0 = Clock::now();
                HDC mem = CreateCompatibleDC(screen);
                HBITMAP bmp = dib ? nullptr : CreateCompatibleBitmap(screen, W, H);
                if (dib) {
                    BITMAPINFO bi{};
                    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
                    bi.bmiHeader.biWidth = W;
                    bi.bmiHeader.biHeight = -H;
                    bi.bmiHeader.biPlanes = 1;
                    bi.bmiHeader.biBitCount = 32;
                    void* bits = nullptr;
                    bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
                }
                HGDIOBJ old = SelectObject(mem, bmp);
                auto a = Clock::now();
                paintShell(mem, W, H);
                auto b = Clock::now();
                hooks::runPaint(PaintSlot::Chart, mem, W, H);
                auto c = Clock::now();
                hooks::runPaint(PaintSlot::Panels, mem, W, H);
                auto e = Clock::now();
                shellT.push_back(std::chrono::duration<double, std::milli>(b - a).count());
                chartT.push_back(std::chrono::duration<double, std::milli>(c - b).count());
                panelsT.push_back(std::chrono::duration<double, std::milli>(e - c).count());
                HDC target = CreateCompatibleDC(screen);
                HBITMAP tb = CreateCompatibleBitmap(screen, W, H);
                HGDIOBJ told = SelectObject(target, tb);
                BitBlt(target, 0, 0, W, H, mem, 0, 0, SRCCOPY);
                SelectObject(target, told);
                DeleteObject(tb);
                DeleteDC(target);
                SelectObject(mem, old);
                DeleteObject(bmp);
                DeleteDC(mem);
                times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            ReleaseDC(nullptr, screen);
            std::printf("paint of the measurement page, 300-point comparison, %s, %dx%d, %s: median %.2f ms, worst %.2f ms\n",
                        light ? "light" : "dark", W, H, dib ? "DIB section" : "compatible bitmap", median(times), *std::max_element(times.begin(), times.end()));
            std::printf("    shell with status bar %.2f ms, chart %.2f ms, panels %.2f ms (medians)\n", median(shellT),
                        median(chartT), median(panelsT));
        }
    }
    return 0;
}
