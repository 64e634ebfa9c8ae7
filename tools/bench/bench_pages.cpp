// The everyday pages' budgets, measured the way the window drives them:
//  - the catalog page's search as the query is typed, one search per
//    keystroke over 150,000 variants, result rows handed to the list (budget
//    30 ms a keystroke), beside the bare core search of the same prefixes;
//  - "Raport PDF + PNG" from the click to the files written and the captions
//    back (budget 300 ms), beside the same three steps run directly.
// Figures are printed, never asserted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/catalog_read.h"
#include "catalog_fixture.h"
#include "platform/files.h"
#include "report_fixture.h"
#include "reports/export_report.h"
#include "reports/layout.h"
#include "reports/pdf.h"
#include "reports/png_render.h"
#include "view/catalog_page_model.h"
#include "view/export_page_state.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The list box as far as the page sees it: rows kept, texts set.
class ListOnly : public vt::view::PageAccess {
public:
    std::string query;
    std::vector<std::string> rows;
    std::string text(vt::view::Ctl id) const override { return id == vt::view::Ctl::CatalogQuery ? query : std::string(); }
    void setText(vt::view::Ctl, const std::string&) override {}
    bool checked(vt::view::Ctl) const override { return false; }
    void setChecked(vt::view::Ctl, bool) override {}
    void enable(vt::view::Ctl, bool) override {}
    int selection(vt::view::Ctl) const override { return -1; }
    void setSelection(vt::view::Ctl, int) override {}
    void clearList(vt::view::Ctl) override { rows.clear(); }
    void addRow(vt::view::Ctl, const std::string& r) override { rows.push_back(r); }
    int position(vt::view::Ctl) const override { return 0; }
    void setPosition(vt::view::Ctl, int) override {}
};

struct Stats {
    double median = 0, worst = 0;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

}  // namespace

int main() {
    auto cat = vt::readCatalog(vt::bench::catalogCsv(150000));
    if (!cat) {
        std::printf("catalog: %s\n", cat.error().message.c_str());
        return 1;
    }
    vt::view::CatalogPage page;
    page.catalog = std::move(*cat);
    ListOnly ui;
    const std::string typed = "VW Golf 1.9 TDI 2005";
    std::vector<double> pageMs, coreMs;
    std::size_t lastRows = 0;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t n = 1; n <= typed.size(); ++n) {
            ui.query = typed.substr(0, n);
            auto t0 = Clock::now();
            page.search(ui);
            pageMs.push_back(ms(Clock::now() - t0));
            auto t1 = Clock::now();
            auto bare = vt::searchCatalog(page.catalog, ui.query, vt::kCatalogMaxResults);
            coreMs.push_back(ms(Clock::now() - t1));
            lastRows = ui.rows.size();
        }
    }
    Stats p = stats(pageMs), c = stats(coreMs);
    std::printf("catalog page search as typed (%zu variants, %zu keystrokes x 3): median %.2f ms, worst %.2f ms "
                "(budget 30 ms); core search alone median %.2f ms, worst %.2f ms; %zu rows for the whole query\n",
                page.catalog.size(), typed.size(), p.median, p.worst, c.median, c.worst, lastRows);

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vt-bench-pages-" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(dir / "data");
    vt::ExportContext ctx;
    ctx.reportsFolder = vt::utf8(dir / "Raporty");
    ctx.dataDir = vt::utf8(dir / "data");
    ctx.openFolder = [](const std::string&) -> vt::Status { return {}; };
    vt::ReportInputs in;
    in.style = vt::bench::shopStyle();
    in.contact = "Warsztat Kowalski • ul. Polna 7, Łódź • tel. 600 100 200";
    vt::Json rec = vt::bench::comparisonRecord();
    rec.erase("style");
    rec.erase("report_contact");

    std::mutex lock;
    std::vector<double> click, direct;
    for (int i = 0; i < 7; ++i) {
        vt::ReportExport ex;
        ListOnly buttons;
        vt::ReportUi ui2;
        ui2.busy = [&](bool running) { vt::view::showReportExport(buttons, running); };
        auto t0 = Clock::now();
        if (auto s = ex.exportPreparedReport(rec, in, ctx, ui2); !s) {
            std::printf("export: %s\n", s.error().message.c_str());
            return 1;
        }
        // The window collects on its next wake-up; here that is the moment
        // the task has queued its result.
        ex.wait();
        ex.finishReportExport(lock, ctx, ui2);
        click.push_back(ms(Clock::now() - t0));

        vt::Json copy = vt::deepCopyRecord(rec);
        copy["style"] = vt::styleRecord(in.style);
        copy["report_contact"] = in.contact;
        auto t1 = Clock::now();
        auto ops = vt::reportLayout(copy);
        if (!ops) return 1;
        (void)vt::renderPNG(*ops, 842, 595, vt::utf8(dir / "direct.png"));
        (void)vt::writeFileAtomic(vt::utf8(dir / "direct.pdf"), vt::pdfDocument(*ops));
        direct.push_back(ms(Clock::now() - t1));
    }
    Stats k = stats(click), d = stats(direct);
    std::printf("Raport PDF + PNG, click to files and captions back: median %.1f ms, worst %.1f ms (budget 300 ms); "
                "layout + PNG + PDF alone median %.1f ms\n",
                k.median, k.worst, d.median);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
