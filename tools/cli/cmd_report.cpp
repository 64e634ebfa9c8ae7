// report: the report files of one run, or of a SERIA/MOD pair, from a data
// folder's database, written the way the program's exports write them.
#include <set>
#include <sstream>

#include "app/settings.h"
#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/registry.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "reports/csv_export.h"
#include "reports/export_folder.h"
#include "reports/layout.h"
#include "reports/layout_sources.h"
#include "reports/options.h"
#include "reports/pdf.h"
#include "reports/png_render.h"
#include "reports/svg.h"
#include "store/database.h"

namespace {

using vt::Json;

// Returns 1, so each refusal below is a single return statement. Argument mistakes end with 1 here
// as well, not with the 2 that record and weather decode give for them.
int failWith(const std::string& message) { return vt::cli::failJson(message); }

// Without --out the reports go where a command-line user looks for them:
// "Raporty" in the current folder. The window program keeps its folder
// beside the program file.
constexpr const char* kDefaultReports = "Raporty";

// run stays 0 until --run is read; parseId accepts only positive ids, so 0 can stand for "not
// given". ref counts only when hasRef is set.
struct Options {
    std::string data, out = kDefaultReports, style, contact;
    std::int64_t run = 0, ref = 0;
    bool hasRef = false;
    std::set<std::string> formats{"pdf", "png"};
};

// stoll throws on text without leading digits and on overflow, and the catch turns both into
// false. It also stops quietly at the first non-digit, hence the check of n: for "12a" n is 2 but
// the size is 3, so it is refused. id is written only on success.
bool parseId(const std::string& s, std::int64_t& id) {
    try {
        std::size_t n = 0;
        long long v = std::stoll(s, &n);
        if (n != s.size() || v <= 0) return false;
        id = v;
        return true;
    } catch (...) {
        return false;
    }
}

// An error text, or "" when the arguments are usable.
std::string parseArgs(const vt::cli::Args& args, Options& o) {
    // Options are read in pairs, name then value, in any order; a repeated option keeps its last
    // value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return "brak wartości opcji " + a;
        const std::string& v = args[++i];
        if (a == "--data") {
            o.data = v;
        } else if (a == "--run") {
            if (!parseId(v, o.run)) return "nieprawidłowy numer pomiaru: " + v;
        } else if (a == "--ref") {
            if (!parseId(v, o.ref)) return "nieprawidłowy numer pomiaru: " + v;
            o.hasRef = true;
        } else if (a == "--out") {
            o.out = v;
        } else if (a == "--style") {
            o.style = v;
        } else if (a == "--contact") {
            o.contact = v;
        } else if (a == "--formats") {
            // The list replaces the default pair instead of adding to it: "--formats svg" writes
            // no PDF or PNG.
            o.formats.clear();
            std::stringstream ss(v);
            std::string f;
            // Empty pieces are skipped and the set drops repeats, so "pdf,,pdf" is just pdf.
            // Spaces are kept, so "pdf, png" is refused for " png".
            while (std::getline(ss, f, ','))
                if (!f.empty()) o.formats.insert(f);
            for (const auto& f2 : o.formats)
                if (f2 != "pdf" && f2 != "png" && f2 != "svg" && f2 != "csv") return "nieznany format: " + f2;
            // Reached when the value held no names at all, such as ",".
            if (o.formats.empty()) return "brak formatów";
        } else {
            return "nieznana opcja: " + a;
        }
    }
    if (o.data.empty()) return "brak --data KATALOG";
    if (o.run == 0) return "brak --run ID";
    return "";
}

