// "Powtarzalność serii" of the archive's menu: the repeatability check of the
// one selected run, its text in the details label under the list.
#include <windows.h>

#include "rava/quality_report.h"
#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "view/archive_selection.h"

namespace vt::ui {

namespace {

// With the global lock held; the guard has checked the selection count. A
// refused check leaves the label as it was and reaches the user as an error.
Status repeatabilityOfSelection(Ctl) {
    Database& db = program().db.db;
    auto run = view::oneWorkspaceRun(db, archiveLink().selection(), archiveLink().current());
    if (!run) return std::unexpected(run.error());
    auto text = repeatability(*run, db);
    if (!text) return std::unexpected(text.error());
    set(Ctl::Repeatability, *text);
    return {};
}

PageModule repeatabilityModule([] { onClick(Ctl::SeriesRepeatability, repeatabilityOfSelection); });

}  // namespace

}  // namespace vt::ui
