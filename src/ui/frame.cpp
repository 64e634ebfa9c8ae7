/*
 * Colours the native title bar to match the theme through the desktop window manager. It either
 * applies dark mode, caption and text colours, or puts the system defaults back for a classic or
 * high-contrast frame, and logs the result as a startup stage.
 */
#include "ui/frame.h"

#include "app/crash_log.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/theme_palette.h"

namespace vt::ui {

namespace {

using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

constexpr DWORD kDarkMode = 20, kCaptionColour = 35, kTextColour = 36;
// As a caption or text colour this value hands the choice back to the system.
constexpr DWORD kDefaultColour = 0xFFFFFFFF;

// A failed query counts as high contrast being off.
bool highContrast() {
    HIGHCONTRASTW hc{sizeof hc, 0, nullptr};
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace

// Does nothing until the window state is marked ready, or while the safe interface is on.
void applyNativeFrameTheme(HWND h) {
    WindowState& w = win();
    if (!w.uiReady || !h || w.safeUi) return;
    bool classic = w.classicFrame || highContrast();
    // Loaded by name: the program must start on systems without the DWM.
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    auto set = dwm ? reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))
                   : nullptr;
    if (!set) {
        startupStage("frame: DWM unavailable; native defaults");
        return;
    }
    // Systems that do not know an attribute return a failure, which becomes false here rather than
    // an error.
    auto put = [&](DWORD attr, DWORD value) { return SUCCEEDED(set(h, attr, &value, sizeof value)); };
    bool applied = false;
    // Defaults are written explicitly because an earlier call may have left theme colours on this
    // window.
    if (classic) {
        put(kCaptionColour, kDefaultColour);
        put(kTextColour, kDefaultColour);
        put(kDarkMode, 0);
    } else {
        view::FrameColours c = view::frameColours(theme().light);
        bool dark = put(kDarkMode, static_cast<DWORD>(c.darkMode));
        bool cap = put(kCaptionColour, c.caption);
        bool txt = put(kTextColour, c.captionText);
        // The three attributes can succeed separately, so the outcome is judged from all of them;
        // on a reset both colours go back to default together, while dark mode stays as set.
        view::FrameOutcome o = view::frameOutcome(false, dark, cap, txt);
        if (o.resetColours) {
            put(kCaptionColour, kDefaultColour);
            put(kTextColour, kDefaultColour);
        }
        applied = o.applied;
    }
    startupStage(applied ? "frame: DWM theme applied" : "frame: classic or unsupported attributes; native defaults");
}

}  // namespace vt::ui
