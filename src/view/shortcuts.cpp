/*
 * Maps key chords, the focused field and symbol buttons to control ids or texts through plain
 * switches without any state.
 */
#include "view/shortcuts.h"

namespace vt::view {

std::optional<Shortcut> ctrlShortcut(char key, Page page) {
    // Only upper-case letters match. Where the page decides, the same chord presses that page's
    // own button.
    switch (key) {
        case 'S': return Shortcut{page == Page::Save ? Ctl::SaveVehicleRun : Ctl::ToSave, Ctl::None};
        case 'P': return Shortcut{page == Page::Db ? Ctl::ArchiveReport : Ctl::Report, Ctl::None};
        case 'F': return Shortcut{Ctl::TabArchive, Ctl::ArchiveSearch};
        default: return std::nullopt;
    }
}

Ctl enterButton(Ctl focused) {
    switch (focused) {
        case Ctl::CatalogQuery: return Ctl::CatalogSearch;  // catalog: "Szukaj"
        default: return Ctl::None;
    }
}

// Gives a null pointer for other controls, so test the result before using it as text.
const char* symbolTooltip(Ctl id) {
    switch (id) {
        case Ctl::ZoomOut: return "Pomniejsz wykres";
        case Ctl::ZoomIn: return "Powiększ wykres";
        case Ctl::ZoomReset: return "Cały zakres obrotów";
        default: return nullptr;
    }
}

}  // namespace vt::view
