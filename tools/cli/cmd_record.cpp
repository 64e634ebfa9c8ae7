// veltrack-cli record --port PORT [--baud B] [--hz H] [--profile P.json] [--label MOD|BASE] [--data DIR]
//                     [--silence S]
//
// The capture live from a receiver, through the same connect, reader task,
// countdown and periodic driver the window runs: a status line whenever it
// changes, then the outcome as one JSON record.
#include <charconv>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "app/app_state.h"
#include "capture/capture_hooks.h"
#include "capture/driver.h"
#include "capture/global_lock.h"
#include "capture/gps.h"
#include "cli/registry.h"
#include "cli/scratch_folder.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "rava/diagnostics.h"
#include "store/database.h"

namespace vt::cli {

namespace {

int usageError(const std::string& why) {
    err(why);
    err("użycie: veltrack-cli record --port PORT [--baud B] [--hz 5|10|20|25] [--profile P.json] [--label MOD|BASE] "
        "[--data DIR] [--silence SEKUNDY]");
    return 2;
}

bool parseInt(const std::string& v, int& out) {
    auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// What `gnss-sim --link PATH` prints is a link to the pseudo-terminal it
// made under /dev; the port is the device the link names. Only a link is
// followed: any other path is handed on as typed and refused by the port
// layer's own rule if it is no device.
Result<std::string> portDevice(const std::string& port) {
    std::error_code ec;
    auto p = fsPath(port);
    if (!std::filesystem::is_symlink(p, ec)) {
        if (!port.empty() && port[0] == '/' && !std::filesystem::exists(p, ec)) return fail("Nie ma portu " + port);
        return port;
    }
    auto target = std::filesystem::canonical(p, ec);
    if (ec) return fail("Port " + port + " wskazuje na urządzenie, którego nie ma");
    return utf8(target);
}


int record(const Args& args) {
    std::string port, profilePath, label = "MOD", dataDir;
    int baud = 115200, hz = 0;
    // A receiver that sends nothing at all would keep an armed capture
    // waiting for ever; the window shows "Brak próbek", a tool gives up.
    double silenceSeconds = 10;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return usageError("brak wartości opcji: " + a);
        const std::string& v = args[++i];
        if (a == "--port") {
            port = v;
        } else if (a == "--baud") {
            // The range itself is the port's to refuse, with its own words.
            if (!parseInt(v, baud)) return usageError("--baud: podaj liczbę całkowitą");
        } else if (a == "--hz") {
            if (!parseInt(v, hz)) return usageError("--hz: 5, 10, 20 lub 25");
        } else if (a == "--profile") {
            profilePath = v;
        } else if (a == "--label") {
            if (v != "MOD" && v != "BASE") return usageError("--label: MOD albo BASE");
            label = v;
        } else if (a == "--data") {
            dataDir = v;
        } else if (a == "--silence") {
            auto s = val(v);
            if (!s || !(*s > 0 && *s <= 3600)) return usageError("--silence: podaj liczbę sekund od 0 do 3600");
            silenceSeconds = *s;
        } else {
            return usageError("nieznana opcja: " + a);
        }
    }
    if (port.empty()) return usageError("podaj --port");
    auto device = portDevice(port);
    if (!device) return failJson(device.error().message);

    Json params;
    if (!profilePath.empty()) {
        auto parsed = readJsonArg(profilePath);
        if (!parsed) return failJson(parsed.error().message);
        params = std::move(*parsed);
    }
    ScratchFolder scratch("veltrack-record-");
    DbStore store;
    auto folder = openCaptureStore(dataDir, scratch, store);
    if (!folder) return failJson(folder.error().message);
    dataDir = *folder;
    AppState app;
    app.dataDir = dataDir;

    gps g(captureHooks(store));
    CaptureDriver drv(g, app, store);
    {
        std::lock_guard<std::mutex> lock(globalLock());
        if (auto st = g.connect(*device, baud, hz); !st) return failJson("Port " + port + ": " + st.error().message);
        if (!profilePath.empty()) {
            if (auto st = drv.startCountdown(checkProfile(params), label, std::chrono::steady_clock::now()); !st)
                return failJson(st.error().message);
        }
    }

    const auto silence = std::chrono::duration<double>(silenceSeconds);
    auto connectedAt = std::chrono::steady_clock::now();
    std::string shown;
    Json outcome;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::lock_guard<std::mutex> lock(globalLock());
        drv.tickLocked(std::chrono::steady_clock::now());
        const Json& st = drv.lastStatus;
        std::string capture = str(st, "capture");
        std::string line = (drv.countdownRunning() ? "countdown" : capture) + " raw=" +
                           std::to_string(static_cast<long long>(num(st, "raw_count"))) + " | " +
                           diagnostic(st, g.recent);
        if (line != shown) {
            shown = line;
            out(line);
        }
        // Idle after the countdown: the arming was refused (the status line
        // says why) or the capture was dropped.
        bool ended = g.link != "online" || (!profilePath.empty() && !drv.countdownRunning() &&
                                            (capture == "done" || capture == "failed" || capture == "idle"));
        auto now = std::chrono::steady_clock::now();
        bool silent = now - (g.lastArrival ? *g.lastArrival : connectedAt) > silence;
        if (!ended && silent && capture != "done" && capture != "failed") {
            // Bytes that arrive but make no frame are a wrong baud rate or
            // another protocol, not a silent receiver.
            std::string why = g.linkNote(now);
            if (why.empty()) why = kNoDataText;
            outcome = Json{{"capture", captureStateName(g.capture)}, {"error", why}, {"raw_count", g.raw.size()},
                           {"result", nullptr}, {"run_id", nullptr}};
            g.close();
            break;
        }
        if (!ended) continue;
        bool done = capture == "done";
        outcome = Json{{"capture", captureStateName(g.capture)},
                       {"error", g.message.empty() && capture == "idle" ? drv.statusLine : g.message},
                       {"raw_count", g.raw.size()},
                       {"result", done ? *g.result : Json()},
                       {"run_id", done && g.runId > 0 ? Json(g.runId) : Json()}};
        g.close();
        break;
    }
    auto text = toJson(outcome);
    if (!text) return failJson(text.error().message);
    out(*text);
    return str(outcome, "capture") == "done" ? 0 : 1;
}

Register reg("record",
             "--port PORT [--baud B] [--hz H] [--profile P.json] [--label MOD|BASE] [--data DIR] [--silence S]: pomiar "
             "na żywo z odbiornika GNSS (koniec po S s bez danych, domyślnie 10)",
             record);

}  // namespace

}  // namespace vt::cli
