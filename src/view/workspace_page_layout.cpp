#include "view/workspace_page_layout.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "view/control_ids.h"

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

PageLayout layoutWorkspace(int W, int H) {
    return {
        {Ctl::AutoGps, 28, 135, W - 56, 30}, {Ctl::DailyBackup, 28, 180, W - 56, 30}, {Ctl::FooterLabel, 28, 235, W - 56, 25},
        {Ctl::Footer, 28, 265, W - 56, 35}, {Ctl::SavePreferences, 28, 320, 240, 35},    {Ctl::RecoverGps, 280, 320, 300, 35},
        {Ctl::Studio, 28, 377, 300, 38},    {Ctl::CsvExcel, 28, 435, W - 56, 30}, {Ctl::PreferencesBack, 28, H - 75, 240, 34},
    };
}

Status saveWorkspacePage(const PageAccess& ui, AppState& st) {
    if (!st.workspace.is_object()) st.workspace = Json::object();
    st.workspace["auto_gps"] = ui.checked(Ctl::AutoGps);
    st.workspace["daily_backup"] = ui.checked(Ctl::DailyBackup);
    st.workspace["report_contact"] = reportContact(ui.text(Ctl::Footer));
    st.workspace[kCsvExcelKey] = ui.checked(Ctl::CsvExcel);
    return storeWorkspaceSettings(st);
}

}  // namespace vt::view
