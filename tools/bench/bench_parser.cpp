// Throughput of the stream parser over about 100 MB of mixed UBX and NMEA,
// fed in 4096-byte chunks as the reader task does. Budget: >= 100 MB/s.
//   bench_parser [MB]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gnss/parser.h"
#include "vehsim/stream_encode.h"

namespace {

vt::Sample epoch(int i) {
    vt::Sample s;
    s.setT(345600 + i * 0.04);
    s.setV(10 + (i % 500) * 0.05);
    s.setValid(true);
    s.fix = 3;
    s.sv = 14;
    s.sacc = 0.05;
    s.lat = 52.2297 + i * 1e-6;
    s.lon = 21.0122;
    s.heading = 90;
    s.headacc = 0.5;
    s.alt = 100;
    s.vacc = 1.5;
    s.mask |= vt::Sample::kFix | vt::Sample::kSv | vt::Sample::kSacc | vt::Sample::kLat | vt::Sample::kLon |
              vt::Sample::kHeading | vt::Sample::kHeadacc | vt::Sample::kAlt | vt::Sample::kVacc;
    s.setSource("UBX");
    return s;
}

// One receiver second's worth of traffic, repeated: what a u-blox receiver
// with its default NMEA output left on and NAV-PVT, NAV-SAT and the odd ACK
// added sends, plus a little line noise.
std::string block(int i, bool ubx) {
    std::string b;
    vt::Sample s = epoch(i);
    if (ubx) b += vt::sim::navPvtFrame(s);
    vt::Sample n = s;
    n.setT(1797724800 + i * 0.04);
    b += vt::sim::rmcSentence(n, "GN");
    b += "$GNGGA,123519.00,5213.78200,N,02100.73200,E,1,12,0.80,100.0,M,34.5,M,,*4F\r\n";
    b += "$GPGSV,3,1,11,02,17,312,32,05,38,063,43,07,12,218,29,13,67,099,44*7A\r\n";
    if (ubx && i % 5 == 0) b += vt::sim::ubx(0x01, 0x35, std::string(8 + 12 * 24, '\x11'));
    if (ubx && i % 50 == 0) b += vt::sim::ackFrame(true, 0x06, 0x8A);
    if (i % 20 == 0) b += "\x00\xff\x13garbage";
    return b;
}

double run(const std::string& data, std::size_t& records) {
    vt::Parser p;
    std::vector<vt::Record> out;
    records = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < data.size(); i += 4096) {
        out.clear();
        p.feed(std::string_view(data).substr(i, 4096), out);
        records += out.size();
    }
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    double mb = argc > 1 ? std::atof(argv[1]) : 100;
    auto build = [&](bool ubx) {
        std::string one;
        for (int i = 0; one.size() < (1u << 20); ++i) one += block(i, ubx);
        std::string all;
        all.reserve(static_cast<std::size_t>(mb * (1 << 20)) + one.size());
        while (all.size() < mb * (1 << 20)) all += one;
        return all;
    };
    for (bool ubx : {true, false}) {
        std::string data = build(ubx);
        std::size_t records = 0;
        double best = 1e9;
        for (int rep = 0; rep < 3; ++rep) best = std::min(best, run(data, records));
        std::printf("%-34s %7.1f MB in %6.3f s = %7.1f MB/s (%zu records)\n",
                    ubx ? "mixed UBX + NMEA, 4096-byte chunks" : "NMEA only, 4096-byte chunks",
                    data.size() / 1048576.0, best, data.size() / 1048576.0 / best, records);
    }
    return 0;
}
