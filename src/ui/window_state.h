#pragma once
// The main window's own state, owned by the UI thread, and the few
// conversions every window file needs.
#include <windows.h>

#include <string>
#include <string_view>

#include "model/capture_state.h"
#include "view/layout_geometry.h"
#include "ui/ids.h"

namespace vt::ui {

inline constexpr const wchar_t* kWindowClass = L"velTRACK.Native.Window";
inline constexpr const char* kWindowTitle = "velTRACK VEVO | 1.0.0";
inline constexpr UINT kWakeMessage = WM_APP + 0x3F;   // a report export has finished
inline constexpr UINT kFrameMessage = WM_APP + 0x42;  // re-apply the frame theme
inline constexpr UINT kListSelectionMessage = WM_APP + 0x44;  // a report list's selection changed (wParam: id)
// Answered with the microseconds the last layout pass of a WM_SIZE took
// inside the window (uidriver time-resize asks it after each resize).
inline constexpr UINT kLayoutTimeMessage = WM_APP + 0x46;
inline constexpr UINT_PTR kTickTimer = 1;
inline constexpr UINT_PTR kAnimationTimer = 2;

struct WindowState {
    HWND hwnd = nullptr;
    HINSTANCE instance = nullptr;
    int width = 0, height = 0;  // client size in 96-DPI units, refreshed by every layout
    int dpi = 96;               // the DPI of the window's monitor
    long long layoutMicros = 0; // the last layout pass of a WM_SIZE
    Page page = Page::Run;
    view::Rect chart;

    bool uiReady = false;
    // Set by any page while a system dialog or message box of ours is up:
    // commands, the close request and timer 1 do nothing meanwhile.
    bool modal = false;
    bool tickRunning = false;
    // A failure the driver told under the lock, shown in a box by the tick
    // once the lock is released.
    std::string pendingAlert;
    bool exportRunning = false;
    bool liveEnabled = false;
    bool liveShown = false;
    bool liveDismissed = false;
    bool chartDragging = false;
    bool cursorOverChart = false;
    int cursorX = 0;

    // The capture state as of the last tick or command (see syncRunState).
    bool countdown = false;
    CaptureState capture = CaptureState::idle;
    bool performanceActive = false;

    bool safeUi = false;
    bool classicFrame = false;
    bool spaceLatch = false;
    // Tab indicator, restarted by page switches (0 … 1).
    double tabProgress = 1;
    double pageFade = 1;
    // The last message written into the status line.
    std::string statusText;
};

WindowState& win();

// The modal-dialog flag for the life of one dialog, message box or menu:
// every way out puts back what it was (a dialog opened from a modal action
// leaves the action modal).
class ModalScope {
public:
    ModalScope() : was_(win().modal) { win().modal = true; }
    ~ModalScope() { win().modal = was_; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    bool was_;
};

// UTF-8 to a NUL-terminated UTF-16 string, with NUL characters removed.
std::wstring wide(std::string_view s);
std::string narrow(std::wstring_view s);

// Status line 9 and the stored status text.
void setStatus(const std::string& text);

}  // namespace vt::ui
