/*
 * Describes the preferences page as data and saves what the user entered there. The control table
 * and the layout are separate lists in different orders, each entry carrying its control id.
 * workspaceGeometry does the card arithmetic and layoutWorkspace places the controls from its
 * result, so a change of card size moves the controls with it.
 */
#include "view/workspace_page_layout.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/settings.h"
#include "view/control_ids.h"
#include "view/text_width.h"

namespace vt::view {

PageTable entryButtons() {
    using K = PageKind;
    return {
        {Ctl::Catalog, K::Button, "Katalog aut", Page::Run},
        {Ctl::Preferences, K::Button, "Preferencje dodatkowe", Page::Gps},
        {Ctl::ArchiveQuality, K::Button, "Jakość pomiaru", Tag::hidden()},
    };
}

PageTable workspaceControls(const AppState& st) {
    using K = PageKind;
    const Page p = Page::Extra;
    PageTable t{
        {Ctl::AutoGps, K::Check, "Auto GPS (ostatni port)", p},
        {Ctl::DailyBackup, K::Check, "Kopia bazy raz dziennie", p},
        {Ctl::FooterLabel, K::Label, "Stopka raportu: firma / kontakt", p},
        {Ctl::Footer, K::Edit, workspaceText(st, "report_contact"), p},
        {Ctl::SavePreferences, K::Button, "Zapisz ustawienia", p},
        {Ctl::RecoverGps, K::Button, "Odzyskaj niepełne dane GPS", p},
        {Ctl::Studio, K::Button, "Logotypy i konfiguracja", p},
        {Ctl::CsvExcel, K::Check, "CSV dla polskiego Excela", p},
        {Ctl::PreferencesBack, K::Button, "Powrót do GPS", p},
    };
    t[0].checked = workspaceFlag(st, "auto_gps");
    t[1].checked = workspaceFlag(st, "daily_backup");
    t[8].checked = workspaceFlag(st, kCsvExcelKey);
    return t;
}

WorkspaceGeometry workspaceGeometry(int W, int H) {
    WorkspaceGeometry g;
    // The actions' card keeps its buttons' width; the settings' card takes
    // the rest, its label and field side by side.
    constexpr int kActionsW = 12 + 300 + 12, kGap = 20, kFieldMax = 520;
    // Taller windows spread the rows: H = 740 gives 44 px, 800 gives 46, and from 980 on the pitch
    // stays at 52. The clamp keeps lower windows at 44.
    g.pitch = 44 + std::clamp((H - 740) / 30, 0, 8);
    g.labelW = textWidth("Stopka raportu: firma / kontakt", TextFont::Control) + 6;
    g.fieldX = 28 + g.labelW + 8;
    // fieldX counts from the window edge but the card starts at 16, hence the subtraction. At this
    // width fieldW comes out as exactly kFieldMax.
    const int natural = g.fieldX + kFieldMax + 12 - 16;
    // The second term reserves the gap, the actions' card and both 16 px margins. When it is the
    // smaller one, W = 1000 gives 624: settings span 16 to 640 and actions 660 to 984.
    const int settingsW = std::min(natural, W - 16 - kGap - kActionsW - 16);
    g.settings = {16, kPageTitleBottom, 16 + settingsW, 0};
    g.actions = {g.settings.right + kGap, kPageTitleBottom, g.settings.right + kGap + kActionsW, 0};
    g.fieldW = std::min(g.settings.right - 12 - g.fieldX, kFieldMax);
    return g;
}

PageLayout layoutWorkspace(int W, int H) {
    const WorkspaceGeometry g = workspaceGeometry(W, H);
    const int x = 28, top = 136, checkW = std::min(g.settings.right - 12 - x, 420);
    auto row = [&](int i) { return top + g.pitch * i; };
    const int rx = g.actions.left + 12;
    // Rows count down from the top, but the way back hangs on the window's bottom edge and does
    // not follow the pitch.
    return {
        {Ctl::AutoGps, x, row(0), checkW, 30},
        {Ctl::DailyBackup, x, row(1), checkW, 30},
        {Ctl::CsvExcel, x, row(2), checkW, 30},
        {Ctl::FooterLabel, x, row(3) + 6, g.labelW, 25},
        {Ctl::Footer, g.fieldX, row(3), g.fieldW, 35},
        {Ctl::SavePreferences, g.fieldX, row(4) + 4, 240, 35},
        {Ctl::RecoverGps, rx, row(0), 300, 35},
        {Ctl::Studio, rx, row(1), 300, 38},
        {Ctl::PreferencesBack, x, H - 75, 240, 34},
    };
}

Status saveWorkspacePage(const PageAccess& ui, AppState& st) {
    // Storing by key needs an object; a record holding some other kind of value is replaced by an
    // empty one first.
    if (!st.workspace.is_object()) st.workspace = Json::object();
    st.workspace["auto_gps"] = ui.checked(Ctl::AutoGps);
    st.workspace["daily_backup"] = ui.checked(Ctl::DailyBackup);
    st.workspace["report_contact"] = reportContact(ui.text(Ctl::Footer));
    st.workspace[kCsvExcelKey] = ui.checked(Ctl::CsvExcel);
    return storeWorkspaceSettings(st);
}

}  // namespace vt::view
