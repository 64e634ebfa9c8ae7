// veltrack-cli demo [--out FOLDER]
//
// One whole measurement without a receiver, through the same code a road
// measurement goes through: the simulated car's drive is encoded as the UBX
// bytes a receiver would send, parsed in the reader task's 4096-byte reads,
// captured by the gps object armed as the measurement form arms it, analysed
// and stored in a database, and exported as the program's reports.
//
// FOLDER is laid out as the program lays out its own world: the data folder
// is FOLDER/velTRACK_Rava_EXE (what the program uses when LOCALAPPDATA is
// FOLDER, so velTRACK.exe started that way opens the demo's database), and
// the reports go to FOLDER/Raporty. A "personalizacja.json" in the data
// folder puts the workshop's lines and logos on the reports.
//
// One invocation measures the stock car ("BASE") and then the same car with
// a stronger engine ("MOD") on the same vehicle card, so the pair makes a
// comparison report; running it again adds another such pair.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/data_folder.h"
#include "capture/capture_hooks.h"
#include "capture/global_lock.h"
#include "capture/gps.h"
#include "capture/replay.h"
#include "cli/registry.h"
#include "platform/files.h"
#include "reports/csv_export.h"
#include "reports/export_report.h"
#include "reports/layout_sources.h"
#include "reports/options.h"
#include "store/database.h"
#include "store/kinds.h"
#include "vehsim/stream_encode.h"
#include "vehsim/vehicle_sim.h"

