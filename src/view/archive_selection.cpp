/*
 * Turns the ids selected in the archive list into runs, a report record and the texts and button
 * states of the page. Nothing here changes the database: results are pointers into its run list or
 * freshly built values. The summary builds the report record once and lets that one outcome decide
 * both which report buttons are on and which comparison text is shown.
 */
#include "view/archive_selection.h"

#include <algorithm>

#include "catalog/catalog_text.h"
#include "model/plural.h"
#include "reports/layout_sources.h"
#include "store/archive_copy.h"
#include "store/database.h"

namespace vt::view {

// The pointers lead into db.runs (or are `current` itself), so they hold only while that list is
// left unchanged. Ids without a run drop out, and a repeated id gives its run once.
std::vector<const Run*> workspaceRuns(const Database& db, const std::vector<std::int64_t>& selected,
                                      const Run* current) {
    std::vector<const Run*> out;
    if (selected.empty()) {
        if (current) out.push_back(current);
        return out;
    }
    IdSet ids(selected.begin(), selected.end());
    for (const Run& r : db.runs)
        if (ids.contains(recordId(r))) out.push_back(&r);
    return out;
}

Result<const Run*> oneWorkspaceRun(const Database& db, const std::vector<std::int64_t>& selected,
                                   const Run* current) {
    // Runs found are counted, not ids: an empty selection with a current run passes, and a single
    // id whose run is gone fails.
    auto runs = workspaceRuns(db, selected, current);
    if (runs.size() != 1) return fail("Zaznacz dokładnie jeden pomiar w archiwum");
    return runs.front();
}

Result<Json> selectedArchiveExport(const Database& db, const std::vector<std::int64_t>& selected,
                                   const Run* current, const Run* reference) {
    // Reports read a run's fields only; its samples stay where they are.
    // More than two runs make no report whatever they hold, and the size alone
    // says so: "select all" must not copy a thousand results.
    std::vector<Json> runs;
    // The blank records carry nothing but their number, which is all the refusal needs.
    if (selected.size() > 2) return archiveExportWithComparison(std::vector<Json>(selected.size()), Json(), Json());
    // Records follow the order of selection, not database order, and a missing id is skipped.
    for (std::int64_t id : selected)
        if (const Run* r = find(db.runs, id)) runs.push_back(r->record());
    return archiveExportWithComparison(runs, current ? current->record() : Json(), reference ? reference->record() : Json());
}

bool ArchiveSummary::isEnabled(Ctl id) const {
    for (const auto& [c, on] : enabled)
        if (c == id) return on;
    return false;
}

namespace {

// The sign is judged on the formatted text, so 12.3 becomes "+12.3" while a text that already
// starts with '-' stays as it is.
std::string signedFixed(double x) {
    std::string s = catFixed(x, 1);
    return s[0] == '-' ? s : "+" + s;
}

}  // namespace

ArchiveSummary archiveSummary(const Database& db, const std::vector<std::int64_t>& selected, std::size_t rows,
                              const Run* current, const Run* reference, bool exportRunning) {
    ArchiveSummary s;
    const std::size_t n = selected.size();
    s.selection = "Zaznaczono " + std::to_string(n) + " / " + vt::count(static_cast<std::int64_t>(rows), kRunsNoun) +
                  " • Kliknij wiersz, aby zaznaczyć lub odznaczyć";
    // Null also when the one selected id has no run, so the buttons and details that read the run
    // test `one`, not the count.
    const Run* one = n == 1 ? find(db.runs, selected.front()) : nullptr;

    Result<Json> e = selectedArchiveExport(db, selected, current, reference);
    bool single = n == 1;
    for (Ctl id : {Ctl::OpenRun, Ctl::SetReference, Ctl::ExportCsv, Ctl::ReportSvg, Ctl::Recompute, Ctl::SeriesRepeatability}) s.enabled.emplace_back(id, single);
    s.enabled.emplace_back(Ctl::EditName, one && !one->demo());
    s.enabled.emplace_back(Ctl::ArchiveReport, e.has_value() && !exportRunning);
    s.enabled.emplace_back(Ctl::CompareTwo, n == 2 && e.has_value());
    s.enabled.emplace_back(Ctl::StockToModified, one && !one->demo() && one->label() == "BASE");
    s.enabled.emplace_back(Ctl::SelectAll, rows > 0);
    s.enabled.emplace_back(Ctl::SelectNone, n > 0);
    s.enabled.emplace_back(Ctl::DeleteSelected, n > 0);
    s.enabled.emplace_back(Ctl::DeleteVisible, rows > 0);
    for (Ctl id : {Ctl::MakeCopy, Ctl::RestoreCopy, Ctl::CopiesFolder}) s.enabled.emplace_back(id, true);

    // A lone run replaces the count text only when its export failed or brought a reference along;
    // with none or more than two selected the count stays.
    if (n == 2 || (n == 1 && (!e || has(*e, "report_reference")))) {
        if (!e) {
            s.selection = e.error().message;
        } else {
            const Json& ref = get(*e, "report_reference");
            if (isTrue(*e, "demo") || isTrue(ref, "demo")) {
                s.selection = "Porównanie z historycznym modelem DEMO";
            } else {
                const Json& a = get(*e, "result");
                const Json& b = get(ref, "result");
                // The difference is the record's own result minus its reference: 150 against 140
                // KM reads "+10.0 KM".
                s.selection = "Porównanie • Δ " + signedFixed(num(a, "peak_hp") - num(b, "peak_hp")) + " KM / " +
                              signedFixed(num(a, "peak_nm") - num(b, "peak_nm")) + " Nm";
            }
        }
    }
    if (one) {
        const Json& p = one->profile();
        const Json& r = one->result();
        s.details = str(p, "name") + " | " + str(p, "engine") + " | " + catFixed(num(r, "peak_hp"), 1) + " KM / " +
                    catFixed(num(r, "peak_nm"), 1) + " Nm | masa " + catFixed(num(p, "mass"), 0) + " kg | " +
                    catFixed(num(r, "hz"), 1) + " Hz | wybieg " + catFixed(num(r, "coast_coverage"), 1) + "%";
    }
    return s;
}

}  // namespace vt::view
