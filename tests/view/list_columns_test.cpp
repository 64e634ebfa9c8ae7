/*
 * Checks what the archive, catalogue and car lists show and in which order. Each row is turned
 * into cells, and a sort returns row indexes instead of moving the rows, so the tests translate
 * those indexes to ids or compare them directly. Every column has a direction of its own, and
 * "reversed" is relative to that. One test goes through a saved database to show that making a row
 * leaves the long curve in the file.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "catalog/catalog_car.h"
#include "platform/files.h"
#include "store/database.h"
#include "store/db_format.h"
#include "support/testutil.h"
#include "view/list_columns.h"
#include "view/record_text.h"

namespace vt::view {
namespace {

// The last two digits decide: 1 takes the first form, endings 2 to 4 the second, and the rest,
// zero included, the third. The teens are the trap: 22 takes "uwagi", but 12 and 112 take "uwag".
TEST(ListColumns, PolishCounts) {
    struct Case {
        std::int64_t n;
        const char* text;
    } cases[] = {{1, "1 uwaga"}, {2, "2 uwagi"}, {4, "4 uwagi"}, {5, "5 uwag"}, {12, "12 uwag"},
                 {14, "14 uwag"}, {22, "22 uwagi"}, {25, "25 uwag"}, {0, "0 uwag"}, {112, "112 uwag"}};
    for (const Case& c : cases) EXPECT_EQ(polishCount(c.n, "uwaga", "uwagi", "uwag"), c.text);
}

// Builds a run with just the fields a row shows. The coast coverage is fixed at 80, so the rows
// made from it all read "wybieg 80%", and the warnings matter only by their number.
Run run(int id, const char* created, const char* name, const char* label, double hp, double nm, double coverage,
        int warnings, bool demo = false) {
    Run r;
    // An explicit array, so that a run without warnings still has an empty list.
    Json w = Json::array();
    for (int i = 0; i < warnings; ++i) w.push_back("ostrzeżenie");
    r.fields = Json{{"id", id},
                    {"created", created},
                    {"label", label},
                    {"demo", demo},
                    {"profile", Json{{"name", name}}},
                    {"result", Json{{"peak_hp", hp}, {"peak_nm", nm}, {"coverage", coverage}, {"coast_coverage", 80.0},
                                    {"warnings", w}}}};
    return r;
}

// A loaded run's long lists stay in the file while its row is made: a list
// of 20,000 runs would otherwise build every curve. Warnings long enough to
// stay in the file too are still counted.
TEST(ListColumns, ARowReadsNoCurveFromTheFile) {
    test::TempDir dir;
    Database db;
    Json curve = Json::array(), warnings = Json::array();
    for (int i = 0; i < 60; ++i) curve.push_back(Json{{"hp", 50 + i}, {"rpm", 1500 + 50 * i}});
    for (int i = 0; i < 30; ++i) warnings.push_back("ostrzezenie numer " + std::to_string(i));
    // Two runs with the same curve: one with a single short warning, the other with thirty long
    // ones. They cover the count both for a list that is loaded and for one left in the file.
    for (const Json& w : {Json::array({"krotkie"}), warnings}) {
        vt::Run r = run(static_cast<int>(db.runs.size()) + 1, "2026-05-02 10:00:00", "Golf", "MOD", 150, 320, 90, 0);
        r.fields["result"]["curve"] = curve;
        r.fields["result"]["warnings"] = w;
        db.runs.push_back(std::move(r));
    }
    // The runs took ids 1 and 2, so the next free one is 3.
    db.next = 3;
    auto text = databaseText(db);
    ASSERT_TRUE(text);
    std::string path = utf8(dir.path() / "database.json");
    test::writeFile(path, *text);
    DbStore st;
    ASSERT_TRUE(loadDatabase(st, path));
    ASSERT_EQ(st.db.runs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const vt::Run& r = st.db.runs[i];
        // kept lists the values still in the file. Checking it before the cells are made shows
        // that loading left something there; checking it again afterwards shows that making the
        // row did not fetch the curve, and it also guards front() against an empty list.
        ASSERT_FALSE(r.kept.empty());
        ArchiveCells c = archiveCells(r);
        EXPECT_EQ(c.text[6], i == 0 ? "zakres 90% • wybieg 80% • 1 uwaga" : "zakres 90% • wybieg 80% • 30 uwag") << i;
        ASSERT_FALSE(r.kept.empty()) << i;
        EXPECT_EQ(r.kept.front().key, "curve") << "the curve is still in the file";
        EXPECT_FALSE(r.summary().contains("curve"));
    }
}

// Coverage is shown without decimals, so 96.4 reads 96%, and a run without warnings ends there
// with no third part. The three runs are chosen so that most columns order them differently from
// the way they are stored.
TEST(ListColumns, ArchiveCellsAndHeaderSorting) {
    std::vector<ArchiveCells> rows{
        archiveCells(run(12, "2026-05-02 10:00:00", "Škoda Fabia", "BASE", 101.4, 240.2, 96.4, 0)),
        archiveCells(run(15, "2026-05-03 09:00:00", "audi A4", "MOD", 190.0, 380.0, 88.0, 2)),
        archiveCells(run(9, "2026-04-30 18:00:00", "Łada Niva", "MOD", 80.0, 130.0, 99.0, 5, true)),
    };
    const ArchiveCells& a = rows[0];
    EXPECT_EQ(a.text[0], "#12");
    EXPECT_EQ(a.text[1], "2026-05-02 10:00:00");
    EXPECT_EQ(a.text[2], "Škoda Fabia");
    EXPECT_EQ(a.text[3], "SERIA") << "the stock label reads SERIA";
    EXPECT_EQ(a.text[4], "101.4 KM");
    EXPECT_EQ(a.text[5], "240.2 Nm");
    EXPECT_EQ(a.text[6], "zakres 96% • wybieg 80%");
    EXPECT_EQ(rows[1].text[6], "zakres 88% • wybieg 80% • 2 uwagi");
    EXPECT_EQ(rows[2].text[2], "Łada Niva [historyczne DEMO]");
    EXPECT_EQ(rows[2].text[6], "zakres 99% • wybieg 80% • 5 uwag");

    // Turns the sorted indexes into run ids, so the expected lists do not depend on where a row
    // stands in the vector.
    auto ids = [&](ArchiveColumn c, bool reversed) {
        std::vector<std::int64_t> out;
        for (std::size_t i : sortOrder(rows, c, reversed)) out.push_back(rows[i].id);
        return out;
    };
    EXPECT_EQ(ids(ArchiveColumn::date, false), (std::vector<std::int64_t>{15, 12, 9})) << "newest first";
    EXPECT_EQ(ids(ArchiveColumn::date, true), (std::vector<std::int64_t>{9, 12, 15}));
    EXPECT_EQ(ids(ArchiveColumn::power, false), (std::vector<std::int64_t>{15, 12, 9})) << "strongest first";
    EXPECT_EQ(ids(ArchiveColumn::torque, true), (std::vector<std::int64_t>{9, 12, 15}));
    // A Polish reader's order: audi, Łada (ł after l), Škoda; case ignored.
    EXPECT_EQ(ids(ArchiveColumn::vehicle, false), (std::vector<std::int64_t>{15, 9, 12}));
    EXPECT_EQ(ids(ArchiveColumn::kind, false), (std::vector<std::int64_t>{15, 9, 12})) << "MOD before SERIA, stable";
    // Best coverage first: 99, 96.4, 88.
    EXPECT_EQ(ids(ArchiveColumn::quality, false), (std::vector<std::int64_t>{9, 12, 15}));
    EXPECT_EQ(ids(ArchiveColumn::number, false), (std::vector<std::int64_t>{15, 12, 9}));

    // The sort state is passed in and returned, so the result of each click has to be fed into the
    // next.
    HeaderSort h;
    h = clickHeader(h, 4);
    EXPECT_EQ(h.column, 4);
    EXPECT_FALSE(h.reversed);
    h = clickHeader(h, 4);
    EXPECT_TRUE(h.reversed) << "a second click reverses";
    h = clickHeader(h, 2);
    EXPECT_EQ(h.column, 2);
    EXPECT_FALSE(h.reversed) << "another column starts in its own direction";
}

// Shares rounded to whole units must still add up to the exact width, or a strip would stay empty
// or a scroll bar appear. minSum is the narrowest list in which every column can keep its minimum.
TEST(ListColumns, WidthsFillTheListAndShrinkAlike) {
    const auto& cols = archiveColumns();
    int minSum = 0;
    for (const Column& c : cols) minSum += c.minWidth;
    for (int width : {minSum, 1044, 1224, 1800, 2600}) {
        auto w = columnWidths(cols, width);
        ASSERT_EQ(w.size(), cols.size());
        EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), width) << width;
        for (std::size_t i = 0; i < w.size(); ++i) EXPECT_GE(w[i], cols[i].minWidth) << width << " column " << i;
    }
    // Below the minimum all columns shrink in proportion. At half the sum the first is about half
    // its minimum; the tolerance of 2 on the doubled width allows one unit of rounding.
    auto narrow = columnWidths(cols, minSum / 2);
    EXPECT_LE(std::accumulate(narrow.begin(), narrow.end(), 0), minSum / 2);
    EXPECT_NEAR(narrow[0] * 2.0, cols[0].minWidth, 2);
    // A list without width gives zeros, never negative widths, and still one entry for each
    // column.
    EXPECT_EQ(columnWidths(cols, 0), std::vector<int>(cols.size(), 0));
}

// Empty parts vanish together with their separators: the car with only make and model gets no
// years and no bullets. Its missing power and mass are shown as a dash and as "brak masy", not as
// 0.
TEST(ListColumns, CatalogCells) {
    catalogCar c;
    c.Make = "Volkswagen";
    c.Model = "Golf";
    c.Generation = "V (1K)";
    c.Start = "2003";
    c.End = "2008";
    c.Engine = "1.9 TDI";
    c.Transmission = "Manual";
    c.Drive = "Front wheel drive";
    c.HP = 105;
    c.Mass = 1281;
    EXPECT_EQ(catalogCells(c), (std::vector<std::string>{"Volkswagen", "Golf V (1K) 2003–2008",
                                                          "1.9 TDI • Manual • Front wheel drive", "105 KM", "1281 kg"}));
    catalogCar bare;
    bare.Make = "Fiat";
    bare.Model = "126p";
    EXPECT_EQ(catalogCells(bare), (std::vector<std::string>{"Fiat", "126p", "", "—", "brak masy"}));
    EXPECT_EQ(catalogColumns().size(), catalogCells(c).size());
}

// A power or mass of 0 stands for unknown. Reversing turns the comparison round and not the
// finished list, so the two cars with 60 keep their order, 3 before 4, both ways.
TEST(ListColumns, CatalogHeaderSorting) {
    auto car = [](const char* make, const char* model, const char* engine, double hp, double mass) {
        catalogCar c;
        c.Make = make;
        c.Model = model;
        c.Engine = engine;
        c.HP = hp;
        c.Mass = mass;
        return c;
    };
    // Row i is told by its model's number.
    std::vector<catalogCar> rows{
        car("Škoda", "0 Octavia", "2.0 TDI", 150, 1400), car("audi", "1 A3", "1.6", 0, 1200),
        car("Łada", "2 Niva", "1.7", 80, 0),             car("Fiat", "3 Panda", "1.2", 60, 860),
        car("Lancia", "4 Ypsilon", "1.2", 60, 950),
    };
    auto order = [&](CatalogColumn c, bool reversed) { return catalogSortOrder(rows, c, reversed); };
    using O = std::vector<std::size_t>;
    // A Polish reader's order: audi, Fiat, Lancia, Łada (ł after l), Škoda; case ignored.
    EXPECT_EQ(order(CatalogColumn::make, false), (O{1, 3, 4, 2, 0}));
    EXPECT_EQ(order(CatalogColumn::make, true), (O{0, 2, 4, 3, 1})) << "a second click reverses";
    EXPECT_EQ(order(CatalogColumn::model, false), (O{0, 1, 2, 3, 4}));
    EXPECT_EQ(order(CatalogColumn::engine, false), (O{3, 4, 1, 2, 0})) << "equal engines keep their rows' order";
    // By value, weakest first; 60 and 60 stay as found; the unknown power
    // last in both directions.
    EXPECT_EQ(order(CatalogColumn::power, false), (O{3, 4, 2, 0, 1}));
    EXPECT_EQ(order(CatalogColumn::power, true), (O{0, 2, 3, 4, 1}));
    EXPECT_EQ(order(CatalogColumn::mass, false), (O{3, 4, 1, 0, 2})) << "860 before 950: numbers, not texts";
    EXPECT_EQ(order(CatalogColumn::mass, true), (O{0, 1, 4, 3, 2}));
    // An empty catalogue gives an empty order.
    EXPECT_TRUE(catalogSortOrder({}, CatalogColumn::make, false).empty());
    EXPECT_EQ(static_cast<int>(catalogColumns().size()), kCatalogColumns);
}

// Runs without a count are treated as an ordinary 0 here, so the card without runs comes first
// when reversed, unlike the unknown power of the catalogue, which stays last.
TEST(ListColumns, CarHeaderSorting) {
    auto card = [](std::int64_t id, const char* name, const char* plate, std::int64_t runs, const char* newest) {
        CarCells c;
        c.id = id;
        c.text[0] = name;
        c.text[1] = plate;
        // The sort keys are separate fields beside the shown texts, so a card put together by hand
        // has to fill them for the name and plate columns to sort.
        c.nameKey = polishSortKey(name);
        c.plateKey = polishSortKey(plate);
        c.runs = runs;
        // The year comes first and the parts have fixed widths, so comparing these texts gives the
        // order in time.
        c.newest = newest;
        return c;
    };
    std::vector<CarCells> rows{
        card(1, "Škoda Fabia", "KR 12345", 2, "2026-05-02 10:00:00"),
        card(2, "audi A4", "WX 9", 12, "2026-05-03 09:00:00"),
        card(3, "Łada Niva", "", 0, ""),
        card(4, "Lancia Delta", "ŁDZ 1", 2, "2026-04-30 18:00:00"),
    };
    auto ids = [&](CarColumn c, bool reversed) {
        std::vector<std::int64_t> out;
        for (std::size_t i : carSortOrder(rows, c, reversed)) out.push_back(rows[i].id);
        return out;
    };
    using V = std::vector<std::int64_t>;
    EXPECT_EQ(ids(CarColumn::name, false), (V{2, 4, 3, 1}));
    EXPECT_EQ(ids(CarColumn::name, true), (V{1, 3, 4, 2}));
    EXPECT_EQ(ids(CarColumn::plate, false), (V{3, 1, 4, 2})) << "an empty plate first, Ł after K";
    EXPECT_EQ(ids(CarColumn::runs, false), (V{2, 1, 4, 3})) << "12 before 2: by value, most first, ties stable";
    EXPECT_EQ(ids(CarColumn::runs, true), (V{3, 1, 4, 2}));
    EXPECT_EQ(ids(CarColumn::newest, false), (V{2, 1, 4, 3})) << "a card without runs last";
    // The constant and the column table are kept separately and have to change together.
    EXPECT_EQ(static_cast<int>(carColumns().size()), kCarColumns);
}

}  // namespace
}  // namespace vt::view
