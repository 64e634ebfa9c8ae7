/*
 * Turns the argument list into an Options value or one Polish error message, and holds the usage
 * text. A single left-to-right pass matches each argument against the known names. Options that
 * take a value pull the next argument through small lambdas, which rely on the strict number and
 * window parsers. Rules that join several options are checked after the pass, so the order on the
 * command line does not matter there. The first fault ends parsing, so a caller must look at the
 * error before using the options.
 */
#include "gnss-sim/options.h"

#include <charconv>
#include <cmath>

namespace gnss_sim {

namespace {

// The whole string must be one finite number: "10" and "1e1" both give 10, while "10s", an empty
// string and a leading space or plus sign give nullopt. from_chars ignores the locale, so the
// decimal mark is a point. It also accepts "inf" and "nan", hence the isfinite test.
std::optional<double> number(const std::string& s) {
    double x = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(x)) return std::nullopt;
    return x;
}

// "30:5" becomes {30, 5}, which main's inside() treats as 30 <= t < 35. The split is at the first
// colon, so "1:2:3" fails when "2:3" is read as a number. A negative start is refused because
// below zero means never.
std::optional<Window> window(const std::string& s) {
    auto colon = s.find(':');
    if (colon == std::string::npos) return std::nullopt;
    auto at = number(s.substr(0, colon)), len = number(s.substr(colon + 1));
    if (!at || !len || *at < 0 || *len <= 0) return std::nullopt;
    return Window{*at, *len};
}

}  // namespace

// The defaults and ranges are written out by hand here; change them together with the initialisers
// in Options and the checks in parseOptions.
std::string helpText() {
    return "gnss-sim: symulator odbiornika u-blox (UBX NAV-PVT lub NMEA RMC) na porcie szeregowym\n"
           "\n"
           "użycie: gnss-sim [opcje] URZĄDZENIE\n"
           "       gnss-sim [opcje] --pty [--link ŚCIEŻKA]\n"
           "\n"
           "  URZĄDZENIE          port do obsłużenia: COM5 (Windows), /dev/ttyUSB0, /dev/pts/3 lub dowiązanie\n"
           "  --pty               utwórz parę pseudoterminali i wypisz ścieżkę portu dla programu (nie Windows)\n"
           "  --link ŚCIEŻKA      z --pty: dowiązanie symboliczne do portu pod tą ścieżką\n"
           "  --baud N            prędkość portu (4800..921600, domyślnie 115200)\n"
           "  --hz N              częstotliwość epok: 5, 10, 20 lub 25 (domyślnie 10)\n"
           "  --nmea              nadawaj NMEA RMC zamiast UBX NAV-PVT\n"
           "  --old-receiver      starszy odbiornik: ACK-NAK na CFG-VALSET, stara wersja w MON-VER\n"
           "  --repeat S          przerwa między przejazdami w sekundach (domyślnie 10)\n"
           "  --on-demand         każdy przejazd po naciśnięciu Enter na standardowym wejściu;\n"
           "                      liczba w wierszu (np. 1.12) to moment silnika względem seryjnego\n"
           "  --once              jeden przejazd, potem postój\n"
           "  --standing-start    przejazd z miejsca (start zatrzymanym autem) zamiast z jazdy\n"
           "  --duration S        zakończ po S sekundach\n"
           "  --noise SIGMA       szum prędkości w m/s (domyślnie 0.03)\n"
           "  --seed N            ziarno generatora\n"
           "\n"
           "wstrzykiwanie błędów:\n"
           "  --drop UDZIAŁ       część epok pominięta (0..1)\n"
           "  --invalid UDZIAŁ    część epok bez pozycji 3D (0..1)\n"
           "  --bad-checksum UDZIAŁ  część ramek z błędną sumą kontrolną (0..1)\n"
           "  --gap OD:DŁ         brak epok od sekundy OD przez DŁ sekund (ramki nadal potwierdzane)\n"
           "  --stall OD:DŁ       całkowita cisza od sekundy OD przez DŁ sekund\n"
           "  --switch-nmea OD    od sekundy OD przełącz z UBX na NMEA\n"
           "  --unplug OD         w sekundzie OD zamknij urządzenie (odłączenie) i zakończ\n"
           "  --quiet             bez komunikatów o przejazdach\n"
           "  --help              ta pomoc\n";
}

