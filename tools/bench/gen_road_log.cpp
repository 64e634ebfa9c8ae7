// Writes a logger's log of a road drive (tools/vehsim/gear_log.h) for the
// window's import: shifts through three gears, coast-downs, a pull slowed in
// gear and a last pull the log cuts off; EXTRA further third-gear pulls make
// it longer (34 give the half-hour, forty-pull log of the import benchmark).
// Beside it, PROFILE gets the profile of the calibrated gear.
//   gen_road_log OUT PROFILE [EXTRA] [ubx|nmea]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/json_io.h"
#include "vehsim/gear_log.h"

namespace {

bool write(const char* path, const std::string& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "nie można utworzyć pliku %s\n", path);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "błąd zapisu pliku %s\n", path);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "użycie: gen_road_log OUT PROFILE [EXTRA] [ubx|nmea]\n");
        return 2;
    }
    int extra = argc > 3 ? std::atoi(argv[3]) : 0;
    bool nmea = argc > 4 && std::string(argv[4]) == "nmea";
    vt::sim::GearCar car;
    vt::sim::Gnss gnss;
    gnss.noiseSigma = 0.02;
    auto log = vt::sim::gearLog(nmea ? vt::sim::LogFormat::Nmea : vt::sim::LogFormat::Ubx, 25,
                                vt::sim::roadScript(extra), car, gnss);
    auto profile = vt::toJson(vt::sim::gearProfile(car));
    if (!profile) return 1;
    if (!write(argv[1], log.bytes) || !write(argv[2], *profile)) return 1;
    std::printf("%zu samples, %zu pulls driven\n", log.samples.size(), log.pulls.size());
    return 0;
}
