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

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A data-set-like CSV: the real column set, quoted cells here and there,
// makes and models repeating the way they do in the real engines table.
std::string generate(std::size_t rows) {
    const char* makes[] = {"Volkswagen", "Škoda", "Audi", "BMW", "Mercedes-Benz", "Toyota", "Ford", "Opel", "Renault",
                           "Peugeot", "Citroën", "Fiat", "Hyundai", "Kia", "Mazda", "Honda", "Nissan", "Volvo",
                           "Seat", "Dacia", "Subaru", "Mitsubishi", "Suzuki", "Alfa Romeo", "Porsche"};
    const char* models[] = {"Golf", "Passat", "Octavia", "A4", "3 Series", "C-Class", "Corolla", "Focus", "Astra",
                            "Clio", "308", "C4", "Punto", "i30", "Ceed", "6", "Civic", "Qashqai", "V60", "Leon",
                            "Duster", "Impreza", "Lancer", "Swift", "Giulia", "911"};
    const char* bodies[] = {"Hatchback", "Sedan", "Estate", "SUV", "Coupe", "Cabriolet", "Minivan"};
    const char* fuels[] = {"Petrol", "Diesel", "Hybrid", "LPG", "Electric"};
    const char* gears[] = {"Manual", "Automatic", "DSG", "CVT"};
    const char* drives[] = {"Front wheel drive", "Rear wheel drive", "All wheel drive (4x4)", "FWD", ""};
    const char* engines[] = {"1.0 TSI", "1.2 TCe", "1.4 TSI", "1.5 dCi", "1.6 HDi", "1.9 TDI", "2.0 TDI", "2.0 TFSI",
                             "2.5 V6", "3.0 d", "1.8 T quattro", "2.0 16V", "1.3 Multijet", "1.6 GDI"};
    std::mt19937 rng(12345);
    std::string csv =
        "make,model,generation,gen_year_start,gen_year_end,body_type,engine_label,fuel_type,transmission,drivetrain,"
        "curb_weight_kg,power_hp,torque_nm\n";
    csv.reserve(rows * 140);
    for (std::size_t i = 0; i < rows; ++i) {
        int start = 1980 + static_cast<int>(rng() % 43);
        int span = 3 + static_cast<int>(rng() % 8);
        std::string end = rng() % 10 == 0 ? "" : std::to_string(start + span);
        const char* engine = engines[rng() % std::size(engines)];
        int hp = 60 + static_cast<int>(rng() % 400);
        csv += makes[rng() % std::size(makes)];
        csv += ',';
        csv += models[rng() % std::size(models)];
        csv += ",\"Mk" + std::to_string(1 + rng() % 9) + " (" + std::to_string(start) + ")\",";
        csv += std::to_string(start) + "," + end + ",";
        csv += bodies[rng() % std::size(bodies)];
        csv += ",\"" + std::string(engine) + " (" + std::to_string(hp) + " Hp)\",";
        csv += fuels[rng() % std::size(fuels)];
        csv += ',';
        csv += gears[rng() % std::size(gears)];
        csv += ',';
        csv += drives[rng() % std::size(drives)];
        csv += ',' + std::to_string(900 + rng() % 1800) + ',' + std::to_string(hp) + ',' + std::to_string(100 + rng() % 600);
        csv += '\n';
    }
    return csv;
}

}  // namespace

int main() {
    const std::size_t rows = 150000;
    std::string csv = generate(rows);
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
