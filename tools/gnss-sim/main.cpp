// gnss-sim: a u-blox receiver on a serial line. Drives the vehicle simulator
// through rolling, a full-throttle pull and a coast-down, again and again,
// and sends every epoch in real time as UBX NAV-PVT or NMEA RMC; answers the
// program's configuration frames and MON-VER poll; injects faults on request.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "gnss-sim/device.h"
#include "gnss-sim/options.h"
#include "gnss-sim/responder.h"
#include "vehsim/sim_random.h"
#include "vehsim/stream_encode.h"
#include "vehsim/vehicle_sim.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Shared {
    std::mutex mu;                  // the line and the receiver state
    gnss_sim::ReceiverState state;
    std::atomic<bool> rateChanged{false};
    std::atomic<bool> demand{false};
    // With --on-demand a line may carry a number: the engine's torque for
    // that drive as a share of the stock car's (1.12: a tuned car, +12 %).
    std::atomic<double> torqueScale{1.0};
    std::atomic<bool> stop{false};
    std::atomic<bool> stalled{false};
};

void say(const gnss_sim::Options& o, const std::string& text) {
    if (o.quiet) return;
    std::printf("gnss-sim: %s\n", text.c_str());
    std::fflush(stdout);
}

bool inside(const gnss_sim::Window& w, double t) { return w.at >= 0 && t >= w.at && t < w.at + w.length; }

// The program's frames, answered as they come; during a stall the receiver
// is deaf as well as mute.
void listen(const vt::SerialPtr& port, Shared& sh, const gnss_sim::Options& o) {
    gnss_sim::RequestScanner scanner;
    std::vector<char> buf(4096);
    while (!sh.stop) {
        auto got = port->Read(buf.data(), buf.size());
        if (!got) return;
        if (*got == 0 || sh.stalled) continue;
        scanner.feed(std::string_view(buf.data(), *got));
        while (auto req = scanner.next()) {
            std::lock_guard lock(sh.mu);
            auto a = gnss_sim::answer(*req, sh.state);
            if (!a.bytes.empty()) (void)port->Write(a.bytes);
            if (a.rateChanged) sh.rateChanged = true;
            if (!a.note.empty()) say(o, a.note + (a.rateChanged ? " (" + std::to_string(sh.state.hz) + " Hz)" : ""));
        }
    }
}

// The next epoch's time on the schedule, not on when this one went out, so
// sleeping late does not add up into a slow clock; after a long hold-up
// (a stall, a suspended process) the schedule starts again from now.
double pace(double due, double now, double step) {
    double base = now - due < 1.0 ? due : now;
    return base + step;
}

