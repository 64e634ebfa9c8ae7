// veltrack-cli simulate [--mass M] [--rate HZ] [--noise SIGMA] [--torque smooth|turbo|peaky]
//                       [--coast on|off] [--seed N] [--out FILE]
#include <charconv>
#include <cmath>
#include <cstdint>

#include "cli/registry.h"
#include "model/json_io.h"
#include "model/profile.h"
#include "platform/files.h"
#include "vehsim/vehicle_sim.h"

namespace vt::cli {

namespace {

// Strict: the whole text must be the number, so "25Hz" or "1e400" is refused
// instead of silently becoming something else.
bool parseDouble(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

bool parseSeed(const std::string& s, std::uint64_t& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

int simulate(const Args& args) {
    sim::Car car;
    sim::Drive drive;
    sim::Gnss gnss;
    std::string outPath;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return failJson("brak wartości opcji: " + a);
        const std::string& v = args[++i];
        double x = 0;
        if (a == "--mass") {
            // The table that guards a real measurement guards the simulated
            // car, so a run written here always loads and analyses like a captured one.
            const Param* row = findParam("mass");
            if (!parseDouble(v, x) || x < row->min || x > row->max) return failJson("Nieprawidłowa wartość: mass");
            car.mass = x;
        } else if (a == "--rate") {
            if (!parseDouble(v, x) || x < 5 || x > 25) return failJson("--rate: podaj liczbę od 5 do 25");
            drive.rateHz = x;
        } else if (a == "--noise") {
            if (!parseDouble(v, x) || x < 0 || x > 5) return failJson("--noise: podaj liczbę od 0 do 5");
            gnss.noiseSigma = x;
        } else if (a == "--torque") {
            auto t = sim::torqueFromName(v);
            if (!t) return failJson("--torque: smooth, turbo albo peaky");
            car.torque = *t;
        } else if (a == "--coast") {
            if (v != "on" && v != "off") return failJson("--coast: on albo off");
            drive.coast = v == "on";
        } else if (a == "--seed") {
            if (!parseSeed(v, gnss.seed)) return failJson("--seed: podaj liczbę całkowitą");
        } else if (a == "--out") {
            outPath = v;
        } else {
            return failJson("nieznana opcja: " + a);
        }
    }
    sim::VehicleSim s(car, drive, gnss);
    std::string text = "{\"profile\":";
    if (auto st = appendJson(text, s.profile()); !st) return failJson(st.error().message);
    text += ",\"raw\":[";
    bool first = true;
    for (const Sample& x : s.capturedRaw()) {
        if (!first) text += ',';
        first = false;
        if (auto st = appendSample(text, x); !st) return failJson(st.error().message);
    }
    text += "]}";
    if (outPath.empty()) {
        out(text);
        return 0;
    }
    text += '\n';
    if (auto st = writeFileAtomic(outPath, text); !st) return failJson(outPath + ": " + st.error().message);
    // Nothing goes to standard output with --out; say what was written.
    err("Zapisano symulowany pomiar: " + std::to_string(s.capturedRaw().size()) + " próbek GNSS, " +
        std::to_string(static_cast<long long>(drive.rateHz)) + " Hz → " + outPath);
    return 0;
}

Register reg("simulate",
             "[--mass M] [--rate HZ] [--noise SIGMA] [--torque smooth|turbo|peaky] [--coast on|off] [--seed N] "
             "[--out FILE]: symulowany pomiar (profil i próbki GNSS)",
             simulate);

}  // namespace

}  // namespace vt::cli
