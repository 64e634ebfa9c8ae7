/*
 * Checks the catalog page: where its controls stand, and how a CSV becomes a searchable list whose
 * chosen variant fills the measurement form. FakeAccess plays the window, so a test sets texts,
 * ticks and rows and then calls the page method itself. The page keeps the catalog and the current
 * results, and a list row is an index into results, so searching and sorting must update both
 * together. An import runs as a job, and its outcome reaches the page only through finishJob.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "catalog/catalog_read.h"
#include "platform/files.h"
#include "support/testutil.h"
#include "view/catalog_page_layout.h"
#include "view/catalog_page_model.h"
#include "view/fake_access.h"

namespace vt::view {
namespace {

using test::FakeAccess;
using test::FakeForm;

// Each row serves a case: a plain Golf V, a Golf IV that ended in 2004, a Golf Plus with no end
// year, a 4motion with neither a mass nor a known drive, and a Panda that no Golf search should
// find.
const std::string kCsv =
    "make,model,generation,gen_year_start,gen_year_end,engine_label,fuel_type,transmission,drivetrain,curb_weight_kg,power_hp,torque_nm\n"
    "Volkswagen,Golf,V,2003,2008,1.9 TDI,Diesel,Manual,FWD,1281,105,250\n"
    "Volkswagen,Golf,IV,1997,2004,1.9 TDI,Diesel,Manual,FWD,1200,90,210\n"
    "Volkswagen,Golf Plus,V,2005,,1.9 TDI,Diesel,Manual,Przód,1380,105,250\n"
    "Volkswagen,Golf,V,2003,2008,1.9 TDI 4motion,Diesel,Manual,quattro-like,,105,250\n"
    "Fiat,Panda,II,2003,2012,1.2,Petrol,Manual,FWD,860,60,102\n";

// A helper that returns a value cannot use ASSERT macros, so a parse error is recorded with EXPECT
// and an empty catalog is returned; the size checks in the callers then fail as well.
Catalog catalogOf(const std::string& csv) {
    auto c = readCatalog(csv);
    EXPECT_TRUE(c) << (c ? "" : c.error().message);
    return c ? *c : Catalog{};
}

TEST(CatalogPageLayout, ControlsAndPlaces) {
    PageTable t = catalogControls();
    std::set<Ctl> ids;
    for (const PageControl& c : t) {
        // insert reports false in second for an id already in the set, so a control listed twice
        // fails here.
        EXPECT_TRUE(ids.insert(c.id).second) << number(c.id);
        EXPECT_TRUE(c.tag.is(Page::Catalog)) << number(c.id);
    }
    EXPECT_EQ(ids.size(), 18u);
    EXPECT_EQ(t.front().caption, "Wyszukaj markę, model, silnik lub rok (np. VW Golf 1.9 TDI 2005)");
    // rfind with position 0 tests for a prefix. Only the start and a later part of the caption are
    // checked, so the text between them may vary.
    EXPECT_EQ(t.back().caption.rfind("Źródło: vehicle-makes-models / ", 0), 0u);
    EXPECT_NE(t.back().caption.find(" • ODbL 1.0 • masa szacunkowa"), std::string::npos);

    PageLayout l = layoutCatalog(1280, 800);
    EXPECT_EQ(l.size(), t.size());
    // Places are x, y, width and height. With margins of 28 a width of 1280 leaves 1224, so the
    // import button must end at 1072 + 180 = 1252, the same right edge as the list.
    EXPECT_EQ(placeOf(l, Ctl::CatalogQuery), (PagePlace{Ctl::CatalogQuery, 28, 157, 732, 35}));
    EXPECT_EQ(placeOf(l, Ctl::CatalogImport), (PagePlace{Ctl::CatalogImport, 1072, 157, 180, 35}));
    EXPECT_EQ(placeOf(l, Ctl::CatalogList), (PagePlace{Ctl::CatalogList, 28, 228, 1224, 376}));
    // The second mass row starts the page's second column, its field right
    // after its label.
    EXPECT_EQ(placeOf(l, Ctl::CatalogExtraLabel).x, 28 + 1224 / 2);
    EXPECT_EQ(placeOf(l, Ctl::CatalogExtra), (PagePlace{Ctl::CatalogExtra, 640 + 285 + 8, 635, 116, 34}));
    EXPECT_EQ(placeOf(l, Ctl::CatalogAttribution), (PagePlace{Ctl::CatalogAttribution, 28, 745, 1224, 20}));
    // A short window keeps a usable result list.
    EXPECT_EQ(placeOf(layoutCatalog(1000, 450), Ctl::CatalogList).h, 70);
}

// Members are destroyed in reverse order, so the page with its job goes before the temporary
// folder; keep dir declared above page.
struct CatalogPageTest : ::testing::Test {
    vt::test::TempDir dir;
    FakeAccess ui;
    CatalogPage page;
    std::vector<std::string> status;
    // Collects the status lines in order, so tests can compare the whole sequence and notice an
    // extra or repeated line.
    StatusLine say = [this](const std::string& s) { status.push_back(s); };
    std::filesystem::path stored() const { return dir.path() / kCatalogFile; }

    // Polls as the window's tick would. After 30 seconds it gives up without an error, so callers
    // check page.job.running() afterwards. Call it only with a job started: finishJob returns
    // false when nothing runs, and the loop would last the full time.
    void waitJob() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!page.finishJob(ui, say) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

TEST_F(CatalogPageTest, OpenSearchSelectApply) {
    page.open(ui, dir.str());
    EXPECT_EQ(ui.text(Ctl::CatalogStatus), "Brak katalogu — pobierz raz lub zaimportuj CSV.");
    // Written without telling the page, so the second open has to read the folder again.
    vt::test::writeFile(stored(), kCsv);
    page.open(ui, dir.str());
    EXPECT_EQ(ui.text(Ctl::CatalogStatus), "Katalog offline: 5 wariantów. Wyszukaj samochód.");

    ui.texts[Ctl::CatalogQuery] = "VW Golf 1.9 TDI 2005";
    // Leftovers of an earlier choice: a search must clear the mass and the confirmation, or they
    // could be applied to another variant.
    ui.texts[Ctl::CatalogBase] = "stale";
    ui.checks[Ctl::CatalogChecked] = true;
    page.search(ui);
    // Golf V (2003–2008), Golf Plus (2005–) and the Golf V 4motion; not the Golf IV that ended in 2004.
    ASSERT_EQ(ui.rows[Ctl::CatalogList].size(), 3u);
    EXPECT_EQ(ui.rows[Ctl::CatalogList][0], page.results[0].description());
    EXPECT_EQ(ui.text(Ctl::CatalogStatus), "Znaleziono 3 (maks. 400) / 5 wariantów");
    EXPECT_EQ(ui.text(Ctl::CatalogVariant), "Wybierz wariant. Masa katalogowa może obejmować kierowcę.");
    EXPECT_EQ(ui.text(Ctl::CatalogBase), "");
    EXPECT_FALSE(ui.checked(Ctl::CatalogChecked));

    // The search left no row chosen, so apply has nothing to work on.
    auto none = page.apply(ui);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "Wybierz wariant");

    // Setting the row in the fake does not run any page code, so select is called by hand, as a
    // click would do.
    ui.selections[Ctl::CatalogList] = 0;
    page.select(ui);
    EXPECT_EQ(ui.text(Ctl::CatalogVariant), "Volkswagen Golf 1.9 TDI | katalog: 105 HP / 250 Nm | FWD");
    EXPECT_EQ(ui.text(Ctl::CatalogBase), "1281");
    EXPECT_EQ(ui.text(Ctl::CatalogExtra), "");

    // The extra mass is empty too, yet the unticked confirmation is reported: it is checked before
    // the numbers.
    auto unconfirmed = page.apply(ui);
    ASSERT_FALSE(unconfirmed);
    EXPECT_EQ(unconfirmed.error().message, "Potwierdź, co obejmuje masa bazowa. Wpisz 0, jeśli niczego nie dodajesz.");
    ui.checks[Ctl::CatalogChecked] = true;
    // An empty extra mass is not read as 0; the user has to type the 0.
    auto noExtra = page.apply(ui);
    ASSERT_FALSE(noExtra);
    EXPECT_EQ(noExtra.error().message, "Uzupełnij poprawnie parametry liczbowe");
    ui.texts[Ctl::CatalogExtra] = "80";
    auto applied = page.apply(ui);
    ASSERT_TRUE(applied) << applied.error().message;
    // The base and the extra are added: 1281 + 80 = 1361. The form field gets the same sum as text
    // with one decimal.
    EXPECT_EQ(applied->selection["catalog_selected_mass"], 1361.0);
    EXPECT_EQ(applied->massField, "1361.0");

    // The form starts with leftovers of another car: a gear speed, a chosen vehicle, a run name
    // and a pending variant. Each must be cleared or replaced, or the next run would mix two cars.
    FakeAccess form;
    form.texts[Ctl::GearSpeed] = "41.5";
    form.selections[Ctl::Vehicle] = 3;
    FakeForm formAccess(form);
    FormState state;
    state.nextRunName = "Golf po chipie";
    state.pendingCatalog = Json{{"name", "an earlier variant"}};
    applyCatalogToForm(formAccess, state, *applied);
    ASSERT_TRUE(state.pendingCatalog);
    EXPECT_EQ(*state.pendingCatalog, applied->selection);
    EXPECT_EQ(state.nextRunName, "");
    EXPECT_EQ(form.text(Ctl::Mass), "1361.0");
    EXPECT_EQ(form.text(Ctl::GearSpeed), "");
    // FWD is item 0 of the drive list.
    EXPECT_EQ(form.selection(Ctl::Drive), 0);
    EXPECT_EQ(form.selection(Ctl::Vehicle), 0);
    EXPECT_EQ(form.text(Ctl::VehicleLabel), "Masa katalogowa");
}

TEST_F(CatalogPageTest, VariantWithoutMassOrKnownDrive) {
    // Set directly, without a file or open, because only searching and applying matter here.
    page.catalog = catalogOf(kCsv);
    ui.texts[Ctl::CatalogQuery] = "4motion";
    page.search(ui);
    ASSERT_EQ(page.results.size(), 1u);
    ui.selections[Ctl::CatalogList] = 0;
    page.select(ui);
    EXPECT_EQ(ui.text(Ctl::CatalogBase), "");  // no mass in the catalog: the user must type one
    ui.checks[Ctl::CatalogChecked] = true;
    ui.texts[Ctl::CatalogExtra] = "0";
    // The confirmation and an extra of 0 are in place, so the blank base mass alone causes the
    // refusal.
    auto blank = page.apply(ui);
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().message, "Uzupełnij poprawnie parametry liczbowe");
    ui.texts[Ctl::CatalogBase] = "1450";
    auto ok = page.apply(ui);
    ASSERT_TRUE(ok) << ok.error().message;
    // The selection records the catalog's own mass, where 0 means none was given, and not the 1450
    // typed by the user.
    EXPECT_EQ(ok->selection["catalog_mass"], 0.0);
    // The drive text "quattro-like" matches no item, which gives -1.
    EXPECT_EQ(ok->driveItem, -1);
    FakeAccess form;
    // Starts on a real item, so the check below proves that -1 is written and the old drive is not
    // simply left in place.
    form.selections[Ctl::Drive] = 1;
    FakeForm formAccess(form);
    FormState state;
    applyCatalogToForm(formAccess, state, *ok);
    EXPECT_EQ(form.selection(Ctl::Drive), -1);  // the user has to choose the drive

    // A row index past the results is no selection.
    ui.selections[Ctl::CatalogList] = 5;
    EXPECT_EQ(page.selected(ui), nullptr);
}

TEST_F(CatalogPageTest, HeaderClickSortsTheResultsAndKeepsTheChoice) {
    page.catalog = catalogOf(kCsv);
    ui.texts[Ctl::CatalogQuery] = "1.9 tdi";
    page.search(ui);
    ASSERT_EQ(page.results.size(), 4u);
    // Reads page.results at each call, so the same lambda shows the order after each click.
    auto masses = [&] {
        std::vector<double> out;
        for (const catalogCar& c : page.results) out.push_back(c.Mass);
        return out;
    };
    using M = std::vector<double>;
    EXPECT_EQ(masses(), (M{1281, 1200, 1380, 0})) << "catalog order before any click";
    // The Golf IV (1200 kg) is chosen and its mass typed in.
    ui.selections[Ctl::CatalogList] = 1;
    page.select(ui);
    ui.texts[Ctl::CatalogExtra] = "80";

    // The chosen Golf IV moves from row 1 to row 0, so the selection has to follow the variant and
    // not stay on the row number.
    page.sortBy(ui, static_cast<int>(CatalogColumn::mass));
    EXPECT_EQ(masses(), (M{1200, 1281, 1380, 0})) << "lightest first, the variant without a mass last";
    ASSERT_EQ(ui.rows[Ctl::CatalogList].size(), 4u);
    EXPECT_EQ(ui.rows[Ctl::CatalogList][0], page.results[0].description()) << "the list shows the new order";
    ASSERT_NE(page.selected(ui), nullptr);
    EXPECT_EQ(page.selected(ui)->Mass, 1200) << "the chosen variant moved with its row";
    EXPECT_EQ(ui.text(Ctl::CatalogExtra), "80") << "sorting is no new choice";

    page.sortBy(ui, static_cast<int>(CatalogColumn::mass));
    // Only the known masses are reversed. The variant without one stays last in both directions,
    // so this is not a plain reversal of the list.
    EXPECT_EQ(masses(), (M{1380, 1281, 1200, 0})) << "a second click reverses";
    EXPECT_EQ(page.selected(ui)->Mass, 1200);

    page.sortBy(ui, static_cast<int>(CatalogColumn::model));
    EXPECT_FALSE(page.header.reversed) << "another column starts in its own direction";
    EXPECT_EQ(page.results.front().Generation, "IV") << "Golf IV, Golf Plus V, Golf V";
    // A new search keeps the header's order.
    page.sortBy(ui, static_cast<int>(CatalogColumn::model));
    // The new query gives four Golfs again. The second model click has reversed the order, so the
    // Golf IV must now come last, after the fresh search too.
    ui.texts[Ctl::CatalogQuery] = "golf";
    page.search(ui);
    ASSERT_EQ(page.results.size(), 4u);
    EXPECT_EQ(page.results.back().Generation, "IV") << "reversed";
    EXPECT_EQ(ui.selection(Ctl::CatalogList), -1) << "a new search chooses nothing";

    page.sortBy(ui, 9);  // no such column: nothing changes
    EXPECT_EQ(page.header.column, static_cast<int>(CatalogColumn::model));
}

TEST_F(CatalogPageTest, ImportJobCollectedOnTheTick) {
    // The extension is in capitals on purpose: the CSV check must ignore case.
    auto src = dir.path() / "engines.CSV";
    vt::test::writeFile(src, kCsv);
    // Typed before the import, because collecting the job repeats the search with the query then
    // in the box.
    ui.texts[Ctl::CatalogQuery] = "panda";
    EXPECT_FALSE(page.finishJob(ui, say));  // nothing runs
    // Success here means only that the job has started. The checks up to waitJob look at the page
    // before finishJob has had a chance to change it.
    ASSERT_TRUE(page.importChosen(ui, utf8(src), dir.str()));
    EXPECT_FALSE(ui.isEnabled(Ctl::CatalogDownload));
    EXPECT_FALSE(ui.isEnabled(Ctl::CatalogImport));
    EXPECT_EQ(ui.text(Ctl::CatalogStatus), "Wczytywanie katalogu…");
    EXPECT_FALSE(page.startJob(ui, "", dir.str()));  // one job at a time
    waitJob();
    EXPECT_FALSE(page.job.running());
    EXPECT_TRUE(ui.isEnabled(Ctl::CatalogDownload));
    EXPECT_TRUE(ui.isEnabled(Ctl::CatalogImport));
    EXPECT_EQ(page.catalog.size(), 5u);
    EXPECT_EQ(page.results.size(), 1u);  // the query searched again in the new catalog
    EXPECT_EQ(ui.text(Ctl::CatalogStatus), "Katalog offline: 5 wariantów. Wyszukaj samochód.");
    // The catalog is kept as a byte for byte copy of the chosen file.
    EXPECT_EQ(vt::test::readFile(stored()), kCsv);
    EXPECT_EQ(status, std::vector<std::string>{"Katalog offline: 5 wariantów. Wyszukaj samochód."})
        << "a line left by a failed job is replaced by the catalog now in use";

    // This file was never created, so the refusal comes from its name alone, before a job starts.
    auto txt = page.importChosen(ui, utf8(dir.path() / "catalog.txt"), dir.str());
    ASSERT_FALSE(txt);
    EXPECT_EQ(txt.error().message, "Wybierz CSV");
    EXPECT_FALSE(page.job.running());
}

TEST_F(CatalogPageTest, BadFilesKeepTheCatalogInUse) {
    page.catalog = catalogOf(kCsv);
    // The stored file and the catalog in memory start out equal, so that a failed import can be
    // shown to touch neither.
    vt::test::writeFile(stored(), kCsv);
    // The header line with its newline. The oversized case pads it with newlines to exactly
    // kCatalogMaxBytes + 1 bytes, one over the limit, which is why the header's size is subtracted
    // there.
    std::string header = kCsv.substr(0, kCsv.find('\n') + 1);
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;  // the label after "Błąd katalogu: "; "" for any text
    } cases[] = {
        {"broken quoting", header + "Volkswagen,\"Golf,V,2003,2008,1.9 TDI,Diesel,Manual,FWD,1281,105,250\n", ""},
        {"no mass column", "make,model,engine_label,power_hp\nFiat,Panda,1.2,60\n", "Brak kolumny curb_weight_kg"},
        {"32 MiB + 1 byte", header + std::string(kCatalogMaxBytes + 1 - header.size(), '\n'), "CSV przekracza 32 MB"},
    };
    auto src = dir.path() / "bad.csv";
    for (const Case& c : cases) {
        vt::test::writeFile(src, c.bytes);
        // Cleared each round, so exactly one line is expected from each failed job.
        status.clear();
        // The name ends in .csv, so the import starts even for bad content; the error appears only
        // when the job is collected.
        ASSERT_TRUE(page.importChosen(ui, utf8(src), dir.str())) << c.name;
        waitJob();
        ASSERT_FALSE(page.job.running()) << c.name;
        EXPECT_EQ(ui.text(Ctl::CatalogStatus).rfind("Błąd katalogu: ", 0), 0u) << c.name << ": " << ui.text(Ctl::CatalogStatus);
        if (!c.error.empty()) {
            EXPECT_EQ(ui.text(Ctl::CatalogStatus), "Błąd katalogu: " + c.error) << c.name;
        }
        EXPECT_EQ(status, std::vector<std::string>{"Nie udało się pobrać/importować katalogu."}) << c.name;
        EXPECT_EQ(page.catalog.size(), 5u) << c.name;
        // The new bytes must pass the checks before they replace the stored file; otherwise the
        // next open would find a broken catalog.
        EXPECT_EQ(vt::test::readFile(stored()), kCsv) << c.name;
        // A failed job has to release the buttons too, or the user could not try another file.
        EXPECT_TRUE(ui.isEnabled(Ctl::CatalogDownload) && ui.isEnabled(Ctl::CatalogImport)) << c.name;
    }
}

}  // namespace
}  // namespace vt::view
