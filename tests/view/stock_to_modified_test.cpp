/*
 * Checks the step from a selected stock run to a form prepared for the modified run.
 * stockToModified reads the database and returns an error, a status with nothing to do, or the
 * run's id, card and profile; loadStockIntoForm then writes that result into the form and clears
 * leftovers in the form state. A fake form holds the fields, so no window is involved.
 */
#include <gtest/gtest.h>

#include "fake_form.h"
#include "support/archive_fixture.h"
#include "view/stock_to_modified.h"

namespace vt {
namespace {

using namespace vt::view;

Database sample() {
    Database db;
    db.vehicles = {test::archiveCard(1, "Golf"), test::archiveCard(2, "Passat")};
    // A BASE run like a real stock run, so the demo flag alone is the reason to refuse it.
    Run demo = test::archiveRun(7, 0, "2024-03-09 10:00:00", "BASE", "Caddy");
    demo.fields["demo"] = true;
    Run stock = test::archiveRun(4, 2, "2024-03-06 10:00:00", "BASE", "Passat");
    // Mass and coast are set to recognisable values so that the form test can tell they came from
    // this run.
    stock.fields["profile"]["mass"] = 1612;
    stock.fields["profile"]["coast"] = false;
    db.runs = {demo, test::archiveRun(5, 1, "2024-03-07 10:00:00", "MOD", "Golf"), stock,
               test::archiveRun(3, 0, "2024-03-05 10:00:00", "BASE", "Bez karty")};
    db.next = 8;
    return db;
}

TEST(StockToModified, OnlyOneRealStockRunIsTaken) {
    Database db = sample();
    struct Case {
        std::vector<std::int64_t> selected;
        const char* status;  // nothing done, only said
        const char* error;
    } cases[] = {
        {{}, kPickOneStock, nullptr},
        {{4, 5}, kPickOneStock, nullptr},
        {{5}, nullptr, kNotAStock},   // a modified run
        {{7}, nullptr, kNotAStock},   // the demonstration
        {{99}, nullptr, kNotAStock},  // a row whose run is gone
    };
    // Picking none or two runs is a success with a hint, while picking one unsuitable run is an
    // error; the continue keeps s from being read as a value then.
    for (const Case& c : cases) {
        auto s = stockToModified(db, c.selected);
        if (c.error) {
            ASSERT_FALSE(s) << c.selected.size();
            EXPECT_EQ(s.error().message, c.error);
            continue;
        }
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->nothing);
        EXPECT_EQ(s->status, c.status);
    }
    auto s = stockToModified(db, {4});
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_FALSE(s->nothing);
    EXPECT_EQ(s->status, kStockLoaded);
    EXPECT_EQ(s->referenceId, 4);
    EXPECT_EQ(s->vehicleId, 2);
    EXPECT_EQ(num(s->profile, "mass"), 1612);
}

TEST(StockToModified, TheFormGetsTheStockRunsCardAndParameters) {
    Database db = sample();
    auto step = stockToModified(db, {4});
    ASSERT_TRUE(step);
    test::FakeForm form;
    form.lists[Ctl::Vehicle] = {{"—", 0}, {"Golf", 1}, {"Passat", 2}};
    form.lists[Ctl::RunKind] = {{"MOD", 0}, {"BASE", 0}};
    // The form starts with a different kind, coast setting, label and leftover state, so each
    // later check proves a real change.
    form.selection[Ctl::RunKind] = 1;
    form.checks[Ctl::Coast] = true;
    form.texts[Ctl::VehicleLabel] = "Masa katalogowa";
    FormState state;
    state.pendingCatalog = Json{{"name", "Z katalogu"}};
    state.nextRunName = "Po zmianie";
    // The last argument gives the card id of each list row: card 2 is in row 2 of {0, 1, 2}.
    loadStockIntoForm(form, state, *step, {0, 1, 2});
    EXPECT_EQ(form.selection[Ctl::Vehicle], 2);
    EXPECT_TRUE(form.checks[Ctl::Advanced]);
    EXPECT_FALSE(form.checks[Ctl::Coast]);
    EXPECT_EQ(form.texts[Ctl::Mass], "1612");
    EXPECT_EQ(form.texts[Ctl::VehicleLabel], "Pojazd z bazy");
    EXPECT_EQ(form.selection[Ctl::RunKind], 0);
    EXPECT_EQ(form.texts[Ctl::RunKind], "MOD");
    EXPECT_FALSE(state.pendingCatalog);
    EXPECT_TRUE(state.nextRunName.empty());

    // A card the refreshed list does not offer, and a run without a card:
    // no card chosen.
    test::FakeForm other;
    // Row 1 is selected beforehand so that ending at row 0 shows a reset, not an untouched field.
    other.selection[Ctl::Vehicle] = 1;
    loadStockIntoForm(other, state, *step, {0, 1});
    EXPECT_EQ(other.selection[Ctl::Vehicle], 0);
    auto loose = stockToModified(db, {3});
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->vehicleId, 0);
    other.selection[Ctl::Vehicle] = 2;
    loadStockIntoForm(other, state, *loose, {0, 1, 2});
    EXPECT_EQ(other.selection[Ctl::Vehicle], 0);
    // The previous load left the box off, so this value comes from run 3's own profile.
    EXPECT_TRUE(other.checks[Ctl::Coast]);
}

}  // namespace
}  // namespace vt
