// One paint of the measurement page as the window does it (the shell, the
// chart and the dashboard into the off-screen bitmap, then one copy), with
// the program's own painters: a comparison of two 300-point runs, and a
// recording with its live preview curve and live panels, in both themes,
// at 1100 x 740 and maximised, and maximised on a 2880 x 1800 screen at
// 192 DPI.
// Cold: the first paint at a size (the off-screen bitmap and the shell made
// anew, as after a resize or a theme switch); warm: every later paint.
// Budget (Wine): one paint <= 16 ms.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/sample.h"
#include "ui/program.h"
#include "ui/run_display.h"
#include "ui/theme.h"
#include "ui/window_paint.h"
#include "ui/window_state.h"
#include "view/dpi_scale.h"
#include "view/layout_pro.h"

namespace {

using Clock = std::chrono::steady_clock;

vt::Json curve(double gain, int points) {
    vt::Json c = vt::Json::array();
    double t = 0;
    for (int i = 0; i < points; ++i, t += 0.04) {
        double rpm = 1800 + 10 * i, x = i / 300.0;
        double hp = gain * (40 + 110 * x - 20 * x * x);
        c.push_back(vt::Json{{"rpm", rpm}, {"hp", hp}, {"nm", hp * 7023.5 / rpm}, {"wheel_hp", hp * 0.9}, {"t", t}});
    }
    return c;
}

// `share`: the 95 % half-width of every point and peak, as a share of the
// value; 0 for a run stored without an interval.
vt::Run run(int id, const char* label, double gain, double share = 0) {
    vt::Run r;
    vt::Json c = curve(gain, 300);
    if (share > 0)
        for (vt::Json& p : c)
            for (const char* k : {"hp", "nm"}) {
                double x = vt::num(p, k);
                p[std::string(k) + "_lo"] = x * (1 - share);
                p[std::string(k) + "_hi"] = x * (1 + share);
            }
    r.fields = vt::Json{{"id", id},         {"vehicle_id", 3}, {"label", label}, {"demo", false},
                        {"profile", vt::Json{{"name", "Golf 1.9 TDI"}}},
                        {"result", vt::Json{{"curve", std::move(c)}, {"peak_hp", 130 * gain}, {"peak_nm", 300 * gain},
                                            {"coverage", 97.0}, {"coast_coverage", 80.0}}}};
    if (share > 0) {
        auto iv = [&](double x) { return vt::Json::array({x * (1 - share), x * (1 + share)}); };
        r.fields["result"]["uncertainty"] =
            vt::Json{{"peak_hp", iv(130 * gain)}, {"peak_nm", iv(300 * gain)}, {"wheel_hp", iv(117 * gain)}};
    }
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

enum class Scene { comparison, bands, recording, liveScreen };
const char* sceneName(Scene s) {
    return s == Scene::comparison ? "300-point comparison"
           : s == Scene::bands    ? "300-point comparison with both runs' 95 % bands"
           : s == Scene::recording ? "recording, live panels"
                                   : "recording, live screen";
}

void setScene(Scene s, int W, int H) {
    using namespace vt::ui;
    WindowState& w = win();
    w.width = W;
    w.height = H;
    w.page = Page::Run;
    w.chart = vt::view::proLayout(W, H).chart;
    w.cursorX = (w.chart.left + w.chart.right) / 2;
    vt::CaptureDriver& d = program().driver;
    RunDisplay& rd = runDisplay();
    if (s == Scene::comparison || s == Scene::bands) {
        w.capture = vt::CaptureState::idle;
        w.liveShown = false;
        w.cursorOverChart = true;
        d.currentRun = run(12, "MOD", 1.2, s == Scene::bands ? 0.035 : 0);
        d.refRun = run(9, "BASE", 1.0, s == Scene::bands ? 0.05 : 0);
        d.displayedCurve = vt::get(d.currentRun->result(), "curve");
        d.refCurve = vt::get(d.refRun->result(), "curve");
        rd.status = vt::Json{{"state", "online"}, {"capture", "idle"}, {"hz", 25.0}};
        return;
    }
    // A pull half done: 150 points of the live preview over the reference.
    w.capture = vt::CaptureState::recording;
    w.liveShown = s == Scene::liveScreen;
    w.cursorOverChart = false;
    d.currentRun.reset();
    d.refRun = run(9, "BASE", 1.0);
    d.refCurve = vt::get(d.refRun->result(), "curve");
    d.displayedCurve = curve(1.1, 150);
    vt::Sample latest;
    latest.setT(6.0);
    latest.setV(24.5);
    latest.setValid(true);
    latest.setSource("UBX");
    latest.sv = 14;
    latest.set(vt::Sample::kSv);
    rd.status = vt::Json{{"state", "online"}, {"capture", "recording"}, {"hz", 25.0}, {"rpm", 3300.0},
                         {"latest", vt::sampleToJson(latest)}};
    rd.gauges.gaugeSpeed = 88.2;
    rd.gauges.gaugeRpm = 3300;
}

// The painted frame as a 32-bit BMP, to compare the look of two builds.
void saveBmp(HDC dc, HBITMAP bmp, int W, int H, const std::string& path) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = W;
    bi.bmiHeader.biHeight = -H;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<unsigned char> px(static_cast<std::size_t>(W) * H * 4);
    if (!GetDIBits(dc, bmp, 0, H, px.data(), &bi, DIB_RGB_COLORS)) return;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4d42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = static_cast<DWORD>(fh.bfOffBits + px.size());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&fh, sizeof fh, 1, f);
        std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
        std::fwrite(px.data(), 1, px.size(), f);
        std::fclose(f);
    }
}

