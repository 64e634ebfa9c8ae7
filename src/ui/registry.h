#pragma once
// The control registry: every child control by its id, with its page tag,
// its theming kind and the rectangle last given to `place`. Controls are
// created once and never destroyed; a page is the set of controls tagged
// with its key. All functions are for the UI thread.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/error.h"
#include "view/layout_geometry.h"
#include "view/page_spec.h"
#include "ui/ids.h"

namespace vt::ui {

// Control styles of the tables.
inline constexpr DWORD kPushButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
inline constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
inline constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
inline constexpr DWORD kDropDown =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
inline constexpr DWORD kArchiveList = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                                      LBS_MULTIPLESEL | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;

// CreateWindowExW at (0, 0, 100, 24) with the id as child id; registers the
// handle and tag, sets the control font and themes the control.
HWND makeControl(Ctl id, const wchar_t* cls, const std::string& caption, Tag tag, DWORD style);

// The theming step makeControl runs on every new control. The owner-drawn
// controls register theirs at start (controls.cpp): the registry knows the
// controls, not how they are painted.
using ThemingStep = void (*)(Ctl id, HWND h, const wchar_t* cls, DWORD style);
void setThemingStep(ThemingStep step);
// What a report-style list adds to the registry's placing and reading: its
// columns fitted to a new width, and its selected rows. Set by the list
// views before the first list exists.
struct ReportHooks {
    void (*fit)(Ctl id, int width) = nullptr;
    std::vector<int> (*selected)(Ctl id) = nullptr;
};
void setReportHooks(ReportHooks hooks);

HWND control(Ctl id);  // nullptr when there is no such control
// Every id in creation order.
const std::vector<Ctl>& controlIds();
// Tag::hidden() for an id without a control.
Tag tagOf(Ctl id);
void setTag(Ctl id, Tag tag);
// How the theming step paints a control: an edit on its field card, an
// owner-drawn drop-down, push button ("action") or check box; none for
// every other class.
enum class Theming { none, edit, combo, action, check, report, label };
Theming kindOf(Ctl id);
void setKind(Ctl id, Theming kind);
view::Rect placedRect(Ctl id);

// SetWindowTextW only when the text differs.
void set(Ctl id, const std::string& text);
std::string get(Ctl id);
// Records the slot; edits sit inside it (the slot is their painted card);
// drop-downs get their field and item heights.
void place(Ctl id, int x, int y, int w, int h);
// `place` for every entry of a layout of src/view, in its order.
void placePage(const view::PageLayout& layout);
// A layout pass: the moves of visible controls `place` makes meanwhile go
// in one DeferWindowPos batch, applied (and the moved controls invalidated)
// when the pass ends. Nested passes join the outer one.
class PlacingPass {
public:
    // quiet: the window does not paint until the pass ends (for a pass
    // that changes the drop-downs' field height).
    explicit PlacingPass(int expected = 64, bool quiet = false);
    ~PlacingPass();
    PlacingPass(const PlacingPass&) = delete;
    PlacingPass& operator=(const PlacingPass&) = delete;

private:
    bool owner_ = false;
    bool redrawOff_ = false;
};
// EnableWindow only on a change.
void enable(Ctl id, bool on);
void fillCombo(Ctl id, const std::vector<std::string>& texts, int selected);
// The archive list (81): the id of the one selected run, else 0; any other
// list: the id at the current selection, or 0.
std::int64_t itemID(const std::vector<std::int64_t>& ids, Ctl id);
// ShowWindow only on a change.
void showControl(Ctl id, bool visible);
bool visible(Ctl id);
bool checked(Ctl id);
void setChecked(Ctl id, bool on);
int comboIndex(Ctl id);

// The error into the status line, then an exclamation box captioned
// "velTRACK". Never call it with the global lock held.
void showError(const Error& e);
// The same for a plain text.
void showError(const std::string& text);

}  // namespace vt::ui
