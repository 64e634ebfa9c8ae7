#pragma once
// Every control the page tables create, with the caption it is created with
// and the font its caption is painted in: what the layout tests and the
// Windows test of the text model measure.
#include <map>
#include <string>

#include "app/app_state.h"
#include "view/cars_layout.h"
#include "view/catalog_page_layout.h"
#include "view/layout_tables.h"
#include "view/log_import_page.h"
#include "view/performance_layout.h"
#include "view/revision_page_layout.h"
#include "view/studio_layout.h"
#include "view/text_width.h"
#include "view/workspace_page_layout.h"

namespace vt::view {

enum class Kind { Button, Check, Label, Edit, DropDown, List, Other };

struct Known {
    Kind kind = Kind::Other;
    std::string caption;
    TextFont font = TextFont::Control;
    Tag tag = Tag::hidden();
};

inline TextFont fontOf(ControlFont f) {
    switch (f) {
        case ControlFont::Small: return TextFont::Small;
        case ControlFont::Value: return TextFont::Value;
        case ControlFont::ButtonFont: return TextFont::Button;
        default: return TextFont::Control;
    }
}
inline TextFont fontOf(PageFont f) {
    switch (f) {
        case PageFont::Small: return TextFont::Small;
        case PageFont::Title: return TextFont::Title;
        default: return TextFont::Control;
    }
}

inline std::map<Ctl, Known> knownControls() {
    std::map<Ctl, Known> out;
    TableInputs in;
    for (const auto& table : {headerControls(), runControls(in), saveControls(), dbControls(), gpsControls(in)})
        for (const ControlSpec& c : table) {
            Kind k = c.kind == ControlKind::Button ? Kind::Button
                     : c.kind == ControlKind::Check ? Kind::Check
                     : c.kind == ControlKind::Label ? Kind::Label
                     : c.kind == ControlKind::Edit ? Kind::Edit
                     : c.kind == ControlKind::DropDown ? Kind::DropDown
                                                        : Kind::List;
            out[c.id] = {k, c.caption, fontOf(c.font), c.tag};
        }
    AppState st;
    for (const auto& table : {catalogControls(), revisionControls(), performanceControls(), qualityControls(),
                              workspaceControls(st), studioControls(), importControls(), entryButtons()})
        for (const PageControl& c : table) {
            Kind k = c.kind == PageKind::Button ? Kind::Button
                     : c.kind == PageKind::Check ? Kind::Check
                     : c.kind == PageKind::Label ? Kind::Label
                     : c.kind == PageKind::Edit ? Kind::Edit
                     : c.kind == PageKind::ListBox || c.kind == PageKind::ReportList ? Kind::List
                                                                                      : Kind::Other;
            out[c.id] = {k, c.caption, fontOf(c.font), c.tag};
        }
    // The vehicle list's module makes its controls (and three of the
    // archive's buttons) from its captions.
    out[Ctl::CarsSearchLabel] = {Kind::Label, kCarsSearchCaption, TextFont::Control, Page::Cars};
    out[Ctl::CarsSearch] = {Kind::Edit, "", TextFont::Control, Page::Cars};
    out[Ctl::CarsList] = {Kind::List, "", TextFont::Control, Page::Cars};
    for (std::size_t i = 0; i < kCarsLabels.size(); ++i) {
        out[Ctl::CarsLabelFirst + static_cast<int>(i)] = {Kind::Label, kCarsLabels[i], TextFont::Control, Page::Cars};
        out[Ctl::CarsEditFirst + static_cast<int>(i)] = {Kind::Edit, "", TextFont::Control, Page::Cars};
    }
    for (std::size_t i = 0; i < kCarsButtons.size(); ++i)
        out[Ctl::CarsSave + static_cast<int>(i)] = {Kind::Button, kCarsButtons[i], TextFont::Control, Page::Cars};
    out[Ctl::Vehicles] = {Kind::Button, kVehiclesCaption, TextFont::Control, Page::Db};
    out[Ctl::MoreOptions] = {Kind::Button, kMoreOptionsCaption, TextFont::Control, Page::Db};
    out[Ctl::AllVehicles] = {Kind::Button, kAllVehiclesCaption, TextFont::Control, Page::Db};
    return out;
}

// The font a caption is painted in: buttons are drawn in the button font
// whatever their window font, check boxes in the control font.
inline TextFont paintedFont(const Known& k) {
    return k.kind == Kind::Button ? TextFont::Button : k.kind == Kind::Check ? TextFont::Control : k.font;
}

}  // namespace vt::view
