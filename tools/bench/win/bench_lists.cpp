// The archive's list of runs as the window fills it: the three lists
// rebuilt from a database of 5,000 and of 20,000 runs (their cells included), the report
// list view given the new count, and the list painted (the control asks for
// the visible cells only). A real list view in a real window, so it needs a
// display (Xvfb under Wine). Prints figures; asserts nothing.
// Budget (Wine): filled and shown <= 100 ms.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/list_views.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/archive_lists.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

const char* kNames[] = {"Volkswagen Golf VII 2.0 TDI", "Škoda Octavia III 1.8 TSI", "Łada Niva 1.7", "Audi A4 B8 2.0 TFSI",
                        "BMW 320d E90", "Ford Focus ST", "Opel Astra J 1.6 Turbo", "Seat León Cupra"};

// The records depend only on the index, so every program run measures the same data. Vehicles take
// ids 1 to 200 and runs start at 201, so the two never share an id, and i % 200 + 1 always names
// an existing vehicle. Because 200 is a multiple of 8, a run's profile name also matches its
// vehicle's name.
vt::Database archive(int runs) {
    vt::Database db;
    for (int v = 0; v < 200; ++v)
        db.vehicles.push_back(vt::Json{{"id", v + 1}, {"name", kNames[v % 8]}, {"plate", "WX " + std::to_string(10000 + v)}});
    for (int i = 0; i < runs; ++i) {
        char created[32];
        // Days stop at 28 so that each month has them. For i = 13 this gives "2021-02-14
        // 13:13:31", 19 characters and the terminator, well inside the buffer. The dates do not
        // rise with i.
        std::snprintf(created, sizeof created, "20%02d-%02d-%02d %02d:%02d:%02d", 20 + i % 6, 1 + i % 12, 1 + i % 28,
                      i % 24, i % 60, (i * 7) % 60);
        vt::Run r;
        // For i = 13 the peak is 140 + 481 % 60 + 0.1 * 3 = 141.3, so neighbouring rows show
        // different figures.
        r.fields = {{"id", 201 + i},
                    {"vehicle_id", i % 200 + 1},
                    {"created", created},
                    {"label", i % 2 ? "MOD" : "BASE"},
                    {"demo", false},
                    {"profile", {{"name", kNames[i % 8]}, {"engine", "CRBC 150 KM"}}},
                    {"result", {{"peak_hp", 140 + (i * 37) % 60 + 0.1 * (i % 10)}, {"peak_nm", 300 + (i * 53) % 90},
                                {"coverage", 90 + i % 10}, {"coast_coverage", 81}, {"warnings", vt::Json::array({"x"})}}}};
        db.runs.push_back(std::move(r));
    }
    // Puts the highest id first: with 5,000 runs the list goes from 5200 down to 201.
    std::reverse(db.runs.begin(), db.runs.end());
    return db;
}

// The rows on show, shared by main, which replaces them on each repetition, and the list's cell
// callback, which reads them by row number.
std::vector<vt::view::ArchiveCells> cells;

// The list view sends its notifications to its parent, so they arrive here; those that
// reportNotify does not take go on to the default procedure.
LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NOTIFY) {
        LRESULT out = 0;
        if (vt::ui::reportNotify(reinterpret_cast<const NMHDR*>(lp), out)) return out;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

// Sorts its own copy, leaving the caller's timings in order. The vector must not be empty; with 25
// values the result is the 13th smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    using namespace vt::ui;
    // The list view's window class has to be registered before a control of that class can be
    // created.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    createStartupFonts();
    initTheme();
    WindowState& w = win();
    w.instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = w.instance;
    wc.lpszClassName = L"velTRACK.BenchLists";
    RegisterClassW(&wc);
    w.hwnd = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1280, 800, nullptr,
                             nullptr, w.instance, nullptr);
    w.dpi = 96;
    w.uiReady = true;
    ShowWindow(w.hwnd, SW_SHOW);
    makeControl(vt::view::Ctl::ArchiveList, WC_LISTVIEWW, "", vt::view::Page::Db, kReportList);
    ReportList l;
    l.columns = vt::view::archiveColumns();
    // A row outside the current cells yields an empty text, which covers the moment when the cells
    // are already replaced but the control still has the old count.
    l.cell = [](int row, int column) -> std::string {
        return row >= 0 && static_cast<std::size_t>(row) < cells.size() ? cells[static_cast<std::size_t>(row)].text[column]
                                                                          : std::string();
    };
    setupReportList(vt::view::Ctl::ArchiveList, std::move(l));
    place(vt::view::Ctl::ArchiveList, 28, 178, 1224, 446);
    showControl(vt::view::Ctl::ArchiveList, true);

    for (int n : {5000, 20000}) {
        vt::Database db = archive(n);
        // As the window did (every list read out of the runs' records again),
        // and as it does (the runs' summaries kept until the database changes).
        for (bool kept : {false, true}) {
            // Lives through both searches and all their repetitions, yet starts anew for each
            // database, so the constant 1 passed with it never stands for two different databases.
            vt::view::RunIndex index;
            for (const char* search : {"", "golf"}) {
                std::vector<double> build, fill, total;
                std::size_t rows = 0;
                for (int rep = 0; rep < 25; ++rep) {
                    vt::view::ListFilters f;
                    f.search = search;
                    auto a = Clock::now();
                    vt::view::RunLists lists =
                        kept ? vt::view::buildLists(db, f, index, 1) : vt::view::buildLists(db, f);
                    auto b = Clock::now();
                    rows = lists.archiveRows.size();
                    cells = std::move(lists.archiveCells);
                    setReportRows(vt::view::Ctl::ArchiveList, 0, true);  // as a different result would: every row new
                    setReportRows(vt::view::Ctl::ArchiveList, static_cast<int>(cells.size()), true);
                    // Paints at once if anything is invalid; otherwise the paint would wait for
                    // the message loop below and fall outside the measured time.
                    UpdateWindow(control(vt::view::Ctl::ArchiveList));
                    auto c = Clock::now();
                    build.push_back(ms(a, b));
                    fill.push_back(ms(b, c));
                    total.push_back(ms(a, c));
                    // Drained after the last clock reading, so messages left over from one
                    // repetition are not charged to the next.
                    MSG m;
                    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
                }
                std::printf(
                    "%d runs%s, search \"%s\" (%zu rows): lists rebuilt %.1f ms, list view filled and painted %.1f ms, "
                    "together median %.1f ms, worst %.1f ms\n",
                    n, kept ? " (summaries kept)" : "", search, rows, median(build), median(fill), median(total),
                    *std::max_element(total.begin(), total.end()));
            }
        }
    }
    DestroyWindow(w.hwnd);
    return 0;
}
