#include "reports/export_report.h"

#include <exception>
#include <system_error>

#include "platform/files.h"
#include "reports/layout_sources.h"
#include "reports/png_render.h"

namespace vt {

Json deepCopyRecord(const Json& v) {
    switch (v.type()) {
        case Json::value_t::object: {
            Json out = Json::object();
            for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = deepCopyRecord(*it);
            return out;
        }
        case Json::value_t::array: {
            Json out = Json::array();
            for (const Json& e : v) out.push_back(deepCopyRecord(e));
            return out;
        }
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return Json(num(v));
        case Json::value_t::binary: return Json::binary(v.get_binary());
        default: return v;
    }
}

ReportExport::ReportExport(ReportSteps steps) : steps_(std::move(steps)) {}

ReportExport::~ReportExport() {
    if (worker_.joinable()) worker_.join();
}

void ReportExport::wait() {
    std::unique_lock<std::mutex> g(qm_);
    qcv_.wait(g, [&] { return slot_.has_value() || !running_; });
}

static void writeDiagnostic(const std::string& dataDir, const std::string& text) {
    if (dataDir.empty()) return;
    // Owner-only, whole or not at all; a failure here has nowhere left to be
    // reported, the export's own error still reaches the window.
    (void)writeFileAtomic(utf8(fsPath(dataDir) / fsPath(kReportDiagnosticFile)), text);
}

void ReportExport::task(Json copy, std::string reportsFolder, std::string dataDir, std::string target,
                        std::function<void()> wake) {
    std::optional<Error> error;
    const char* step = "układ strony";
    try {
        auto ops = steps_.layout(copy);
        if (!ops) {
            error = ops.error();
        } else {
            step = "PNG";
            // The PNG goes first: a PNG that fails leaves no PDF, a PDF that
            // fails leaves the PNG.
            if (auto s = steps_.png(*ops, 842, 595, target + ".png"); !s) {
                error = s.error();
            } else {
                step = "PDF";
                if (auto p = steps_.pdf(target + ".pdf", *ops); !p) error = p.error();
            }
        }
        if (error) writeDiagnostic(dataDir, error->message + "\n");
    } catch (const std::exception& e) {
        error = Error{std::string("Błąd eksportu raportu: ") + e.what()};
        // By the time a C++ exception is caught its stack is gone; what is
        // left to tell is the step and the thread it happened on.
        writeDiagnostic(dataDir, error->message + "\n" + "w kroku: " + step + " (wątek eksportu raportu)\n");
    } catch (...) {
        error = Error{"Błąd eksportu raportu: nieznany wyjątek"};
        writeDiagnostic(dataDir, error->message + "\n" + "w kroku: " + step + " (wątek eksportu raportu)\n");
    }
    {
        std::lock_guard<std::mutex> g(qm_);
        slot_ = ReportResult{std::move(reportsFolder), std::move(error)};
    }
    qcv_.notify_all();
    if (wake) wake();
}

Status ReportExport::exportPreparedReport(const Json& record, const ReportInputs& in, const ExportContext& ctx, const ReportUi& ui) {
    if (!record.is_object()) return fail("Wybierz pomiar");
    if (running_) return fail("Eksport raportu już trwa");
    auto folder = ensureReports(ctx);
    if (!folder) return std::unexpected(folder.error());

    Json rec = attachReportVehicle(attachReportPhoto(record, ctx.dataDir), in.vehicles);
    rec["report_contact"] = in.contact;
    // The task gets a tree of its own: the database may change the run
    // while the PNG is being drawn.
    Json copy = deepCopyRecord(rec);
    copy["style"] = styleRecord(in.style);
    std::string target = utf8(fsPath(*folder) / fsPath(reportStem(copy)));

    if (!ctx.dataDir.empty()) (void)removeFile(utf8(fsPath(ctx.dataDir) / fsPath(kReportDiagnosticFile)));

    // A result from an earlier export is collected before a new one can
    // start (running_ stays set until then), so the slot is empty here and
    // the previous thread has finished.
    if (worker_.joinable()) worker_.join();
    running_ = true;
    if (ui.busy) ui.busy(true);
    if (ctx.status) ctx.status("Generowanie raportu PDF i PNG…");
    try {
        worker_ = std::thread(&ReportExport::task, this, std::move(copy), *folder, ctx.dataDir, std::move(target), ui.wake);
    } catch (const std::system_error& e) {
        // No thread, no result to wait for: back to idle at once.
        running_ = false;
        if (ui.busy) ui.busy(false);
        return fail(std::string("Błąd eksportu raportu: ") + e.what());
    }
    return {};
}

Status ReportExport::exportReport(const Json& current, const Json& reference, const ReportInputs& in,
                                  const ExportContext& ctx, const ReportUi& ui) {
    if (!current.is_object()) return fail("Wybierz pomiar");
    auto rec = currentReportSource(current, reference);
    if (!rec) return std::unexpected(rec.error());
    return exportPreparedReport(*rec, in, ctx, ui);
}

bool ReportExport::finishReportExport(std::mutex& lock, const ExportContext& ctx, const ReportUi& ui) {
    std::optional<ReportResult> r;
    {
        std::lock_guard<std::mutex> g(qm_);
        r.swap(slot_);
    }
    if (!r) return false;
    if (worker_.joinable()) worker_.join();  // the task has nothing left to do but return
    running_ = false;
    if (ui.busy) ui.busy(false);
    if (ui.refreshLocked) {
        std::lock_guard<std::mutex> g(lock);
        ui.refreshLocked();
    }
    // The error box and the folder window come after the lock is released:
    // the capture must not wait for a user to read a message.
    if (r->error) {
        if (ui.showError) ui.showError(*r->error);
    } else {
        afterExport(r->folder, "Zapisano PDF i PNG", ctx);
    }
    return true;
}

Status exportSVG(const Json& run, const Json& current, const Json& reference, const ReportInputs& in,
                 const ExportContext& ctx) {
    if (!run.is_object()) return fail("Wybierz pomiar");
    auto folder = ensureReports(ctx);
    if (!folder) return std::unexpected(folder.error());
    auto rec = archiveExportWithComparison({run}, current, reference);
    if (!rec) return std::unexpected(rec.error());
    Json record = std::move(*rec);
    record["style"] = styleRecord(in.style);
    record["report_contact"] = in.contact;
    std::string path = utf8(fsPath(*folder) / fsPath(reportStem(record) + ".svg"));
    record = attachReportVehicle(attachReportPhoto(record, ctx.dataDir), in.vehicles);
    if (auto s = defaultReportSteps().svg(path, record); !s) return s;
    afterExport(*folder, "Zapisano SVG", ctx);
    return {};
}

}  // namespace vt
