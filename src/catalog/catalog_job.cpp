/*
 * Fetches catalog bytes from a local file or over HTTP, parses them, and stores them once they
 * have parsed, on a worker thread that its owner starts and polls. The worker leaves a catalog or
 * an error in slot_ under mu_; poll takes it out, joins the thread and so allows the next start.
 * The settings are one process-wide value behind a mutex of its own, copied in and out whole.
 */
#include "catalog/catalog_job.h"

#include "catalog/catalog_read.h"
#include "platform/files.h"
#include "platform/http.h"

namespace vt {

namespace {
std::mutex gSettingsMu;
CatalogSettings gSettings;
}  // namespace

CatalogSettings catalogSettings() {
    std::lock_guard<std::mutex> g(gSettingsMu);
    return gSettings;
}

void setCatalogSettings(const CatalogSettings& s) {
    std::lock_guard<std::mutex> g(gSettingsMu);
    gSettings = s;
}

Result<Catalog> runCatalogJob(const std::string& path, const std::string& dataDir) {
    std::string bytes;
    if (!path.empty()) {
        auto r = readFileLimited(path, kCatalogMaxBytes);
        if (!r) {
            if (r.error().code == kTooLarge) return fail(kCatalogTooLarge);
            return std::unexpected(r.error());
        }
        bytes = std::move(*r);
    } else {
        // Works on a copy, so the settings lock is not held during the download.
        CatalogSettings cfg = catalogSettings();
        HttpRequest req;
        req.url = cfg.downloadUrl;
        req.userAgent = "velTRACK-VEVO/1.0.0";
        req.timeout = cfg.timeout;
        req.maxBody = kCatalogMaxBytes;
        auto r = httpGet(req);
        if (!r) {
            if (r.error().code == kHttpTooLarge) return fail(kCatalogTooLarge);
            return std::unexpected(r.error());
        }
        if (r->status != 200) return fail("HTTP " + std::to_string(r->status));
        bytes = std::move(r->body);
    }
    // Parsing comes before storing, so bytes that readCatalog rejects never replace the stored
    // catalog.
    auto cars = readCatalog(bytes);
    if (!cars) return cars;
    // Written whole beside the old file and renamed over it: a failure at any
    // step leaves the previous catalog file as it was.
    std::string target = utf8(fsPath(dataDir) / kCatalogFile);
    if (auto s = writeFileAtomic(target, bytes); !s) return std::unexpected(s.error());
    return cars;
}

CatalogJob::~CatalogJob() {
    // Destroying a joinable std::thread terminates the program, so this waits for the job to end,
    // a running download included.
    if (thread_.joinable()) thread_.join();
}

bool CatalogJob::start(const std::string& path, const std::string& dataDir) {
    // Stays true after the worker has finished until poll takes the result, so an uncollected
    // result cannot be overwritten.
    if (running_) return false;
    if (thread_.joinable()) thread_.join();  // a finished job whose result was taken
    running_ = true;
    thread_ = std::thread([this, path, dataDir] {
        auto r = runCatalogJob(path, dataDir);
        CatalogJobResult out;
        if (r) out.cars = std::move(*r);
        else out.error = r.error();
        // Locked just for the hand-over; the long work above runs without the mutex.
        std::lock_guard<std::mutex> g(mu_);
        slot_ = std::move(out);
    });
    return true;
}

std::optional<CatalogJobResult> CatalogJob::poll() {
    if (!running_) return std::nullopt;
    std::optional<CatalogJobResult> out;
    {
        std::lock_guard<std::mutex> g(mu_);
        out.swap(slot_);
    }
    if (out) {
        running_ = false;
        if (thread_.joinable()) thread_.join();  // it has only its return left to do
    }
    return out;
}

std::string catalogJobErrorLabel(const Error& e) { return "Błąd katalogu: " + e.message; }

}  // namespace vt
