#pragma once
// Fetching the catalog in the background: the data set's engines.csv
// downloaded once, or a CSV file the user imports. An accepted file becomes
// the stored catalog of the data folder; a failed job leaves the stored file
// and the catalog in memory exactly as they were.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "catalog/catalog_car.h"
#include "model/error.h"

namespace vt {

// Addresses of the data set, settings of the program; tests point the
// download at a loopback server.
struct CatalogSettings {
    std::string downloadUrl =
        "https://raw.githubusercontent.com/vehicle-makes-models/vehicle-makes-models/main/data/engines.csv";
    std::string licenceUrl = "https://opendatacommons.org/licenses/odbl/1-0/";
    std::string upstreamName = "auto-data.net";
    std::chrono::milliseconds timeout{60000};
};
CatalogSettings catalogSettings();
void setCatalogSettings(const CatalogSettings& s);

// The job's work, done on the calling thread: read the file (path given) or
// download (path empty), check it with readCatalog, then store the bytes as
// "vehicle-catalog.csv" in dataDir through a ".tmp" file.
Result<Catalog> runCatalogJob(const std::string& path, const std::string& dataDir);

struct CatalogJobResult {
    Catalog cars;
    std::optional<Error> error;
};

// One job at a time, its result handed back through a one-slot channel that
// the UI thread polls without waiting.
class CatalogJob {
public:
    CatalogJob() = default;
    ~CatalogJob();
    CatalogJob(const CatalogJob&) = delete;
    CatalogJob& operator=(const CatalogJob&) = delete;

    // False (and nothing happens) while a job runs.
    bool start(const std::string& path, const std::string& dataDir);
    bool running() const { return running_; }
    // The result once the job has put it into the channel; the job then no
    // longer runs. Never blocks.
    std::optional<CatalogJobResult> poll();

private:
    bool running_ = false;  // UI thread only
    std::mutex mu_;
    std::optional<CatalogJobResult> slot_;
    std::thread thread_;
};

// The texts the page shows when a job ends.
inline constexpr const char* kCatalogJobFailedStatus = "Nie udało się pobrać/importować katalogu.";
inline constexpr const char* kCatalogLoading = "Wczytywanie katalogu…";
std::string catalogJobErrorLabel(const Error& e);

}  // namespace vt