Parsed parseOptions(const std::vector<std::string>& args) {
    Parsed out;
    Options& o = out.options;
    // Returns a copy of the result with the options read so far still in it, so only the error
    // text marks it as failed.
    auto bad = [&](const std::string& why) {
        out.error = why;
        return out;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index, so the value is not parsed again as an option. The next
        // argument is taken even if it starts with a dash: "--drop -1" fails on its range, not as
        // an unknown option.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        // A missing value, a malformed one and one outside 0..1 all give false and leave dst at
        // its default.
        auto share = [&](double& dst) -> bool {
            auto v = value();
            auto x = v ? number(*v) : std::nullopt;
            if (!x || *x < 0 || *x > 1) return false;
            dst = *x;
            return true;
        };
        auto seconds = [&](double& dst, bool positive) -> bool {
            auto v = value();
            auto x = v ? number(*v) : std::nullopt;
            if (!x || *x < 0 || (positive && *x == 0)) return false;
            dst = *x;
            return true;
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--pty") {
            o.pty = true;
        } else if (a == "--link") {
            auto v = value();
            // An empty path is refused because an empty link later means that none was asked for.
            if (!v || v->empty()) return bad("--link wymaga ścieżki");
            o.link = *v;
        } else if (a == "--baud") {
            auto v = value();
            auto x = v ? number(*v) : std::nullopt;
            // The range test comes before the cast, so the value fits an int; "9600.5" is refused,
            // not rounded.
            if (!x || *x < 4800 || *x > 921600 || *x != std::floor(*x)) return bad("--baud: 4800..921600");
            o.baud = static_cast<int>(*x);
        } else if (a == "--hz") {
            auto v = value();
            auto x = v ? number(*v) : std::nullopt;
            // Each of these rates divides 1000 evenly (200, 100, 50 and 40 ms), which main's
            // whole-millisecond step 1000 / hz needs to keep time.
            if (!x || (*x != 5 && *x != 10 && *x != 20 && *x != 25)) return bad("--hz: 5, 10, 20 lub 25");
            o.hz = static_cast<int>(*x);
        } else if (a == "--nmea") {
            o.nmea = true;
        } else if (a == "--old-receiver") {
            o.oldReceiver = true;
        } else if (a == "--repeat") {
            if (!seconds(o.repeat, false)) return bad("--repeat: liczba sekund");
        } else if (a == "--on-demand") {
            o.onDemand = true;
        } else if (a == "--once") {
            o.once = true;
        } else if (a == "--standing-start") {
            o.standingStart = true;
        } else if (a == "--duration") {
            // Zero is refused here because a duration of 0 in Options means run until stopped.
            if (!seconds(o.duration, true)) return bad("--duration: liczba sekund");
        } else if (a == "--noise") {
            // Not a time, but the same rule fits: finite and not negative.
            if (!seconds(o.noise, false)) return bad("--noise: odchylenie w m/s");
        } else if (a == "--seed") {
            auto v = value();
            auto x = v ? number(*v) : std::nullopt;
            if (!x || *x < 0) return bad("--seed: liczba");
            o.seed = static_cast<unsigned long long>(*x);
        } else if (a == "--drop") {
            if (!share(o.drop)) return bad("--drop: udział 0..1");
        } else if (a == "--invalid") {
            if (!share(o.invalid)) return bad("--invalid: udział 0..1");
        } else if (a == "--bad-checksum") {
            if (!share(o.badChecksum)) return bad("--bad-checksum: udział 0..1");
        } else if (a == "--gap" || a == "--stall") {
            auto v = value();
            auto w = v ? window(*v) : std::nullopt;
            if (!w) return bad(a + ": OD:DŁ w sekundach");
            (a == "--gap" ? o.gap : o.stall) = *w;
        } else if (a == "--switch-nmea") {
            if (!seconds(o.switchNmea, false)) return bad("--switch-nmea: sekunda");
        } else if (a == "--unplug") {
            if (!seconds(o.unplug, false)) return bad("--unplug: sekunda");
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (!a.empty() && a[0] == '-') {
            // Must stay after all the named options and before the device branch, or a mistyped
            // option would be taken for a device name.
            return bad("nieznana opcja: " + a);
        } else if (o.device.empty()) {
            o.device = a;
        } else {
            return bad("za dużo argumentów: " + a);
        }
    }
    // Help skips the checks below, since "--help" alone names no device. A fault found in the loop
    // still wins over it.
    if (o.help) return out;
    if (o.pty && !o.device.empty()) return bad("podaj URZĄDZENIE albo --pty, nie oba");
    if (!o.pty && o.device.empty()) return bad("brak urządzenia (URZĄDZENIE albo --pty)");
    if (!o.link.empty() && !o.pty) return bad("--link tylko z --pty");
#ifdef _WIN32
    // openDevice has no pseudo-terminal branch on Windows and would go on to open an empty device
    // name.
    if (o.pty) return bad("--pty nie działa w Windows; podaj port COM");
#endif
    return out;
}

}  // namespace gnss_sim