struct Target {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

}  // namespace

// usage: bench_paint [--save FOLDER]  (FOLDER gets each scene's last frame)
int main(int argc, char** argv) {
    using namespace vt::ui;
    std::string saveTo = argc > 2 && std::string(argv[1]) == "--save" ? argv[2] : "";
    startGraphics();
    createStartupFonts();
    for (bool light : {false, true}) {
        theme().light = light;
        initTheme();
        struct Size {
            int dpi, W, H;  // device pixels
        };
        // 1100 x 740 and maximised on 1920 x 1080 at 96 DPI; maximised on
        // 2880 x 1800 at 192 DPI (a 4K laptop at 200 %).
        for (Size sz : {Size{96, 1092, 713}, Size{96, 1920, 1017}, Size{192, 2880, 1763}})
            for (Scene scene : {Scene::comparison, Scene::bands, Scene::recording, Scene::liveScreen}) {
                int W = sz.W, H = sz.H;
                win().dpi = sz.dpi;
                setScene(scene, vt::view::toLogical(W, sz.dpi), vt::view::toLogical(H, sz.dpi));
                // The window's own surface, made once as the window has it.
                HDC screen = GetDC(nullptr);
                Target t;
                t.dc = CreateCompatibleDC(screen);
                t.bitmap = CreateCompatibleBitmap(screen, W, H);
                t.old = SelectObject(t.dc, t.bitmap);
                ReleaseDC(nullptr, screen);

                std::vector<double> cold, warm;
                PaintTimes steps;
                for (int i = 0; i < 12; ++i) {
                    releasePaintBuffers();
                    auto t0 = Clock::now();
                    paintWindow(t.dc, W, H);
                    cold.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
                const int n = 60;
                for (int i = 0; i < n; ++i) {
                    auto t0 = Clock::now();
                    paintWindow(t.dc, W, H, nullptr, &steps);
                    warm.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
                std::printf("%s, %s, %dx%d at %d DPI: warm median %.2f ms, worst %.2f ms; cold median %.2f ms, worst %.2f ms\n",
                            sceneName(scene), light ? "light" : "dark", W, H, sz.dpi, median(warm),
                            *std::max_element(warm.begin(), warm.end()), median(cold),
                            *std::max_element(cold.begin(), cold.end()));
                std::printf("    warm means: shell with status strip %.2f ms, chart %.2f ms, panels %.2f ms, live screen %.2f ms, copy %.2f ms\n",
                            steps.shell / n, steps.chart / n, steps.panels / n, steps.page / n, steps.copy / n);
                std::fflush(stdout);
                SelectObject(t.dc, t.old);
                if (!saveTo.empty()) {
                    const char* tag = scene == Scene::comparison ? "comparison"
                                      : scene == Scene::bands    ? "bands"
                                      : scene == Scene::recording ? "recording"
                                                                  : "live";
                    saveBmp(t.dc, t.bitmap, W, H,
                            saveTo + "/" + tag + "-" + (light ? "light" : "dark") + "-" + std::to_string(W) + ".bmp");
                }
                DeleteObject(t.bitmap);
                DeleteDC(t.dc);
            }
    }
    releasePaintBuffers();
    return 0;
}
