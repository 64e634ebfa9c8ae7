// The preferences page "extra": automatic GPS, the daily copy, the report
// footer line, the recovery export (its row is the performance page's) and
// the way to the report studio (350, the studio's event).
#include "app/settings.h"
#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/window_state.h"
#include "view/workspace_page_layout.h"

namespace vt::ui {

namespace {

void createWorkspace() {
    view::PageTable entries = view::entryButtons();
    createPage({entries[1]});  // 220 on the GPS page
    createPage(view::workspaceControls(program().app));
}

// The preferences rows refuse while a capture or countdown is in progress.
Status workspaceCommand(Ctl id) {
    if (program().busy()) return fail(view::kWorkspaceBusy);
    switch (id) {
        case Ctl::Preferences: switchPage(Page::Extra); return {};
        case Ctl::PreferencesBack: switchPage(Page::Gps); return {};
        case Ctl::SavePreferences:
            if (auto s = view::saveWorkspacePage(pageControls(), program().app); !s) return s;
            setStatus(view::kWorkspaceSaved);
            return {};
        default: return {};
    }
}

PageModule workspaceModule([] {
    onCreate(CreateSlot::Workspace, createWorkspace);
    for (Ctl id : {Ctl::Preferences, Ctl::PreferencesBack, Ctl::SavePreferences}) onClick(id, workspaceCommand);
});

}  // namespace

}  // namespace vt::ui
