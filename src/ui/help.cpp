#include "ui/help.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "app/guide.h"
#include "platform/shell.h"
#include "ui/page_hooks.h"
#include "ui/resource_bytes.h"
#include "ui/resources.h"
#include "ui/window_state.h"

namespace vt::ui {

Status openGuide() {
    auto path = writeGuide(app().dataDir, rcdata(kGuideResource));
    if (!path) return std::unexpected(path.error());
    // The browser is the user's; what the shell said goes to the log, and the
    // user is told where the page is, by the names the user knows.
    if (Status st = openWithDefaultApp(*path, win().hwnd); !st) {
        startupStage("guide: " + st.error().message);
        return fail("Nie udało się otworzyć instrukcji w przeglądarce — otwórz plik " + std::string(kGuideFile) +
                    " z folderu danych programu.");
    }
    return {};
}

namespace {

// The header's "Pomoc" opens a browser, which may show a message box: it is
// a dialog action, run without the lock.
PageModule helpModule([] { onDialogAction(Ctl::Help, [] { return openGuide(); }); });

}  // namespace

}  // namespace vt::ui
