/*
 * Builds a synthetic vehicle catalog in memory as one CSV string: a header line, then the
 * requested number of rows, so zero rows give the header alone. Each cell is drawn independently
 * from small tables or number ranges, which means makes and models pair up at random. The
 * generator starts from the same seed on each call.
 */
#pragma once
// A data-set-like catalog CSV of any size for the catalog benchmarks.
#include <cstddef>
#include <iterator>
#include <random>
#include <string>

namespace vt::bench {

// A data-set-like CSV: the real column set, quoted cells here and there,
// makes and models repeating the way they do in the real engines table.
inline std::string catalogCsv(std::size_t rows) {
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
    // The fixed seed gives a build the same rows on each run, so timings are taken over the same
    // data.
    std::mt19937 rng(12345);
    std::string csv =
        "make,model,generation,gen_year_start,gen_year_end,body_type,engine_label,fuel_type,transmission,drivetrain,"
        "curb_weight_kg,power_hp,torque_nm\n";
    // Room for 140 bytes a row, 21 million for 150,000 rows, saves repeated regrowth; longer text
    // would still fit, as the string can grow.
    csv.reserve(rows * 140);
    for (std::size_t i = 0; i < rows; ++i) {
        int start = 1980 + static_cast<int>(rng() % 43);
        int span = 3 + static_cast<int>(rng() % 8);
        // About one row in ten has an empty end year. Otherwise it is 3 to 10 years after the
        // start: 1998 with a span of 6 gives 2004.
        std::string end = rng() % 10 == 0 ? "" : std::to_string(start + span);
        const char* engine = engines[rng() % std::size(engines)];
        int hp = 60 + static_cast<int>(rng() % 400);
        csv += makes[rng() % std::size(makes)];
        csv += ',';
        csv += models[rng() % std::size(models)];
        csv += ",\"Mk" + std::to_string(1 + rng() % 9) + " (" + std::to_string(start) + ")\",";
        csv += std::to_string(start) + "," + end + ",";
        csv += bodies[rng() % std::size(bodies)];
        // The same hp goes into this label and into the power_hp column, so the two agree within a
        // row.
        csv += ",\"" + std::string(engine) + " (" + std::to_string(hp) + " Hp)\",";
        csv += fuels[rng() % std::size(fuels)];
        csv += ',';
        csv += gears[rng() % std::size(gears)];
        csv += ',';
        csv += drives[rng() % std::size(drives)];
        // The leading comma closes the drivetrain cell, which may be empty. Weight falls in 900 to
        // 2699 and torque in 100 to 699.
        csv += ',' + std::to_string(900 + rng() % 1800) + ',' + std::to_string(hp) + ',' + std::to_string(100 + rng() % 600);
        csv += '\n';
    }
    return csv;
}

}  // namespace vt::bench
