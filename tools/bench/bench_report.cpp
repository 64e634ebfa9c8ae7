// Report benchmark: layout + PDF of a comparison report (SERIA against MOD of
// one car, shop lines, contact line, vehicle photo), the figure the budget is
// about (5 ms); then the same with both logos enabled, which adds a decode,
// a composite and a JPEG encode per logo; and the SVG for comparison.
// usage: bench_report [ROUNDS] [OUT]   (OUT.pdf and OUT.svg keep the last report)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/report_fixture.h"
#include "platform/files.h"
#include "reports/image_info.h"
#include "reports/layout.h"
#include "reports/options.h"
#include "reports/pdf.h"
#include "reports/svg.h"

using namespace vt;

// A picture with some structure, so the JPEG coder has real work.
static Image picture(int w, int h) {
    Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 255);
            p[3] = 255;
        }
    return img;
}

struct Figures {
    double median, best;
};

static Figures measure(int rounds, const std::function<void()>& fn) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::string out = argc > 2 ? argv[2] : "";
    Json rec = bench::comparisonRecord();
    auto photo = encodeJpeg(picture(640, 360), 82);
    if (!photo) return 1;
    rec["report_photo"] = Json::binary(*photo);

    std::size_t ops = 0, bytes = 0;
    bool failed = false;
    auto layoutOnly = measure(rounds, [&] {
        auto r = reportLayout(rec);
        if (!r) failed = true;
        else ops = r->size();
    });
    auto layoutPdf = measure(rounds, [&] {
        auto r = reportLayout(rec);
        if (!r) failed = true;
        else bytes = pdfDocument(*r).size();
    });
    auto layoutSvg = measure(rounds, [&] {
        auto r = reportLayout(rec);
        if (!r) failed = true;
        else svgDocument(*r);
    });

    // A Czech customer's car on its card: the name needs the second font
    // pair, and the header carries plate, VIN and customer.
    Json czech = rec;
    for (Json* r : {&czech, &czech["report_reference"]}) (*r)["profile"]["name"] = "Škoda Octavia III 2.0 TDI Četně";
    czech["report_vehicle"] = {{"plate", "1AB 2345 / TMBJJ7NE8J0123456"}, {"customer", "Jiří Dvořák, Ústí nad Labem"}};
    auto czechPdf = measure(rounds, [&] {
        auto r = reportLayout(czech);
        if (!r) failed = true;
        else pdfDocument(*r);
    });

    Json branded = rec;
    options style = bench::shopStyle();
    auto logo = encodeJpeg(picture(800, 300), 90);
    auto mark = encodeJpeg(picture(1200, 1200), 90);
    if (!logo || !mark) return 1;
    style.Logos[0] = {true, 80, 100, *logo};
    style.Logos[1] = {true, 65, 20, *mark};
    branded["style"] = styleRecord(style);
    // The first report with these logos decodes and re-encodes them; later
    // ones find the printed logos in the layout's cache.
    auto brandedCold = measure(1, [&] {
        auto r = reportLayout(branded);
        if (!r) failed = true;
        else pdfDocument(*r);
    });
    auto brandedPdf = measure(rounds, [&] {
        auto r = reportLayout(branded);
        if (!r) failed = true;
        else pdfDocument(*r);
    });
    if (failed) {
        std::fprintf(stderr, "layout failed\n");
        return 1;
    }

    std::printf("comparison report, %zu ops, PDF %zu bytes, %d rounds\n", ops, bytes, rounds);
    std::printf("  layout            median %7.3f ms  best %7.3f ms\n", layoutOnly.median, layoutOnly.best);
    std::printf("  layout + PDF      median %7.3f ms  best %7.3f ms   (budget 5 ms)\n", layoutPdf.median, layoutPdf.best);
    std::printf("  layout + SVG      median %7.3f ms  best %7.3f ms\n", layoutSvg.median, layoutSvg.best);
    std::printf("  Czech name + card, layout + PDF (second font pair) median %7.3f ms  best %7.3f ms\n",
                czechPdf.median, czechPdf.best);
    std::printf("  with both logos (800x300, 1200x1200 JPEG): first report %7.3f ms, later ones median %7.3f ms  best %7.3f ms\n",
                brandedCold.median, brandedPdf.median, brandedPdf.best);
    if (!out.empty()) {
        if (auto s = writePDF(out + ".pdf", rec); !s) std::fprintf(stderr, "%s\n", s.error().message.c_str());
        if (auto s = writeSVG(out + ".svg", rec); !s) std::fprintf(stderr, "%s\n", s.error().message.c_str());
    }
    return 0;
}
