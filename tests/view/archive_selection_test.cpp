/*
 * Checks what the archive makes of a selection of run ids: which controls are enabled, what the
 * summary texts say, which runs are worked on and what is exported. archiveSummary gets the
 * selection, the number of listed rows, the current run, the reference and a flag for a running
 * export, and answers from these and the database. Since a selection holds ids and not runs, it
 * can name a run that no longer exists.
 */
#include <gtest/gtest.h>

#include "store/archive_copy.h"
#include "support/archive_fixture.h"
#include "view/archive_selection.h"

namespace vt {
namespace {

using namespace vt::view;

using test::archiveCard;
using test::archiveRun;

// Card 1 has a modified run and a stock one, 5 and 4, the sole such pair on one card. Run 6
// belongs to the other card, and run 7 is a demonstration without a card.
Database sample() {
    Database db;
    db.vehicles = {archiveCard(1, "Golf"), archiveCard(2, "Passat")};
    vt::Run demo = archiveRun(7, 0, "2024-03-09 10:00:00", "BASE", "Caddy");
    demo.fields["demo"] = true;
    demo.fields["profile"]["demo_preset"] = "caddy-bjb-2005-v1";
    demo.fields["profile"]["demo_variant"] = "stock";
    db.runs = {demo,
               archiveRun(6, 2, "2024-03-08 10:00:00", "MOD", "Passat", 180, 380),
               archiveRun(5, 1, "2024-03-07 10:00:00", "MOD", "Golf", 150.25, 320),
               archiveRun(4, 1, "2024-03-06 10:00:00", "BASE", "Golf", 110, 250.5)};
    db.next = 8;
    return db;
}

TEST(ArchiveSummary, EnablingFollowsTheSelection) {
    Database db = sample();
    struct Case {
        std::vector<std::int64_t> selected;
        std::vector<Ctl> on, off;
    };
    // Both the number of ids and the kind of runs count. Of the single runs, 4 is stock and can
    // lead to a modified one, 5 is modified already. 5 and 4 share a card, 6 and 4 do not. For 99
    // opening stays enabled by the count alone, while renaming needs the run itself.
    const Case cases[] = {
        {{}, {Ctl::SelectAll, Ctl::DeleteVisible, Ctl::MakeCopy, Ctl::RestoreCopy, Ctl::CopiesFolder}, {Ctl::OpenRun, Ctl::SetReference, Ctl::ExportCsv, Ctl::ReportSvg, Ctl::Recompute, Ctl::SeriesRepeatability, Ctl::EditName, Ctl::ArchiveReport, Ctl::CompareTwo, Ctl::StockToModified, Ctl::SelectNone, Ctl::DeleteSelected}},
        {{4}, {Ctl::OpenRun, Ctl::SetReference, Ctl::ExportCsv, Ctl::ReportSvg, Ctl::Recompute, Ctl::SeriesRepeatability, Ctl::EditName, Ctl::ArchiveReport, Ctl::StockToModified, Ctl::SelectNone, Ctl::DeleteSelected}, {Ctl::CompareTwo}},
        {{5}, {Ctl::OpenRun, Ctl::EditName, Ctl::ArchiveReport, Ctl::SelectNone}, {Ctl::CompareTwo, Ctl::StockToModified}},
        {{7}, {Ctl::OpenRun, Ctl::ArchiveReport, Ctl::SelectNone}, {Ctl::EditName, Ctl::StockToModified, Ctl::CompareTwo}},  // demonstration runs are never renamed or based on
        {{5, 4}, {Ctl::CompareTwo, Ctl::ArchiveReport, Ctl::SelectNone, Ctl::DeleteSelected}, {Ctl::OpenRun, Ctl::SetReference, Ctl::EditName, Ctl::StockToModified}},
        {{6, 4}, {Ctl::SelectNone, Ctl::DeleteSelected}, {Ctl::CompareTwo, Ctl::ArchiveReport, Ctl::OpenRun}},  // two cards: no comparison
        {{6, 5, 4}, {Ctl::SelectNone, Ctl::DeleteSelected}, {Ctl::CompareTwo, Ctl::ArchiveReport, Ctl::OpenRun}},
        {{99}, {Ctl::OpenRun}, {Ctl::EditName, Ctl::StockToModified}},  // a row whose run is gone
    };
    for (const Case& c : cases) {
        ArchiveSummary s = archiveSummary(db, c.selected, 4, nullptr, nullptr, false);
        for (Ctl id : c.on) EXPECT_TRUE(s.isEnabled(id)) << number(id) << " with " << c.selected.size();
        for (Ctl id : c.off) EXPECT_FALSE(s.isEnabled(id)) << number(id) << " with " << c.selected.size();
    }
    // Only the last argument differs from the case of run 4 above, where the report is enabled.
    EXPECT_FALSE(archiveSummary(db, {4}, 4, nullptr, nullptr, true).isEnabled(Ctl::ArchiveReport)) << "an export runs";
    EXPECT_FALSE(archiveSummary(db, {}, 0, nullptr, nullptr, false).isEnabled(Ctl::DeleteVisible)) << "an empty list";
}

TEST(ArchiveSummary, TheLabelsOfTheSelection) {
    Database db = sample();
    ArchiveSummary none = archiveSummary(db, {}, 4, nullptr, nullptr, false);
    EXPECT_EQ(none.selection, "Zaznaczono 0 / 4 pomiary • Kliknij wiersz, aby zaznaczyć lub odznaczyć");
    EXPECT_EQ(none.details, "");

    ArchiveSummary one = archiveSummary(db, {5}, 4, nullptr, nullptr, false);
    EXPECT_EQ(one.selection, "Zaznaczono 1 / 4 pomiary • Kliknij wiersz, aby zaznaczyć lub odznaczyć");
    EXPECT_EQ(one.details, "Golf | 1.9 TDI | 150.2 KM / 320.0 Nm | masa 1450 kg | 25.0 Hz | wybieg 80.0%");

    // The modified run minus the stock one: 150.25 - 110 = 40.25, shown as +40.2, and 320 - 250.5
    // = 69.5.
    EXPECT_EQ(archiveSummary(db, {5, 4}, 4, nullptr, nullptr, false).selection, "Porównanie • Δ +40.2 KM / +69.5 Nm");
    EXPECT_EQ(archiveSummary(db, {6, 4}, 4, nullptr, nullptr, false).selection,
              "Wybierz SERIĘ i MOD tego samego pojazdu lub model i pomiar");
    EXPECT_EQ(archiveSummary(db, {7, 5}, 4, nullptr, nullptr, false).selection,
              "Porównanie z historycznym modelem DEMO");
    // One run that is the current run, with the reference shown against it.
    const vt::Run* cur = find(db.runs, 5);
    const vt::Run* ref = find(db.runs, 4);
    // One selected id is enough for a comparison when that run is also the current one and a
    // reference is given; without them the same selection gave the plain count above.
    EXPECT_EQ(archiveSummary(db, {5}, 4, cur, ref, false).selection, "Porównanie • Δ +40.2 KM / +69.5 Nm");
}

TEST(WorkspaceRuns, SelectionInDatabaseOrderOrTheCurrentRun) {
    Database db = sample();
    const vt::Run* cur = find(db.runs, 6);
    auto runs = workspaceRuns(db, {4, 6}, cur);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(recordId(*runs[0]), 6);
    // Pointers are compared, so this must be the very run passed in and not a copy.
    EXPECT_EQ(workspaceRuns(db, {}, cur), std::vector<const vt::Run*>{cur});
    EXPECT_TRUE(workspaceRuns(db, {}, nullptr).empty());
    EXPECT_EQ(*oneWorkspaceRun(db, {}, cur), cur);
    EXPECT_EQ(oneWorkspaceRun(db, {4, 6}, cur).error().message, "Zaznacz dokładnie jeden pomiar w archiwum");
    EXPECT_EQ(oneWorkspaceRun(db, {}, nullptr).error().message, "Zaznacz dokładnie jeden pomiar w archiwum");
}

TEST(SelectedArchiveExport, TheStockRunBecomesTheReference) {
    Database db = sample();
    // Run 4 is named first, yet the modified run 5 becomes the exported record: the roles do not
    // follow the order of the ids.
    auto e = selectedArchiveExport(db, {4, 5}, nullptr, nullptr);
    ASSERT_TRUE(e) << e.error().message;
    EXPECT_EQ(recordId(*e), 5);
    EXPECT_EQ(recordId(get(*e, "report_reference")), 4);
    EXPECT_FALSE(selectedArchiveExport(db, {4, 5, 6}, nullptr, nullptr));
}

}  // namespace
}  // namespace vt