vt::sim::VehicleSim makeDrive(const gnss_sim::Options& o, int hz, std::int64_t startMs, std::uint64_t seed,
                              double lat, double lon, double torqueScale = 1.0) {
    vt::sim::Drive d;
    d.rateHz = hz;
    d.startMs = startMs;
    d.idleSeconds = 4;
    d.standingStart = o.standingStart;
    vt::sim::Gnss g;
    g.noiseSigma = o.noise;
    g.seed = seed;
    g.dropRate = o.drop;
    g.invalidRate = o.invalid;
    g.lat = lat;
    g.lon = lon;
    g.heading = 88.5;
    vt::sim::Car car;
    car.torqueScale = torqueScale;
    return vt::sim::VehicleSim(car, d, g);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    auto parsed = gnss_sim::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "gnss-sim: %s (gnss-sim --help)\n", parsed.error.c_str());
        return 2;
    }
    const gnss_sim::Options& o = parsed.options;
    if (o.help) {
        std::fputs(gnss_sim::helpText().c_str(), stdout);
        return 0;
    }

    auto dev = gnss_sim::openDevice(o);
    if (!dev) {
        std::fprintf(stderr, "gnss-sim: %s\n", dev.error().message.c_str());
        return 1;
    }
    vt::SerialPtr port = dev->port;
    if (!dev->clientPath.empty()) {
        // Always printed, quiet or not: it is what the caller needs to go on.
        std::printf("gnss-sim: port odbiornika: %s\n", dev->clientPath.c_str());
        std::fflush(stdout);
    }

    Shared sh;
    sh.state.oldReceiver = o.oldReceiver;
    sh.state.hz = o.hz;
    sh.state.ubx = !o.nmea;
    sh.state.nmea = o.nmea;
    std::thread listener([&] { listen(port, sh, o); });
    if (o.onDemand) {
        std::thread([&] {
            std::string line;
            while (std::getline(std::cin, line)) {
                char* end = nullptr;
                double x = std::strtod(line.c_str(), &end);
                sh.torqueScale = end != line.c_str() && x >= 0.5 && x <= 2.0 ? x : 1.0;
                sh.demand = true;
            }
        }).detach();
    }

    vt::sim::Random rnd(o.seed ^ 0x5EEDull);
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    int hz = o.hz;
    std::uint64_t driveNo = 0;
    std::int64_t streamMs = 345'600'000;  // the next epoch's time of week
    std::optional<vt::sim::VehicleSim> drive;
    std::size_t next = 0;
    double pauseUntil = 0;  // when the next drive starts (schedule), elapsed seconds
    bool switched = false;
    double lat = 52.2297, lon = 21.0122;
    vt::Sample last;
    double due = 0;  // elapsed time of the next epoch
    int exitCode = 0;

    auto startDrive = [&] {
        drive.emplace(makeDrive(o, hz, streamMs, o.seed + driveNo, lat, lon, sh.torqueScale));
        next = 0;
        ++driveNo;
        say(o, "przejazd " + std::to_string(driveNo) + " (" + std::to_string(hz) + " Hz)");
    };
    if (!o.onDemand) startDrive();

    while (!sh.stop) {
        double now = elapsed();
        if (o.duration > 0 && now >= o.duration) break;
        if (o.unplug >= 0 && now >= o.unplug) {
            say(o, "odłączenie urządzenia");
            break;
        }
        sh.stalled = inside(o.stall, now);
        if (!switched && o.switchNmea >= 0 && now >= o.switchNmea) {
            std::lock_guard lock(sh.mu);
            sh.state.ubx = false;
            sh.state.nmea = true;
            switched = true;
            say(o, "przełączenie na NMEA");
        }
        if (sh.rateChanged.exchange(false)) {
            std::lock_guard lock(sh.mu);
            hz = sh.state.hz;
            if (drive) {
                // The same drive sampled at the new rate, from where it was.
                double lastT = last.t;
                drive.emplace(makeDrive(o, hz, drive->drive().startMs, o.seed + driveNo - 1, drive->gnss().lat,
                                        drive->gnss().lon, sh.torqueScale));
                next = 0;
                while (next < drive->samples().size() && drive->samples()[next].t <= lastT + 1e-9) ++next;
            }
        }

        if (now < due) {
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(due - now, 0.01)));
            continue;
        }

        vt::Sample s;
        bool have = false;
        if (drive && next < drive->samples().size()) {
            s = drive->samples()[next++];
            have = true;
            // The sim leaves out dropped epochs; the clock still steps on.
            streamMs = std::llround(s.t * 1000) + 1000 / hz;
            due = pace(due, now, next < drive->samples().size() ? drive->samples()[next].t - s.t : 1.0 / hz);
            if (next == drive->samples().size()) {
                lat = s.lat;
                lon = s.lon;
                drive.reset();
                pauseUntil = now + o.repeat;
                say(o, "koniec przejazdu");
            }
        } else {
            // Standing between drives: the receiver keeps reporting.
            if (!o.once && ((o.onDemand && sh.demand.exchange(false)) || (!o.onDemand && now >= pauseUntil))) {
                startDrive();
                continue;
            }
            s = last;
            if (!s.has(vt::Sample::kSource)) {
                s = makeDrive(o, hz, streamMs, o.seed, lat, lon).samples().front();
            }
            s.setT(streamMs / 1000.0);
            s.setV(0);
            s.setValid(rnd.uniform() >= o.invalid);
            s.fix = s.valid ? 3 : 2;
            streamMs += 1000 / hz;
            due = pace(due, now, 1.0 / hz);
            have = rnd.uniform() >= o.drop;
        }
        last = s;
        if (!have || sh.stalled || inside(o.gap, now)) continue;

        std::string bytes;
        {
            std::lock_guard lock(sh.mu);
            if (sh.state.ubx) bytes += vt::sim::navPvtFrame(s);
            if (sh.state.nmea) {
                vt::Sample n = s;
                n.setT(static_cast<double>(vt::sim::kWeekStartUtc - vt::sim::kLeapSeconds) + s.t);
                bytes += vt::sim::rmcSentence(n, "GN");
            }
        }
        if (!bytes.empty() && rnd.uniform() < o.badChecksum) bytes[bytes.size() - 3] ^= 0x5A;
        std::lock_guard lock(sh.mu);
        if (auto st = port->Write(bytes); !st) {
            std::fprintf(stderr, "gnss-sim: zapis: %s\n", st.error().message.c_str());
            exitCode = 1;
            break;
        }
    }

    sh.stop = true;
    port->Close();
    listener.join();
    return exitCode;
}
