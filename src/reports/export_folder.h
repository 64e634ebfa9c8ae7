#pragma once
// The reports folder "Raporty" beside the program file, and the common end
// of every export: open the folder, or tell the user where the files went.
#include <functional>
#include <string>

#include "model/error.h"

namespace vt {

// What an export needs from the window that started it. The window fills it
// in; the CLI and the tests fill in what they need and leave the rest.
struct ExportContext {
    // Where reports go; empty means "Raporty" beside the program file.
    std::string reportsFolder;
    // The data folder (vehicle photos, "report-diagnostic.txt").
    std::string dataDir;
    // "Otwórz Raporty po eksporcie": on unless the "exports.noopen" marker exists.
    bool openAfterExport = true;
    // Stored status and status line; may be empty.
    std::function<void(const std::string&)> status;
    // Opens a folder; empty means the system's default application.
    std::function<Status(const std::string&)> openFolder;
    void* window = nullptr;  // owner of anything the shell shows
    // "CSV dla polskiego Excela": run CSVs with ";" and decimal commas.
    bool csvPolishExcel = false;
};

// programFile's folder joined with "Raporty".
std::string reportsPath(const std::string& programFile);

// Creates the reports folder (owner-only) with missing parents.
Result<std::string> ensureReports();
Result<std::string> ensureReports(const ExportContext& ctx);

void afterExport(const std::string& folder, const std::string& message, const ExportContext& ctx);
void openReportFolder(const std::string& folder, const std::string& message, const ExportContext& ctx);

}  // namespace vt
