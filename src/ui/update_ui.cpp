// "Zainstaluj paczkę aktualizacji...": the package chosen in a file dialog,
// checked, confirmed, staged beside the program file, the helper started
// from a temporary copy, and the window closed. Runs outside the dispatcher,
// without the lock except around the capture check.
#include <windows.h>

#include <mutex>

#include "capture/global_lock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/window_state.h"
#include "update/local_update.h"

namespace vt::ui {

namespace {

std::string tempRoot() {
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    return n ? narrow(std::wstring_view(buf, n)) : std::string();
}

Status installUpdate() {
    if (win().modal) return {};
    StageEnv env;
    env.chooseUpdate = []() -> Result<std::optional<std::string>> {
        OpenDialog d;
        d.description = L"Paczka aktualizacji (*.zip)";
        d.pattern = L"*.zip";
        d.title = L"Wybierz sprawdzoną paczkę velTRACK";
        d.defaultExt = L"zip";
        return openFileDialog(d, "Okno wyboru aktualizacji: błąd Windows 0x");
    };
    env.confirm = [](const std::string& text, const std::string& caption) {
        return MessageBoxW(win().hwnd, wide(text).c_str(), wide(caption).c_str(),
                           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    };
    env.spawn = [](const std::string& exe, const std::vector<std::string>& args) { return spawnDetached(exe, args); };
    env.closeWindow = [] { PostMessageW(win().hwnd, WM_CLOSE, 0, 0); };
    env.programPath = program().programFile;
    env.tempRoot = tempRoot();
    bool& modal = win().modal;
    auto busy = [] {
        std::lock_guard<std::mutex> lock(globalLock());
        return program().busy();
    };
    // The flag is set for the whole staging, the confirmation box included,
    // so the tick and the close request wait for the answer.
    return handleLocalUpdate(modal, busy, env);
}

PageModule updateModule([] { onDialogAction(Ctl::InstallUpdate, installUpdate); });

}  // namespace

}  // namespace vt::ui