int report(const vt::cli::Args& args) {
    Options o;
    if (auto e = parseArgs(args, o); !e.empty())
        return failWith(e + " (użycie: veltrack-cli report --data KATALOG --run ID [--ref ID] [--out FOLDER] "
                            "[--formats pdf,png,svg,csv] [--style PLIK] [--contact TEKST]; bez --out: ./Raporty)");

    if (auto s = vt::cli::checkDataFolder(o.data); !s) return failWith(s.error().message);
    vt::DbStore st;
    std::string dbPath = vt::utf8(vt::fsPath(o.data) / vt::fsPath(vt::kDatabaseFile));
    if (auto r = vt::loadDatabase(st, dbPath); !r) return failWith(r.error().message);
    auto missing = [&](std::int64_t id) {
        return failWith("Nie ma pomiaru #" + std::to_string(id) + " w bazie " + dbPath);
    };
    // The pointer serves again as the fallback for the CSV, so st.db.runs must stay unchanged
    // until then.
    const vt::Run* run = vt::find(st.db.runs, o.run);
    if (!run) return missing(o.run);
    // The run asked for comes first, the reference second; without --ref the list has one entry.
    std::vector<Json> runs{run->record()};
    if (o.hasRef) {
        const vt::Run* ref = vt::find(st.db.runs, o.ref);
        if (!ref) return missing(o.ref);
        runs.push_back(ref->record());
    }
    auto source = vt::archiveExportSource(runs);
    if (!source) return failWith(source.error().message);
    Json record = std::move(*source);

    vt::options style;
    if (!o.style.empty()) {
        // The file named, and a JSON fault placed, before the settings reader
        // judges what the file holds.
        auto text = vt::cli::readInputFile(o.style);
        if (!text) return failWith(text.error().message);
        if (auto j = vt::cli::parseInputJson(*text, o.style); !j) return failWith(j.error().message);
        if (auto s = vt::readOptionsFile(o.style, style); !s) return failWith(o.style + ": " + s.error().message);
    }
    // Style, contact, photo and vehicle all go into the record before reportStem and reportLayout
    // are called, because the record is all those two receive.
    record["style"] = vt::styleRecord(style);
    record["report_contact"] = vt::reportContact(o.contact);
    record = vt::attachReportPhoto(record, o.data);
    record = vt::attachReportVehicle(record, st.db.vehicles);

    // Asked for only after the ids, the style file and the record have passed, so a mistake in
    // them ends the command before the reports folder is involved.
    vt::ExportContext ctx;
    ctx.reportsFolder = o.out;
    auto folder = vt::ensureReports(ctx);
    if (!folder) return failWith(folder.error().message);

    Json written = Json::array();
    // The path has no extension; each drawn format appends its own, so the files of one report
    // share a stem.
    std::string base = vt::utf8(vt::fsPath(*folder) / vt::fsPath(vt::reportStem(record)));
    // With csv alone the layout is never built, so a layout error cannot stop a CSV export.
    if (o.formats.count("png") || o.formats.count("pdf") || o.formats.count("svg")) {
        // One list of drawing operations feeds all three writers, which keeps PNG, PDF and SVG the
        // same drawing.
        auto ops = vt::reportLayout(record);
        if (!ops) return failWith(ops.error().message);
        // The export's order: a PNG that fails leaves no PDF.
        if (o.formats.count("png")) {
            if (auto s = vt::renderPNG(*ops, 842, 595, base + ".png"); !s) return failWith(s.error().message);
            written.push_back(base + ".png");
        }
        if (o.formats.count("pdf")) {
            // A failure here returns at once: a PNG already written stays on disk, but its path is
            // not printed, since the list goes out only at the end.
            if (auto s = vt::writeFileAtomic(base + ".pdf", vt::pdfDocument(*ops)); !s) return failWith(s.error().message);
            written.push_back(base + ".pdf");
        }
        if (o.formats.count("svg")) {
            if (auto s = vt::writeFileAtomic(base + ".svg", vt::svgDocument(*ops)); !s) return failWith(s.error().message);
            written.push_back(base + ".svg");
        }
    }
    if (o.formats.count("csv")) {
        // The CSV is of the report's main run alone, named like the archive's
        // "Eksport CSV + surowy GPS" of that run.
        const vt::Run* main = vt::find(st.db.runs, static_cast<std::int64_t>(vt::num(record, "id")));
        // The id comes from the merged record, not from --run; if the database has no run with
        // that id, the run named by --run is exported.
        auto files = vt::writeRunCSV(main ? *main : *run, *folder);
        if (!files) return failWith(files.error().message);
        for (const auto& f : *files) written.push_back(f);
    }
    // The paths follow the order of writing, png, pdf, svg, then csv, whatever order --formats
    // gave.
    auto text = vt::toJson(written);
    if (!text) return failWith(text.error().message);
    vt::cli::out(*text);
    return 0;
}

// The dispatcher compares this name with the word typed, and prints the text after it as the
// command's help.
vt::cli::Register reg("report",
                      "--data KATALOG --run ID [--ref ID] [--out FOLDER] [--formats pdf,png,svg,csv] [--style PLIK] "
                      "[--contact TEKST]: pliki raportu pomiaru (domyślnie pdf,png do ./Raporty), ścieżki jako lista JSON",
                      report);

}  // namespace
