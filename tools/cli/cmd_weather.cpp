// weather decode --service bright|met FILE --at TIME --lat X --lon Y: reads a
// saved answer of a weather service the way the program does and prints the
// snapshot it would choose, so a surprising answer can be checked offline.
#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/registry.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "weather/weather_services.h"
#include "weather/weather_time.h"

namespace {

constexpr const char* kUsage =
    "użycie: veltrack-cli weather decode --service bright|met PLIK --at CZAS_RFC3339 --lat SZER --lon DŁUG";

void printError(const std::string& message) { vt::cli::failJson(message); }

int weatherDecode(const vt::cli::Args& args) {
    std::string service, file, at, lat, lon;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == "--service") ok = value(service);
        else if (a == "--at") ok = value(at);
        else if (a == "--lat") ok = value(lat);
        else if (a == "--lon") ok = value(lon);
        else if (file.empty() && !a.starts_with("--")) file = a;
        else ok = false;
        if (!ok) {
            if (a.starts_with("--") && a != "--service" && a != "--at" && a != "--lat" && a != "--lon")
                vt::cli::err("nieznana opcja: " + a);
            else if (a.starts_with("--"))
                vt::cli::err("brak wartości opcji: " + a);
            else
                vt::cli::err("za dużo argumentów: " + a);
            vt::cli::err(kUsage);
            return 2;
        }
    }
    auto when = vt::parseRfc3339(at);
    auto la = vt::val(lat), lo = vt::val(lon);
    if ((service != "bright" && service != "met") || file.empty() || !when || !la || !lo) {
        vt::cli::err(kUsage);
        return 2;
    }
    std::size_t limit = service == "bright" ? vt::kBrightBodyLimit : vt::kMetBodyLimit;
    auto body = vt::cli::readInputFile(file, limit);
    if (!body) {
        printError(body.error().message);
        return 1;
    }
    // A saved answer that is no JSON at all is a wrong file: say where it
    // breaks. What a valid answer lacks is the decoder's to say.
    if (auto j = vt::cli::parseInputJson(*body, file); !j) {
        printError(j.error().message);
        return 1;
    }
    auto snap = service == "bright" ? vt::decodeBright(*body, *when, *la, *lo) : vt::decodeWeather(*body, *when, *la, *lo);
    if (!snap) {
        printError(snap.error().message);
        return 1;
    }
    auto text = vt::toJson(vt::snapshotToJson(*snap));
    if (!text) {
        printError(text.error().message);
        return 1;
    }
    vt::cli::out(*text);
    return 0;
}

vt::cli::Register reg("weather decode",
                      "--service bright|met PLIK --at CZAS --lat X --lon Y: pogoda wybrana z zapisanej odpowiedzi usługi",
                      weatherDecode);

}  // namespace
