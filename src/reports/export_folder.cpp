#include "reports/export_folder.h"

#include "platform/files.h"
#include "platform/shell.h"

namespace vt {

std::string reportsPath(const std::string& programFile) {
    return utf8(fsPath(programFile).parent_path() / fsPath("Raporty"));
}

static Result<std::string> makeReports(const std::string& folder) {
    if (auto s = makeDirs(folder); !s)
        return wrap("Nie można utworzyć folderu Raporty obok EXE (" + folder + "): ", s.error());
    return folder;
}

Result<std::string> ensureReports() {
    std::string exe = programPath();
    // programPath falls back to "." when the system will not say where we
    // run from; a reports folder relative to the current folder would land
    // wherever the program happened to be started, so refuse it.
    if (exe.empty() || exe == ".")
        return wrap("Nie można ustalić położenia EXE: ", Error{"brak ścieżki programu"});
    return makeReports(reportsPath(exe));
}

Result<std::string> ensureReports(const ExportContext& ctx) {
    if (ctx.reportsFolder.empty()) return ensureReports();
    return makeReports(ctx.reportsFolder);
}

static void setStatus(const ExportContext& ctx, const std::string& text) {
    if (ctx.status) ctx.status(text);
}

void openReportFolder(const std::string& folder, const std::string& message, const ExportContext& ctx) {
    Status opened = ctx.openFolder ? ctx.openFolder(folder) : openWithDefaultApp(folder, ctx.window);
    if (opened)
        setStatus(ctx, message + " • " + folder);
    else
        setStatus(ctx, message + " — nie można otworzyć folderu: " + folder);
}

void afterExport(const std::string& folder, const std::string& message, const ExportContext& ctx) {
    if (ctx.openAfterExport)
        openReportFolder(folder, message, ctx);
    else
        setStatus(ctx, message + " • " + folder);
}

}  // namespace vt
