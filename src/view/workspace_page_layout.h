#pragma once
// The preferences page "extra" ("PREFERENCJE DODATKOWE"): three workspace
// settings, the recovery export and the way to the report studio; and the
// buttons on other pages that lead to the everyday pages.
#include <string>

#include "model/error.h"
#include "view/page_access.h"
#include "view/layout_geometry.h"
#include "view/page_spec.h"

namespace vt {
struct AppState;
}

namespace vt::view {

inline constexpr const char* kWorkspaceBusy = "Zakończ pomiar";
inline constexpr const char* kWorkspaceSaved = "Zapisano preferencje";
// Check box 244 (Ctl::CsvExcel) "CSV dla polskiego Excela": the run CSVs with ";" between
// fields and decimal commas. Off unless the workspace says true.
inline constexpr const char* kCsvExcelKey = "csv_polish_excel";

// 180 "Katalog aut" (measurement page), 220 "Preferencje dodatkowe" (GPS
// page) and 221 "Jakość pomiaru" (archive page; shown through the archive's
// menu). Their places belong to the pages they sit on.
PageTable entryButtons();

// The check boxes and the text field take the workspace values at creation.
PageTable workspaceControls(const AppState& st);
// Two cards side by side: the settings "Zapisz ustawienia" stores (the
// three switches, the footer's label beside its field) and the page's ways
// to other work (the recovery export, the report studio). Card rectangles
// are (left, top, right, 0): their bottoms follow the rows (page_cards).
struct WorkspaceGeometry {
    Rect settings, actions;
    int pitch = 0, labelW = 0, fieldX = 0, fieldW = 0;
};
WorkspaceGeometry workspaceGeometry(int W, int H);
PageLayout layoutWorkspace(int W, int H);

// "Zapisz ustawienia": the four keys from the page into the workspace
// record, then workspace.json. A failed write keeps the new values in memory
// for this run of the program and the file as it was.
Status saveWorkspacePage(const PageAccess& ui, AppState& st);

}  // namespace vt::view
