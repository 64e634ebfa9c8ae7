#pragma once
// The controls of the header and of the pages "run", "save", "db" and "gps":
// id, kind, caption or items, page tag and font, in creation order. The
// window creates exactly these, in this order; ids are unique across the
// whole window.
#include <string>
#include <vector>
#include "view/control_ids.h"

namespace vt::view {

enum class ControlKind { Button, Check, Label, Edit, DropDown, ArchiveList };
enum class ControlFont { Control, Small, Value, ButtonFont };

struct ControlSpec {
    Ctl id = Ctl::None;
    ControlKind kind = ControlKind::Label;
    std::string caption;
    Tag tag = Tag::hidden();
    ControlFont font = ControlFont::Control;
    bool checked = false;             // check boxes
    std::vector<std::string> items;   // drop-downs filled at creation
    int selected = -1;
};

// What the creation depends on: the settings read at start.
struct TableInputs {
    bool liveEnabled = false;
    bool countdown5 = false;
    bool openReportsAfterExport = true;
    bool weatherEnabled = false;
    std::string weatherContact;
};

std::vector<ControlSpec> headerControls();
std::vector<ControlSpec> runControls(const TableInputs& in);
std::vector<ControlSpec> saveControls();
std::vector<ControlSpec> dbControls();
std::vector<ControlSpec> gpsControls(const TableInputs& in);

// Button 155's caption for the live setting.
std::string liveButtonCaption(bool enabled);

inline constexpr const char* kStatusReady = "Gotowy. Wybierz GPS.";

}  // namespace vt::view
