// Catalog budget: reading a 150,000-row catalog and searching it. Prints the
// figures; the budget is read off them, never asserted. The baseline beside
// each search is the same search with every variant's text normalised anew,
// which must give identical results.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "catalog/catalog_read.h"
#include "catalog/catalog_search.h"
#include "catalog_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const std::size_t rows = 150000;
    std::string csv = vt::bench::catalogCsv(rows);
    // bench_catalog gen FILE: the same 150,000 rows as a file, for the
    // window's benchmarks (the catalog page loads it).
    if (argc == 3 && std::string(argv[1]) == "gen") {
        std::FILE* f = std::fopen(argv[2], "wb");
        if (!f || std::fwrite(csv.data(), 1, csv.size(), f) != csv.size() || std::fclose(f) != 0) {
            std::printf("cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::printf("catalog: %zu rows, %.1f MiB of CSV\n", rows, csv.size() / 1048576.0);

    std::vector<double> reads;
    vt::Catalog cat;
    for (int i = 0; i < 5; ++i) {
        auto t0 = Clock::now();
        auto r = vt::readCatalog(csv);
        reads.push_back(ms(Clock::now() - t0));
        if (!r) {
            std::printf("read failed: %s\n", r.error().message.c_str());
            return 1;
        }
        cat = std::move(*r);
    }
    std::sort(reads.begin(), reads.end());
    std::printf("readCatalog: median %.1f ms, best %.1f ms (budget 1000 ms), %zu variants\n", reads[2], reads[0], cat.size());

    vt::Catalog bare = cat;
    for (auto& c : bare) c.search.clear();

    const char* queries[] = {"VW Golf 1.9 TDI 2005", "skoda octavia", "bmw 3 series diesel 2010", "porsche 911 coupe",
                             "quattro", "subaru impreza 4x4 2001", "no such car xyz"};
    bool same = true;
    for (const char* q : queries) {
        std::vector<double> t, base;
        std::size_t found = 0;
        for (int i = 0; i < 7; ++i) {
            auto t0 = Clock::now();
            auto r = vt::searchCatalog(cat, q, vt::kCatalogMaxResults);
            t.push_back(ms(Clock::now() - t0));
            found = r.size();
            if (i == 0) {
                auto t1 = Clock::now();
                auto b = vt::searchCatalog(bare, q, vt::kCatalogMaxResults);
                base.push_back(ms(Clock::now() - t1));
                if (b.size() != r.size()) same = false;
                for (std::size_t k = 0; k < b.size() && same; ++k) same = b[k].description() == r[k].description();
            }
        }
        std::sort(t.begin(), t.end());
        std::printf("search %-28s %3zu found: median %6.2f ms (budget 30 ms); normalising per search %7.1f ms\n", q, found,
                    t[3], base[0]);
    }
    std::printf("results identical to per-search normalisation: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
