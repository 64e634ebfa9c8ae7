#include "view/workspace_page_layout.h"

#include "app/app_state.h"
#include "app/settings.h"

namespace vt::view {

PageTable entryButtons() {
    using K = PageKind;
    return {
        {180, K::Button, "Katalog aut", "run"},
        {220, K::Button, "Preferencje dodatkowe", "gps"},
        {221, K::Button, "Jakość pomiaru", "hidden"},
    };
}

PageTable workspaceControls(const AppState& st) {
    using K = PageKind;
    const std::string p = kWorkspacePage;
    PageTable t{
        {239, K::Check, "Auto GPS (ostatni port)", p},
        {240, K::Check, "Kopia bazy raz dziennie", p},
        {241, K::Label, "Stopka raportu: firma / kontakt", p},
        {242, K::Edit, workspaceText(st, "report_contact"), p},
        {243, K::Button, "Zapisz ustawienia", p},
        {294, K::Button, "Odzyskaj niepełne dane GPS", p},
        {350, K::Button, "Logotypy i konfiguracja", p},
        {kCsvExcelCheck, K::Check, "CSV dla polskiego Excela", p},
        {238, K::Button, "Powrót do GPS", p},
    };
    t[0].checked = workspaceFlag(st, "auto_gps");
    t[1].checked = workspaceFlag(st, "daily_backup");
    t[8].checked = workspaceFlag(st, kCsvExcelKey);
    return t;
}

PageLayout layoutWorkspace(int W, int H) {
    return {
        {239, 28, 135, W - 56, 30}, {240, 28, 180, W - 56, 30}, {241, 28, 235, W - 56, 25},
        {242, 28, 265, W - 56, 35}, {243, 28, 320, 240, 35},    {294, 280, 320, 300, 35},
        {350, 28, 377, 300, 38},    {kCsvExcelCheck, 28, 435, W - 56, 30}, {238, 28, H - 75, 240, 34},
    };
}

Status saveWorkspacePage(const PageAccess& ui, AppState& st) {
    if (!st.workspace.is_object()) st.workspace = Json::object();
    st.workspace["auto_gps"] = ui.checked(239);
    st.workspace["daily_backup"] = ui.checked(240);
    st.workspace["report_contact"] = reportContact(ui.text(242));
    st.workspace[kCsvExcelKey] = ui.checked(kCsvExcelCheck);
    return storeWorkspaceSettings(st);
}

}  // namespace vt::view