namespace vt::cli {

namespace {

constexpr const char* kUsage = "użycie: veltrack-cli demo [--out FOLDER]";
constexpr const char* kDefaultFolder = "velTRACK-demo";
// The card is found again by these two texts, so repeated demos into one
// folder keep adding runs to one car instead of a new card each time.
constexpr const char* kCardName = "Symulator velTRACK";
constexpr const char* kCardNotes = "Pomiar demonstracyjny: dane z symulatora, bez odbiornika GNSS";
// The "tuned" engine: enough to stand clear of the curve's noise on the
// comparison page, small enough to look like a real remap.
constexpr double kModTorqueScale = 1.08;
constexpr double kRateHz = 25;
// The capture starts its 15 s coast-down only once it has seen a second of
// deceleration after the declutch, so the simulated car coasts a little
// longer than that and the capture ends by its own 15 s rule, as it would on
// the road, rather than by the loss of signal at the end of the stream.
constexpr double kCoastSeconds = 17;
// Between the two drives the receiver keeps counting; the capture drops any
// epoch that is not later than the last one it accepted.
constexpr double kPauseSeconds = 120;

std::string fmt(const char* f, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

std::string fmt(const char* f, double a, double b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// The version text keeps the blanks of the receiver's NUL padding; on a
// terminal one blank between the fields reads better.
std::string oneLine(const std::string& s) {
    std::string out;
    for (char c : s) {
        bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int failure(const std::string& message) {
    err(message);
    return 1;
}

// What a receiver says from the moment the port opens: its version, then
// one NAV-PVT frame per epoch.
std::string driveStream(const sim::VehicleSim& s) {
    std::string bytes = sim::monVerFrame("ROM SPG 5.10 (7b202e)", "000A0000",
                                         {"FWVER=SPG 5.10", "PROTVER=34.10", "MOD=NEO-M9N"});
    for (const Sample& x : s.samples()) bytes += sim::navPvtFrame(x);
    return bytes;
}

// The demo's vehicle card, made on the first demo into this data folder.
// A card carries the parameters of its car like one made from a run, and
// its id is what gives both runs the same "vehicle_id", which is what makes
// them a comparison pair.
Result<Json> demoCard(DbStore& st, const Json& simProfile) {
    for (const Json& v : st.db.vehicles)
        if (str(v, "name") == kCardName && str(v, "notes") == kCardNotes) return v;
    Json card = simProfile;
    card.erase("custom_run_name");
    card["name"] = kCardName;
    card["year"] = "";
    card["engine"] = "symulacja";
    card["plate"] = "";
    card["customer"] = "";
    card["stock_hp"] = 0;
    card["stock_nm"] = 0;
    card["notes"] = kCardNotes;
    card["favorite"] = false;
    auto taken = takeId(st.db);
    if (!taken) return std::unexpected(taken.error());
    std::int64_t id = *taken;
    card["id"] = id;
    st.db.vehicles.push_back(card);
    if (auto s = store(st); !s) {
        st.db.vehicles.pop_back();
        st.db.next = id;
        return std::unexpected(s.error());
    }
    return card;
}

// The parameter record the measurement form makes with the card selected in
// advanced mode: every card entry, the form's own switches, and the offline
// weather model.
Json formParams(const Json& card) {
    Json p = card;
    p["drive"] = str(card, "drive").empty() ? "RWD" : str(card, "drive");
    p["coast"] = true;
    p["auto_end"] = true;
    for (const char* k : {"detected_end_rpm", "end_detection", "demo_end_rpm", "weather_pressure_sl", "weather_from",
                          "weather_speed", "weather_alt_ok", "weather_heading_ok", "humidity", "pressure_source",
                          "weather_time"})
        p.erase(k);
    p["gear_rpm"] = 3000;
    p["weather_source"] = "Model offline";
    p["end_rpm"] = 12000;
    return p;
}

// One measurement: arm, the drive's bytes through the parser, and the
// capture left to trigger, end and coast by itself.
Result<std::int64_t> measure(gps& g, StreamReplay& rp, const Json& params, const std::string& label,
                             const sim::VehicleSim& s) {
    {
        std::lock_guard<std::mutex> lock(globalLock());
        g.link = "online";
        if (auto st = g.arm(params, label); !st) return wrap("Nie można uzbroić pomiaru " + label + ": ", st.error());
    }
    rp.feed(driveStream(s), 4096);
    rp.runOn(std::chrono::seconds(3));
    std::lock_guard<std::mutex> lock(globalLock());
    if (g.capture != CaptureState::done) {
        std::string why = g.message.empty() ? "stan pomiaru: " + std::string(captureStateName(g.capture)) : g.message;
        return fail("Pomiar " + label + " nie został zapisany: " + why);
    }
    return g.runId;
}

struct Written {
    std::string caption, path;
};

// The program's exports of one report: "Raport PDF + PNG" on its background
// task, "Raport SVG", and the CSV files of the report's main run.
Result<std::vector<Written>> writeReports(const DbStore& st, const Run& current, const Run* reference,
                                          const options& style, const std::string& dataDir,
                                          const std::string& reportsDir) {
    Json ref = reference ? reference->record() : Json();
    auto record = currentReportSource(current.record(), ref);
    if (!record) return std::unexpected(record.error());

    ExportContext ctx;
    ctx.reportsFolder = reportsDir;
    ctx.dataDir = dataDir;
    ctx.openAfterExport = false;
    ReportInputs in;
    in.style = style;
    in.vehicles = st.db.vehicles;

    auto folder = ensureReports(ctx);
    if (!folder) return std::unexpected(folder.error());
    std::string base = utf8(fsPath(*folder) / fsPath(reportStem(*record)));

    std::optional<Error> exportError;
    ReportUi ui;
    ui.showError = [&](const Error& e) { exportError = e; };
    ReportExport rx;
    if (auto s = rx.exportPreparedReport(*record, in, ctx, ui); !s) return std::unexpected(s.error());
    rx.wait();
    rx.finishReportExport(globalLock(), ctx, ui);
    if (exportError) return std::unexpected(*exportError);

    if (auto s = exportSVG(current.record(), current.record(), ref, in, ctx); !s) return std::unexpected(s.error());

    const Run* main = find(st.db.runs, static_cast<std::int64_t>(num(*record, "id")));
    auto csv = writeRunCSV(main ? *main : current, *folder);
    if (!csv) return std::unexpected(csv.error());

    std::vector<Written> files{{"Raport PDF", base + ".pdf"}, {"Raport PNG", base + ".png"}, {"Raport SVG", base + ".svg"}};
    const char* csvCaptions[] = {"CSV krzywej", "CSV surowy GPS"};
    for (std::size_t i = 0; i < csv->size(); ++i) files.push_back({i < 2 ? csvCaptions[i] : "CSV", (*csv)[i]});
    return files;
}

void printRun(const Run& r) {
    const Json& res = r.result();
    out("Pomiar #" + fmt("%.0f", r.id()) + " • " + kindName(&r) + " • " + str(r.profile(), "name"));
    out(fmt("  Moc maksymalna: %.1f KM przy %.0f RPM", num(res, "peak_hp"), num(res, "hp_rpm")));
    out(fmt("  Moment maksymalny: %.1f Nm przy %.0f RPM", num(res, "peak_nm"), num(res, "nm_rpm")));
    out(fmt("  Moc na kołach: %.1f KM", num(res, "wheel_hp")));
    out(fmt("  Pokrycie RPM: %.1f%%", num(res, "coverage")));
    out(fmt("  Opory z wybiegu: %.1f%%", num(res, "coast_coverage")));
    out("  Dane GNSS: " + str(res, "source") + fmt(" • %.1f Hz • próbek: %.0f", num(res, "hz"), double(r.raw.size())));
    const Json& warnings = get(res, "warnings");
    std::vector<std::string> texts;
    if (warnings.is_array())
        for (const Json& w : warnings)
            if (w.is_string()) texts.push_back(w.get<std::string>());
    if (texts.empty()) {
        out("  Ostrzeżenia: brak");
    } else {
        out("  Ostrzeżenia (" + std::to_string(texts.size()) + "):");
        for (const auto& t : texts) out("    - " + t);
    }
}

void printFiles(const std::vector<Written>& files) {
    for (const auto& f : files) out("  " + f.caption + ": " + f.path);
}

int demo(const Args& args) {
    std::string folder = kDefaultFolder;
    // The question is answered wherever it stands on the line.
    if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        out(kUsage);
        out("Pełny pomiar bez odbiornika: symulowany przejazd (UBX NAV-PVT 25 Hz) przez parser, pomiar z "
            "automatycznym końcem i wybiegiem, zapis w bazie i raporty PDF, PNG, SVG i CSV.");
        out("Jedno wywołanie mierzy dwa przejazdy tego samego auta: SERIA (BASE), potem MOD z mocniejszym "
            "silnikiem (moment ×1.08), i zapisuje też raport porównania SERIA–MOD.");
        out("Folder danych: FOLDER/" + std::string(kDataFolderName) + " (baza database.json), raporty: "
            "FOLDER/Raporty. Domyślny FOLDER: ./" + kDefaultFolder + ". Kolejne wywołanie dopisuje następną parę.");
        out("Dane warsztatu i logo w raportach: " + std::string(kOptionsFile) + " w folderze danych, jeśli istnieje.");
        return 0;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return failure("brak wartości opcji --out (" + std::string(kUsage) + ")");
            folder = args[++i];
        } else {
            return failure("nieznany argument: " + args[i] + " (" + kUsage + ")");
        }
    }

    std::string dataDir = dataFolderPath(folder, "");
    std::string reportsDir = utf8(fsPath(folder) / fsPath("Raporty"));
    if (auto s = makeDirs(dataDir); !s) return failure("Nie można utworzyć folderu danych " + dataDir + ": " + s.error().message);
    DbStore st;
    std::string dbPath = utf8(fsPath(dataDir) / fsPath(kDatabaseFile));
    // A database we cannot read is left exactly as it is: store() refuses
    // until a load has succeeded.
    if (auto loaded = loadDatabase(st, dbPath); !loaded)
        return failure("Nie można wczytać bazy " + dbPath + ": " + loaded.error().message);
    // The workshop's lines and logos, when this data folder has them, as the
    // program would print them; a file that is there but unreadable is an
    // error before anything is measured, not a silently plain report.
    options style;
    if (auto s = readOptionsFile(optionsPath(dataDir), style); !s && s.error().code != kNotFound)
        return failure("Nie można wczytać personalizacji raportu: " + s.error().message);

    sim::Car car;
    sim::Drive drive;
    drive.rateHz = kRateHz;
    drive.coastSeconds = kCoastSeconds;
    sim::VehicleSim stock(car, drive);

    auto card = demoCard(st, stock.profile());
    if (!card) return failure("Nie można zapisać karty pojazdu: " + card.error().message);
    Json params = formParams(*card);

    car.torqueScale = kModTorqueScale;
    drive.startMs = static_cast<std::int64_t>((stock.timeline().at.end + kPauseSeconds) * 1000);
    sim::VehicleSim tuned(car, drive);

    ManualClock clk;
    gps g(captureHooks(st), clk.fn());
    StreamReplay rp(g, clk);
    auto baseId = measure(g, rp, params, "BASE", stock);
    if (!baseId) return failure(baseId.error().message);
    auto modId = measure(g, rp, params, "MOD", tuned);
    if (!modId) return failure(modId.error().message);
    std::string info;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        info = g.info;
    }

    // Saves are over: pointers into the run list stay valid from here on.
    const Run* base = find(st.db.runs, *baseId);
    const Run* mod = find(st.db.runs, *modId);
    if (!base || !mod) return failure("Zapisany pomiar zniknął z bazy");
    auto baseFiles = writeReports(st, *base, nullptr, style, dataDir, reportsDir);
    if (!baseFiles) return failure("Raport pomiaru SERIA: " + baseFiles.error().message);
    auto pairFiles = writeReports(st, *mod, base, style, dataDir, reportsDir);
    if (!pairFiles) return failure("Raport porównania: " + pairFiles.error().message);

    out("velTRACK demo: pomiar bez odbiornika (symulator, UBX NAV-PVT " + fmt("%.0f", kRateHz) + " Hz)");
    if (!info.empty()) out("Odbiornik: " + oneLine(info));
    out("Folder danych: " + dataDir);
    out("Baza pomiarów: " + dbPath);
    out("");
    printRun(*base);
    printFiles(*baseFiles);
    out("");
    printRun(*mod);
    out("");
    out("Porównanie SERIA #" + fmt("%.0f", base->id()) + " → MOD #" + fmt("%.0f", mod->id()) +
        fmt(" • Δ %+.1f KM / %+.1f Nm", num(mod->result(), "peak_hp") - num(base->result(), "peak_hp"),
            num(mod->result(), "peak_nm") - num(base->result(), "peak_nm")));
    printFiles(*pairFiles);
    return 0;
}

Register reg("demo",
             "[--out FOLDER]: pełny pomiar bez odbiornika (symulator → parser → pomiar → baza → raporty PDF, PNG, "
             "SVG, CSV); jedno wywołanie zapisuje SERIĘ i MOD tego samego auta oraz raport porównania; domyślnie "
             "./velTRACK-demo",
             demo, true);

}  // namespace

}  // namespace vt::cli
