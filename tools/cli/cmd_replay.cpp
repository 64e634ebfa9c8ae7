// veltrack-cli replay --profile P.json [--label MOD|BASE] [--data DIR] [--chunk N] STREAM
//
// A recorded receiver stream through the very capture the program runs: the
// link is online, the capture is armed with the form's parameter record
// before the first byte, and the run lands in DIR's database.
#include <charconv>
#include <filesystem>
#include <random>

#include "capture/capture_hooks.h"
#include "capture/gps.h"
#include "capture/replay.h"
#include "cli/registry.h"
#include "cli/scratch_folder.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "store/database.h"

namespace vt::cli {

namespace {

// Feeds the bytes of a recorded stream to a gps object driven by a manual clock instead of the
// system one, and prints the outcome as one JSON record. The parameters and the stream are read
// before the store is opened, so an unreadable input ends the command early. StreamReplay works on
// the same gps and clock, and the gps must be armed before it is fed. The final capture state
// decides both the result fields and the exit code.
constexpr std::size_t kMaxChunk = 1 << 24;

int usageError(const std::string& why) {
    err(why);
    err("użycie: veltrack-cli replay --profile P.json [--label MOD|BASE] [--data DIR] [--chunk N] STREAM");
    return 2;
}

int replay(const Args& args) {
    std::string profilePath, label = "MOD", dataDir, streamPath;
    std::size_t chunk = 4096;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--profile" || a == "--label" || a == "--data" || a == "--chunk") {
            if (i + 1 >= args.size()) return usageError("brak wartości opcji: " + a);
            const std::string& v = args[++i];
            if (a == "--profile") {
                profilePath = v;
            } else if (a == "--label") {
                if (v != "MOD" && v != "BASE") return usageError("--label: MOD albo BASE");
                label = v;
            } else if (a == "--data") {
                dataDir = v;
            } else {
                // The target is unsigned, so from_chars takes no minus sign and "-1" fails here
                // instead of wrapping to a huge size. The accepted range is 1 to 16777216.
                auto r = std::from_chars(v.data(), v.data() + v.size(), chunk);
                if (r.ec != std::errc() || r.ptr != v.data() + v.size() || chunk == 0 || chunk > kMaxChunk)
                    return usageError("--chunk: podaj liczbę od 1 do " + std::to_string(kMaxChunk));
            }
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return usageError("nieznana opcja: " + a);
        } else if (streamPath.empty()) {
            // A lone "-" passes the option test above and is taken as the stream path.
            streamPath = a;
        } else {
            return usageError("za dużo argumentów: " + a);
        }
    }
    if (profilePath.empty() || streamPath.empty()) return usageError("podaj --profile i plik strumienia");

    auto params = readJsonArg(profilePath);
    if (!params) return failJson(params.error().message);
    // The limit is the largest std::size_t value, so in practice the size of the recording is not
    // capped.
    auto bytes = readInputFile(streamPath, static_cast<std::size_t>(-1));
    if (!bytes) return failJson(bytes.error().message);

    // Declared before the store because locals are destroyed in reverse order: the store goes
    // first, the scratch folder after it.
    ScratchFolder scratch("veltrack-replay-");
    DbStore store;
    if (auto folder = openCaptureStore(dataDir, scratch, store); !folder) return failJson(folder.error().message);

    // Must be declared before g, which receives a function obtained from it, so that the clock
    // outlives its user.
    ManualClock clk;
    gps g(captureHooks(store), clk.fn());
    // Set by hand because no port is connected in this command.
    g.link = "online";
    Json outcome = Json::object();
    // If arming is refused nothing is fed, so the record carries the reason and a raw_count of 0.
    if (auto st = g.arm(*params, label); !st) {
        outcome = Json{{"capture", captureStateName(g.capture)}, {"error", st.error().message}, {"raw_count", 0}, {"result", nullptr},
                       {"run_id", nullptr}};
    } else {
        StreamReplay rp(g, clk);
        rp.feed(*bytes, chunk);
        // Runs on for 3 seconds after the last byte, before the capture state is read.
        rp.runOn(std::chrono::seconds(3));
        // Guards the dereference of g.result below; a run number is also reported only when it is
        // above zero.
        bool done = g.capture == CaptureState::done;
        outcome = Json{{"capture", captureStateName(g.capture)},
                       {"error", g.message},
                       {"raw_count", g.raw.size()},
                       {"result", done ? *g.result : Json()},
                       {"run_id", done && g.runId > 0 ? Json(g.runId) : Json()}};
    }
    auto text = toJson(outcome);
    if (!text) return failJson(text.error().message);
    out(*text);
    // A refused arming or an unfinished capture still prints its record, but exits with 1.
    return g.capture == CaptureState::done ? 0 : 1;
}

Register reg("replay",
             "--profile P.json [--label MOD|BASE] [--data DIR] [--chunk N] STREAM: nagrany strumień GNSS przez "
             "pomiar (uzbrojenie, wyzwolenie, koniec, wybieg, zapis)",
             replay);

}  // namespace

}  // namespace vt::cli
