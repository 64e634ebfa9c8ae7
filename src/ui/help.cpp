#include "ui/help.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "app/guide.h"
#include "platform/shell.h"
#include "ui/registry.h"
#include "ui/resource_bytes.h"
#include "ui/resources.h"
#include "ui/window_state.h"

namespace vt::ui {

void openGuide() {
    auto path = writeGuide(app().dataDir, rcdata(kGuideResource));
    if (!path) {
        showError(path.error());
        return;
    }
    // The browser is the user's; what the shell said goes to the log, and the
    // user is told where the page is, by the names the user knows.
    if (Status st = openWithDefaultApp(*path, win().hwnd); !st) {
        startupStage("guide: " + st.error().message);
        showError("Nie udało się otworzyć instrukcji w przeglądarce — otwórz plik " + std::string(kGuideFile) +
                  " z folderu danych programu.");
    }
}

}  // namespace vt::ui
