// PNG report benchmark: layout of a comparison report (SERIA against MOD of
// one car), then render + encode, the figure the budget is about (150 ms).
// usage: bench_png [ROUNDS] [OUT.png]   (OUT keeps the last picture)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/report_fixture.h"
#include "platform/files.h"
#include "reports/layout.h"
#include "reports/options.h"
#include "reports/png_encode.h"
#include "reports/png_render.h"

using namespace vt;

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::string out = argc > 2 ? argv[2] : "";
    Json rec = bench::comparisonRecord();
    auto ops = reportLayout(rec);
    if (!ops) {
        std::fprintf(stderr, "layout: %s\n", ops.error().message.c_str());
        return 1;
    }
    std::string target = out.empty() ? utf8(std::filesystem::temp_directory_path() / "bench_png.png") : out;
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

    // The first round pays for font loading; it is reported on its own.
    std::vector<double> t;
    for (int i = 0; i < rounds + 1; ++i) {
        auto t0 = clock::now();
        auto s = renderPNG(*ops, 842, 595, target);
        auto t1 = clock::now();
        if (!s) {
            std::fprintf(stderr, "renderPNG: %s\n", s.error().message.c_str());
            return 1;
        }
        t.push_back(ms(t1 - t0));
    }
    double first = t[0];
    t.erase(t.begin());
    std::sort(t.begin(), t.end());
    // Encode alone on a white page, to split the figure.
    Image white;
    white.width = 1684, white.height = 1190;
    white.rgba.assign(static_cast<std::size_t>(1684) * 1190 * 4, 255);
    auto e0 = clock::now();
    auto enc = encodePNG(white);
    auto e1 = clock::now();
    auto size = readFile(target);
    std::printf("ops %zu, picture 1684x1190, file %zu bytes\n", ops->size(), size ? size->size() : 0);
    std::printf("renderPNG (render + encode + write): first %.1f ms, median %.1f ms, min %.1f ms, max %.1f ms over %d\n",
                first, t[t.size() / 2], t.front(), t.back(), rounds);
    std::printf("encodePNG of a white page alone: %.1f ms (%zu bytes)\n", ms(e1 - e0), enc ? enc->size() : 0);
    std::printf("budget: 150 ms\n");
    if (out.empty()) (void)removeFile(target);
    return 0;
}
