/*
 * Checks the page that recalculates a stored run with another mass or smoothing time. The fixture
 * builds a real database file with one vehicle and two runs, and the page object works on that
 * store through a fake UI: open fills the fields, save reads them back and adds a corrected copy,
 * and preview computes the same change without storing it. The tests compare the store, the file
 * and the fields before and after, because the source run must stay as it was and a failed save
 * must leave no trace.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "rava/analyze.h"
#include "rava/synth.h"
#include "support/testutil.h"
#include "view/fake_access.h"
#include "view/revision_page_layout.h"
#include "view/revision_page_model.h"

namespace vt::view {
namespace {

using test::FakeAccess;

struct RevisionPageTest : ::testing::Test {
    vt::test::TempDir dir;
    DbStore st;
    FakeAccess ui;
    RevisionPage page;
    WallTime now = std::chrono::system_clock::now();

    void SetUp() override {
        ASSERT_TRUE(loadDatabase(st, utf8(dir.path() / kDatabaseFile)));
        st.db.vehicles.push_back({{"id", 1}, {"name", "Golf"}, {"mass", 1400}});
        // Vehicles and runs take their ids from one counter. The vehicle holds id 1, so the
        // counter starts at 2 and the runs added below get ids 2 and 3, which the tests use as
        // fixed numbers.
        st.db.next = 2;
        addRun(false);
        addRun(true);  // id 3, demonstration data
    }
    // Makes a run as the program would: synthetic samples are analysed, and the profile, samples
    // and result are saved together. The ASSERT lines leave just this helper on failure, not the
    // test that uses it.
    void addRun(bool demo) {
        Json prof = vt::test::testProfile({{"name", "Golf 1.9 TDI"}, {"mass", 1400}, {"smooth", 1.2}});
        Samples raw = vt::test::pull(25, 12, 2, 13);
        auto res = asRecord(analyze(raw, prof, true));
        ASSERT_TRUE(res);
        auto id = vt::save(st, prof, raw, *res, "BASE", demo, now);
        ASSERT_TRUE(id) << id.error().message;
        // The vehicle link is added after the save, so at that moment it exists in memory and not
        // yet in the file. It ties the run to the card that the RevisionCard box updates.
        find(st.db.runs, *id)->fields["vehicle_id"] = 1;
    }
    // Looks the run up again at each call, because a save adds to st.db.runs and could move its
    // elements. The run with id 2 must exist, as the result of find is used without a check.
    const vt::Run& original() const { return *find(st.db.runs, 2); }
};

TEST(RevisionPageLayout, ControlsAndPlaces) {
    PageTable t = revisionControls();
    EXPECT_EQ(t.size(), 14u);
    EXPECT_EQ(t.back().id, Ctl::RevisionPreviewButton);
    EXPECT_EQ(t.back().caption, "Podgląd korekty");
    PageLayout l = layoutRevision(1280, 740);
    EXPECT_EQ(placeOf(l, Ctl::RevisionSummary), (PagePlace{Ctl::RevisionSummary, 28, 172, 1200, 28}));
    EXPECT_EQ(placeOf(l, Ctl::RevisionSmooth), (PagePlace{Ctl::RevisionSmooth, 530, 314, 165, 34}));
    EXPECT_EQ(placeOf(l, Ctl::RevisionSave), (PagePlace{Ctl::RevisionSave, 28, 480, 270, 42}));
    EXPECT_EQ(placeOf(l, Ctl::RevisionPreviewButton), (PagePlace{Ctl::RevisionPreviewButton, 575, 480, 215, 42}));
}

TEST(RevisionInfoLines, FromTheStoredRun) {
    vt::Run r;
    r.fields = {{"id", 12},
                {"profile", {{"name", "Golf"}, {"mass", 1399.96}, {"smooth", 3.0}, {"mass_weighed", true}, {"mass_weighed_value", 1399.96}}},
                {"result", {{"peak_hp", 151.26}, {"peak_nm", 330.04}, {"hz", 25}, {"coverage", 87.5}, {"coast_coverage", 0}, {"source", "UBX"}}}};
    RevisionInfo i = revisionInfo(r, true);
    // The same mass is rounded differently by place: 1399.96 reads 1400 in the summary and 1400.0
    // in the input field. Power and torque keep one decimal, so 151.26 becomes 151.3.
    EXPECT_EQ(i.summary, "#12 • Golf • 151.3 KM / 330.0 Nm • dotychczas 1400 kg");
    EXPECT_EQ(i.mass, "1400.0");
    EXPECT_EQ(i.smooth, "1.0");  // outside 0.4–2.0: the standard window
    // The box is ticked when the profile says the mass was weighed and the weighed value equals
    // the mass in use. Both are 1399.96 here; with 1500 further down the flag alone is not enough.
    EXPECT_TRUE(i.weighed);
    EXPECT_TRUE(i.cardEnabled);
    // The coverage figures are whole percents, so 87.5 reads 88. Zero coast-down coverage is
    // printed as 0% and not hidden.
    EXPECT_EQ(i.diagnostics, "Diagnostyka: 25.0 Hz | pokrycie RPM 88% | opory z wybiegu 0%");
    EXPECT_EQ(i.source, "Masa: niezweryfikowana • źródło GNSS: UBX");
    EXPECT_EQ(i.note, kRevisionNote);

    r.fields["profile"]["mass_weighed_value"] = 1500;
    r.fields["profile"]["mass_source"] = "Ważona (deklaracja użytkownika)";
    // The lower limit of 0.4 s belongs to the range, so the stored value is kept, unlike the 3.0
    // above.
    r.fields["profile"]["smooth"] = 0.4;
    r.fields["demo"] = true;
    i = revisionInfo(r, true);
    EXPECT_FALSE(i.weighed);  // weighed, but not this mass
    // The second argument is still true, so it is the demo flag that switches the card box off.
    EXPECT_FALSE(i.cardEnabled);
    EXPECT_EQ(i.smooth, "0.4");
    EXPECT_EQ(i.source, "Masa: Ważona (deklaracja użytkownika) • źródło GNSS: UBX");

    // The new result comes first and the old one second. Swapping the arguments would still give a
    // believable line, with the figures the wrong way round.
    EXPECT_EQ(revisionPreviewText({{"peak_hp", 140.04}, {"peak_nm", 300}}, {{"peak_hp", 151.26}, {"peak_nm", 330.04}}),
              "Podgląd: 140.0 KM / 300.0 Nm (było 151.3 KM / 330.0 Nm)");
    EXPECT_EQ(revisionSavedText(1480, 1.0, 12), "Przeliczono: 1480 kg, filtr 1.0 s. Oryginał #12 zachowany.");
}

TEST_F(RevisionPageTest, OpenFillsThePage) {
    // Id 0 means that no single run is selected, while 99 is a proper id without a run. The two
    // cases have their own messages.
    EXPECT_EQ(page.open(ui, st.db, 0).error().message, "Zaznacz dokładnie jeden pomiar");
    EXPECT_EQ(page.open(ui, st.db, 99).error().message, "Brak pomiaru");
    // The box is ticked beforehand to show that open clears a tick left from an earlier visit, so
    // a card is not changed by accident.
    ui.checks[Ctl::RevisionCard] = true;
    ASSERT_TRUE(page.open(ui, st.db, 2));
    EXPECT_EQ(page.target, 2);
    EXPECT_EQ(ui.text(Ctl::RevisionMass), "1400.0");
    EXPECT_EQ(ui.text(Ctl::RevisionSmooth), "1.2");
    EXPECT_FALSE(ui.checked(Ctl::RevisionCard));
    EXPECT_TRUE(ui.isEnabled(Ctl::RevisionCard));
    EXPECT_EQ(ui.text(Ctl::RevisionSummary).rfind("#2 • Golf 1.9 TDI • ", 0), 0u) << ui.text(Ctl::RevisionSummary);
    ASSERT_TRUE(page.open(ui, st.db, 3));
    EXPECT_FALSE(ui.isEnabled(Ctl::RevisionCard));  // a demonstration run has no card to update
}

TEST_F(RevisionPageTest, SaveStoresACopyAndKeepsTheOriginal) {
    ASSERT_TRUE(page.open(ui, st.db, 2));
    // A full copy of the record, taken before any attempt, to compare with the source run after
    // the save.
    Json before = original().record();
    std::size_t runs = st.db.runs.size();

    struct Refusal {
        const char* mass;
        const char* smooth;
        const char* error;
    } refusals[] = {
        {"1480", "2,5", "Wygładzanie: 0,4–2,0 s"},
        {"1480", "0,3", "Wygładzanie: 0,4–2,0 s"},
        {"1480", "", "Wygładzanie: 0,4–2,0 s"},
        {"6001", "1,0", "Masa poza zakresem 300–6000 kg"},
        {"abc", "1,0", "Uzupełnij poprawnie parametry liczbowe"},
    };
    for (const Refusal& r : refusals) {
        ui.texts[Ctl::RevisionMass] = r.mass;
        ui.texts[Ctl::RevisionSmooth] = r.smooth;
        auto s = page.save(ui, st, now);
        ASSERT_FALSE(s) << r.mass << " " << r.smooth;
        EXPECT_EQ(s.error().message, r.error);
        // A refused save must not leave a half-made run behind, so the count is compared after
        // each case.
        EXPECT_EQ(st.db.runs.size(), runs);
    }

    ui.texts[Ctl::RevisionMass] = "6000";
    ui.texts[Ctl::RevisionSmooth] = "1,0";
    ui.checks[Ctl::RevisionWeighed] = true;
    ui.checks[Ctl::RevisionCard] = true;
    auto saved = page.save(ui, st, now);
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(saved->statusLine, "Przeliczono: 6000 kg, filtr 1.0 s. Oryginał #2 zachowany.");
    ASSERT_EQ(st.db.runs.size(), runs + 1);
    const vt::Run* copy = find(st.db.runs, saved->id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->label(), "BASE");
    EXPECT_EQ(num(copy->profile(), "mass"), 6000);
    // The copy remembers the run it was made from. The samples are carried over in full, so the
    // copy can be recalculated in its turn.
    EXPECT_EQ(num(copy->profile(), "original_run_id"), 2);
    EXPECT_EQ(copy->raw.size(), original().raw.size());
    EXPECT_EQ(original().record(), before);  // the source run is untouched
    // The vehicle card takes the new mass and the weighed flag because both boxes were ticked
    // before the save.
    EXPECT_EQ(num(*find(st.db.vehicles, 1), "mass"), 6000);
    EXPECT_TRUE(isTrue(*find(st.db.vehicles, 1), "mass_weighed"));
    // The page now shows the copy, not the run it came from.
    EXPECT_EQ(page.target, saved->id);
    // The space after the number matters: searching for "#4" alone would also match "#40".
    EXPECT_NE(ui.texts[Ctl::RevisionSummary].find("#" + std::to_string(saved->id) + " "), std::string::npos) << ui.texts[Ctl::RevisionSummary];
    EXPECT_NE(ui.texts[Ctl::RevisionSummary].find("dotychczas 6000 kg"), std::string::npos) << ui.texts[Ctl::RevisionSummary];
    EXPECT_EQ(ui.texts[Ctl::RevisionMass], "6000.0");
    EXPECT_FALSE(ui.checks[Ctl::RevisionCard]) << "the card box starts cleared again";

    // The file holds the copy too.
    DbStore again;
    // A second store reads the file from disk, which shows that the copy was written and not just
    // added in memory.
    ASSERT_TRUE(loadDatabase(again, st.path));
    EXPECT_EQ(again.db.runs.size(), runs + 1);
}

TEST_F(RevisionPageTest, DemoIsReadOnlyAndAFailedWriteUndoesTheCard) {
    ASSERT_TRUE(page.open(ui, st.db, 3));
    // A demonstration run can be opened and looked at, but saving a correction of it is refused.
    EXPECT_EQ(page.save(ui, st, now).error().message, "Historyczny model DEMO jest tylko do odczytu");

    ASSERT_TRUE(page.open(ui, st.db, 2));
    ui.texts[Ctl::RevisionMass] = "1480";
    ui.checks[Ctl::RevisionCard] = true;
    // The card, the run count and the id counter are noted here because a save with the card box
    // ticked changes the three of them.
    Json card = *find(st.db.vehicles, 1);
    std::size_t runs = st.db.runs.size();
    std::int64_t next = st.db.next;
    // The folder "gone" does not exist, so writing the file fails. By then the save may have
    // changed the card and the runs in memory, and the checks below require these to be put back,
    // including the next id.
    st.path = utf8(dir.path() / "gone" / kDatabaseFile);
    auto s = page.save(ui, st, now);
    ASSERT_FALSE(s);
    EXPECT_EQ(*find(st.db.vehicles, 1), card);
    EXPECT_EQ(st.db.runs.size(), runs);
    EXPECT_EQ(st.db.next, next);
}

TEST_F(RevisionPageTest, PreviewStoresNothing) {
    ASSERT_TRUE(page.open(ui, st.db, 2));
    // The file text is kept whole, so a preview that rewrote the file with any difference would be
    // noticed even if the run count stayed the same.
    std::string fileBefore = vt::test::readFile(st.path);
    std::size_t runs = st.db.runs.size();
    ui.texts[Ctl::RevisionSmooth] = "0,3";
    // Preview applies the same smoothing limits as save, so a value that cannot be saved gives no
    // preview either.
    EXPECT_EQ(page.preview(ui, st.db).error().message, "Wygładzanie: 0,4–2,0 s");
    ui.texts[Ctl::RevisionSmooth] = "1,0";
    ui.texts[Ctl::RevisionMass] = "1600";
    ASSERT_TRUE(page.preview(ui, st.db));
    const std::string& line = ui.text(kRevisionPreviewLabel);
    EXPECT_EQ(line.rfind("Podgląd: ", 0), 0u) << line;
    EXPECT_NE(line.find("(było " ), std::string::npos);
    EXPECT_EQ(st.db.runs.size(), runs);
    EXPECT_EQ(vt::test::readFile(st.path), fileBefore);
    // More mass for the same pull: more power.
    auto hp = [](const std::string& s) { return std::stod(s.substr(std::string("Podgląd: ").size())); };
    EXPECT_GT(hp(line), num(original().result(), "peak_hp"));
}

}  // namespace
}  // namespace vt::view
