#pragma once
// What the archive page makes of its selection: the summary and detail
// labels, which buttons can act on it, the runs the workspace commands take
// and the report source of the selection. The list control only supplies
// the selected ids; everything here is decided without a window.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/error.h"
#include "model/json.h"
#include "model/run.h"
#include "view/control_ids.h"

namespace vt::view {

// The archive buttons the "Więcej opcji…" menu offers, in its order.
// Ctl::ImportMenuButton is "Importuj dziennik…" (view/log_import_page.h).
inline constexpr std::array<Ctl, 12> kArchiveMenu = {Ctl::SetReference, Ctl::ExportCsv, Ctl::OpenReports, Ctl::ReportSvg, Ctl::Recompute, Ctl::SeriesRepeatability, Ctl::ArchiveQuality, Ctl::MakeCopy, Ctl::RestoreCopy, Ctl::CopiesFolder, Ctl::DeleteVisible, Ctl::ImportMenuButton};

// The selected runs in database order; with nothing selected the current
// run alone, when there is one.
std::vector<const Run*> workspaceRuns(const Database& db, const std::vector<std::int64_t>& selected,
                                      const Run* current);
Result<const Run*> oneWorkspaceRun(const Database& db, const std::vector<std::int64_t>& selected,
                                   const Run* current);

// The report record of the selection together with the current and the
// reference run (a stock and a modified run, a model and a measurement).
Result<Json> selectedArchiveExport(const Database& db, const std::vector<std::int64_t>& selected,
                                   const Run* current, const Run* reference);

struct ArchiveSummary {
    std::string selection;  // label 160
    std::string details;    // label 86
    std::vector<std::pair<Ctl, bool>> enabled;
    bool isEnabled(Ctl id) const;
};
// selected: the ids of the selected rows; rows: how many rows the list shows.
ArchiveSummary archiveSummary(const Database& db, const std::vector<std::int64_t>& selected, std::size_t rows,
                              const Run* current, const Run* reference, bool exportRunning);

}  // namespace vt::view
