// The mass revision page "massrevision": a stored run recomputed with a
// corrected mass or smoothing and stored as a new run; and the preview of
// the same recomputation (245 "Podgląd korekty"), which stores nothing.
#include <windows.h>

#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/window_state.h"
#include "view/revision_page_layout.h"
#include "view/revision_page_model.h"
#include "view/workspace_page_layout.h"

namespace vt::ui {

namespace {

view::RevisionPage& page() {
    static view::RevisionPage p;
    return p;
}

void createRevision() { createPage(view::revisionControls()); }

// 89 "Przelicz / wygładzanie" on the archive page.
Status openRevision(Ctl) {
    auto ids = archiveLink().selection();
    if (auto s = page().open(pageControls(), program().db.db, ids.size() == 1 ? ids.front() : 0); !s) return s;
    switchPage(Page::MassRevision);
    return {};
}

// 208 "Przelicz i zapisz kopię".
Status saveRevision(Ctl) {
    Program& p = program();
    auto saved = page().save(pageControls(), p.db, p.app.now());
    if (!saved) return std::unexpected(saved.error());
    // The stored records moved: the driver's copies of the shown runs are
    // taken again before the new run becomes the current one.
    archiveLink().retake();
    refreshLists();
    archiveLink().open(saved->id);
    setStatus(saved->statusLine);
    p.driver.statusLine = saved->statusLine;
    InvalidateRect(win().hwnd, nullptr, FALSE);
    return {};
}

Status back(Ctl) {
    switchPage(Page::Db);
    return {};
}

// 245 "Podgląd korekty"; refused like the other preferences rows.
Status preview(Ctl) {
    if (program().busy()) return fail(view::kWorkspaceBusy);
    return page().preview(pageControls(), program().db.db);
}

PageModule revisionModule([] {
    onCreate(CreateSlot::MassRevision, createRevision);
    onClick(Ctl::Recompute, openRevision);
    onClick(Ctl::RevisionSave, saveRevision);
    onClick(Ctl::RevisionBack, back);
    onClick(Ctl::RevisionPreviewButton, preview);
});

}  // namespace

}  // namespace vt::ui
