// The import page "import": "Importuj dziennik…" of the archive's menu picks
// a logger's log (NMEA, UBX or a zip of them), the pulls found in it are
// listed to choose from, and the chosen ones are stored as runs onto the
// chosen card. What is offered, preselected and stored is decided in
// view/log_import_page; this file maps it onto the controls.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include "app/crash_log.h"
#include "app/page_titles.h"
#include "capture/global_lock.h"
#include "capture/log_files.h"
#include "platform/files.h"
#include "ui/archive_pages.h"
#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/run_form.h"
#include "ui/window_state.h"
#include "view/form_profile.h"
#include "view/log_import_page.h"

namespace vt::ui {

namespace {

// Logs of whole sessions run to tens of megabytes; far beyond is no log.
constexpr std::size_t kMaxLog = 512u << 20;

// What the page shows until it is stored or left (UI thread, lock held
// where it meets the database).
struct ImportState {
    std::vector<view::ImportLog> logs;
    view::ImportChoice choice;
    Json params;
    std::vector<std::int64_t> cardIds;
};

ImportState& state() {
    static ImportState s;
    return s;
}

void createImport() {
    makeControl(view::kImportMenuButton, L"BUTTON", "Importuj dziennik…", Tag::hidden(), kPushButton);
    createPage(view::importControls());
    makeControl(view::kImportCard, L"COMBOBOX", "", view::kImportPage, kDropDown);
    makeControl(view::kImportList, L"LISTBOX", "", view::kImportPage, kArchiveList);
    program().app.pageTitles.add(pageKey(view::kImportPage), "IMPORT DZIENNIKA");
}

std::string baseName(const std::string& path) {
    std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

Result<std::vector<view::ImportLog>> readLogs(const std::string& path) {
    auto bytes = readFileLimited(path, kMaxLog);
    if (!bytes) return std::unexpected(bytes.error());
    std::vector<view::ImportLog> logs;
    if (!isZip(*bytes)) {
        logs.push_back({baseName(path), std::move(*bytes)});
        return logs;
    }
    auto entries = zipLogs(path, kMaxLog);
    if (!entries) return std::unexpected(entries.error());
    for (auto& [name, data] : *entries) logs.push_back({name, std::move(data)});
    if (logs.empty()) return fail("Archiwum zip nie zawiera dzienników");
    return logs;
}

// The found pulls onto the page (lock held).
void showChoice(const std::string& fileName) {
    Program& p = program();
    ImportState& s = state();
    set(view::kImportFile, "Plik: " + fileName);
    view::CardItems cards = view::importCards(p.db.db);
    s.cardIds = cards.ids;
    // The card the measurement form has chosen, when it has one.
    std::int64_t formCard = itemID(archivePage().vehicleIds, Ctl::Vehicle);
    int at = 0;
    for (std::size_t i = 0; i < cards.ids.size(); ++i)
        if (cards.ids[i] == formCard) at = static_cast<int>(i);
    fillCombo(view::kImportCard, cards.items, at);
    HWND list = control(view::kImportList);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const view::PullRow& r : s.choice.rows)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(r.text).c_str()));
    for (std::size_t row : s.choice.preselected) SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(row));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    set(view::kImportSummary, s.choice.summary);
    enable(view::kImportStore, !s.choice.preselected.empty());
    switchPage(view::kImportPage);
}

// "Importuj dziennik…", outside the dispatcher: the file dialog runs
// without the lock.
Status importDialog() {
    if (win().modal) return {};
    {
        std::lock_guard<std::mutex> lock(globalLock());
        if (program().busy() || program().receiver.performance.running) return fail("Najpierw zakończ pomiar");
    }
    OpenDialog d;
    d.description = L"Dzienniki GNSS (NMEA, UBX, zip)";
    d.pattern = L"*.nmea;*.nma;*.txt;*.log;*.ubx;*.zip";
    d.title = L"Importuj dziennik";
    d.otherDescription = L"Wszystkie pliki";
    d.otherPattern = L"*.*";
    auto path = openFileDialog(d, "Okno dziennika: 0x");
    if (!path) return std::unexpected(path.error());
    if (!*path) return {};
    auto t0 = std::chrono::steady_clock::now();
    auto logs = readLogs(**path);
    if (!logs) return std::unexpected(logs.error());
    std::lock_guard<std::mutex> lock(globalLock());
    Program& p = program();
    // The pulls are analysed with the parameters of the measurement form,
    // as a capture would be.
    auto params = formProfile();
    if (!params) return std::unexpected(params.error());
    ImportState& s = state();
    s.params = std::move(*params).take();
    s.logs = std::move(*logs);
    s.choice = view::findImportPulls(s.logs, s.params, p.db.db);
    showChoice(baseName(**path));
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    char line[160];
    std::snprintf(line, sizeof line, "Import dziennika: lista przejazdów (%zu) po %.0f ms", s.choice.rows.size(), ms);
    startupStage(p.app, line);
    return {};
}

void leave() {
    state() = ImportState{};
    switchPage(Page::Db);
}

Status storeChosen(Ctl) {
    Program& p = program();
    ImportState& s = state();
    std::vector<std::size_t> rows;
    HWND list = control(view::kImportList);
    for (std::size_t i = 0; i < s.choice.rows.size(); ++i)
        if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) rows.push_back(i);
    std::int64_t card = itemID(s.cardIds, view::kImportCard);
    const std::string label = formRunKind();
    auto stored = view::storeImportPulls(p.db, s.logs, s.choice, rows, s.params, card, label);
    if (!stored) return std::unexpected(stored.error());
    leave();
    refreshLists();
    setStatus(stored->status);
    return {};
}

PageModule importModule([] {
    onCreate(CreateSlot::ArchiveExtras, createImport);
    onDialogAction(view::kImportMenuButton, importDialog);
    onClick(view::kImportStore, storeChosen);
    onClick(view::kImportNone, [](Ctl) {
        if (HWND list = control(view::kImportList)) SendMessageW(list, LB_SETSEL, FALSE, -1);
        return Status{};
    });
    onClick(view::kImportBack, [](Ctl) {
        leave();
        return Status{};
    });
});

}  // namespace

}  // namespace vt::ui
