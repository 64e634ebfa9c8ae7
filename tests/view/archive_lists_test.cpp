/*
 * Checks how runs and vehicle cards become the texts, orders and id lists of the archive. The
 * first tests take the parts alone: a run's line, a card's summary, the sort orders with their
 * key, and the search with its label filter. The later ones join them through buildLists, which
 * takes the database and the filters and, in its longer form, an index kept between calls and a
 * version number. Lists made through the kept index are compared with lists made from nothing, so
 * the index must not change a result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "store/archive_copy.h"
#include "support/archive_fixture.h"
#include "view/archive_lists.h"

namespace vt {
namespace {

using namespace vt::view;

using test::archiveCard;
using test::archiveRun;

// The runs stand with the highest id first, but their dates do not follow the ids: run 10 is dated
// December and leads by date while standing third here. Runs 12 and 11 belong to card 2, run 10 to
// card 3, run 9 matches no card, and card 1 has no run. Tests pick by position, so db.runs[1] is
// run 11 and db.vehicles[1] is card 2; an entry put in between would shift them.
Database sample() {
    Database db;
    db.vehicles = {archiveCard(1, "Fiat 126p", "KR 77"), archiveCard(2, "Łódź Special", "el 4711", true),
                   archiveCard(3, "Škoda Octavia", "WX 9")};
    db.runs = {archiveRun(12, 2, "2024-03-09 11:00:00", "MOD", "Łódź Special", 160, 330),
               archiveRun(11, 2, "2024-03-08 10:00:00", "BASE", "Łódź Special", 140, 300),
               archiveRun(10, 3, "2024-12-01 09:00:00", "SERIA", "Škoda Octavia", 140, 310),
               archiveRun(9, 0, "2024-02-12 08:00:00", "Test", "Zażółć", 90, 180)};
    db.next = 13;
    return db;
}

std::vector<std::int64_t> ids(const std::vector<const Run*>& runs) {
    std::vector<std::int64_t> out;
    for (const vt::Run* r : runs) out.push_back(recordId(*r));
    return out;
}

TEST(RunLine, StockRunsReadSeriaInTheArchiveOnly) {
    // 150.25 has an exact binary form, so rounding to one decimal is a true tie, and the expected
    // text takes the even digit: 150.2, not 150.3.
    vt::Run r = archiveRun(12, 1, "2024-03-07 18:05:09", "BASE", "Golf", 150.25, 320.04);
    EXPECT_EQ(runLine(r, false), "#12  2024-03-07 18:05:09  Golf  BASE  150.2 KM / 320.0 Nm");
    EXPECT_EQ(runLine(r, true), "#12  2024-03-07 18:05:09  Golf  SERIA  150.2 KM / 320.0 Nm");
    r.fields["demo"] = true;
    r.fields["label"] = "MOD";
    EXPECT_EQ(runLine(r, true), "#12  2024-03-07 18:05:09  Golf  MOD  150.2 KM / 320.0 Nm [historyczne DEMO]");
    // Malformed values read as empty texts and zeros; the line never fails.
    vt::Run bad;
    // 7.9 is cut to 7, not rounded to 8. Date, name and label come out empty but their
    // double-space separators remain, which gives the eight blanks before 0.0. A missing label is
    // not taken for a stock run, or SERIA would appear.
    bad.fields = Json{{"id", 7.9}, {"created", 5}, {"profile", "x"}, {"result", nullptr}};
    EXPECT_EQ(runLine(bad, true), "#7        0.0 KM / 0.0 Nm");
}

TEST(VehicleSummary, CountsRunsAndNamesTheNewestDay) {
    Database db = sample();
    EXPECT_EQ(vehicleSummary(db.vehicles[1], db.runs), "Łódź Special 1.9 TDI • 2 • 2024-03-09");
    EXPECT_EQ(vehicleSummary(db.vehicles[0], db.runs), "Fiat 126p 1.9 TDI • 0 • ");
    // An id stored as 3.0 must still match the runs' 3, while a name that is a number reads as
    // empty; the two joining blanks are left before the bullet.
    Json odd = {{"id", 3.0}, {"name", 5}};
    EXPECT_EQ(vehicleSummary(odd, db.runs), "  • 1 • 2024-12-01");
}

TEST(SortedRuns, OrdersWithoutCopyingRuns) {
    Database db = sample();
    auto byDate = sortedRuns(db.runs, "Data");
    EXPECT_EQ(ids(byDate), (std::vector<std::int64_t>{10, 12, 11, 9}));
    // Pointers into the database: the lists read the runs where they are.
    for (const vt::Run* r : byDate) EXPECT_TRUE(r >= db.runs.data() && r < db.runs.data() + db.runs.size());
    // A key the sort does not know falls back to the order by date.
    EXPECT_EQ(ids(sortedRuns(db.runs, "cokolwiek")), ids(byDate));
    // Equal power keeps database order (newest first).
    EXPECT_EQ(ids(sortedRuns(db.runs, "Moc")), (std::vector<std::int64_t>{12, 11, 10, 9}));
    // Torque is 330, 310, 300, 180, so run 10 overtakes run 11 here, although both have 140 in
    // power, where run 11 stays ahead for standing earlier in the vector.
    EXPECT_EQ(ids(sortedRuns(db.runs, "Moment")), (std::vector<std::int64_t>{12, 10, 11, 9}));
    db.runs[1].fields.erase("created");
    EXPECT_EQ(ids(sortedRuns(db.runs, "Data")).back(), 11) << "a run without a date comes last";
}

TEST(SortedRuns, VehicleNamesInPolishOrder) {
    const std::vector<std::string> names = {"Żuk", "zeta", "Łada", "Audi", "Źrebak", "lada", "Ćma", "cma", "Ósemka",
                                            "osa", "ąb", "b"};
    Database db;
    std::int64_t id = 1;
    for (const auto& n : names) db.runs.push_back(archiveRun(id++, 0, "2024-01-01 00:00:00", "MOD", n));
    std::vector<std::string> got;
    for (const vt::Run* r : sortedRuns(db.runs, "Pojazd")) got.push_back(str(r->profile(), "name"));
    // Marked letters count as letters of their own, right after the plain ones: ąb stands after
    // Audi and before b, and Źrebak before Żuk. In plain byte order the names that start with a
    // marked letter would all fall behind zeta.
    EXPECT_EQ(got, (std::vector<std::string>{"Audi", "ąb", "b", "cma", "Ćma", "lada", "Łada", "osa", "Ósemka", "zeta",
                                             "Źrebak", "Żuk"}));
}

TEST(PolishSortKey, CaseFirstIgnoredThenDecides) {
    EXPECT_LT(polishSortKey("abc"), polishSortKey("Abd"));
    EXPECT_LT(polishSortKey("zz"), polishSortKey("ża"));
    EXPECT_LT(polishSortKey("la"), polishSortKey("łą"));
    EXPECT_LT(polishSortKey("Golf 10"), polishSortKey("Golf 2")) << "digits by character, as the text";
    EXPECT_LT(polishSortKey("azymut"), polishSortKey("ąb")) << "ą is a letter of its own after a";
    // A foreign letter sorts with its base letter.
    EXPECT_LT(polishSortKey("Seat"), polishSortKey("Škoda"));
    EXPECT_LT(polishSortKey("Škoda"), polishSortKey("Subaru"));
    // With ë counted as e, the texts first differ at the digit, so 4 before 5 decides. Were ë a
    // letter after e, the C4 would come second.
    EXPECT_LT(polishSortKey("Citroën C4"), polishSortKey("Citroen C5"));
    EXPECT_NE(polishSortKey("Golf"), polishSortKey("golf")) << "a total order";
    EXPECT_LT(polishSortKey(""), polishSortKey("a"));
}

TEST(VisibleRun, LabelFilterAndSearch) {
    Database db = sample();
    CardIndex cards = cardIndex(db.vehicles);
    auto visible = [&](std::string_view search, std::string_view filter) {
        std::vector<std::int64_t> out;
        for (const vt::Run& r : db.runs)
            if (visibleRun(r, search, filter, cards)) out.push_back(recordId(r));
        return out;
    };
    using V = std::vector<std::int64_t>;
    EXPECT_EQ(visible("", "Wszystkie"), (V{12, 11, 10, 9}));
    // Choosing SERIA looks for the stored BASE. Run 10 has SERIA itself as its label and is
    // therefore left out.
    EXPECT_EQ(visible("", "SERIA"), (V{11})) << "stock runs are stored as BASE; an old SERIA label passes only all";
    EXPECT_EQ(visible("", "MOD"), (V{12}));
    // An id finds its run, and every run whose texts hold the same digits.
    EXPECT_EQ(visible("12", "Wszystkie"), (V{12, 10, 9}));
    // Polish letters as typed, with or without their marks, in any case.
    EXPECT_EQ(visible("łódź", "Wszystkie"), (V{12, 11}));
    EXPECT_EQ(visible("LODZ", "Wszystkie"), (V{12, 11}));
    EXPECT_EQ(visible("zazolc", "Wszystkie"), (V{9}));
    // Foreign marks too, the way the catalog folds them.
    EXPECT_EQ(visible("skoda", "Wszystkie"), (V{10}));
    EXPECT_EQ(visible("ŠKODA octavia", "Wszystkie"), (V{10}));
    // The card's plate, typed in the other case, with blanks around it.
    EXPECT_EQ(visible("  EL 4711 ", "MOD"), (V{12}));
    // The stored label is what is searched: base finds run 11, although its row shows SERIA.
    EXPECT_EQ(visible("base", "Wszystkie"), (V{11}));
    EXPECT_TRUE(visible("nic takiego", "Wszystkie").empty());
}

TEST(BuildLists, TheThreeListsTogether) {
    Database db = sample();
    ListFilters f;
    RunLists l = buildLists(db, f);
    EXPECT_EQ(l.vehicleItems, (std::vector<std::string>{"Nowy / bez przypisania", "Fiat 126p 1.9 TDI • 0 • ",
                                                        "★ Łódź Special 1.9 TDI • 2 • 2024-03-09",
                                                        "Škoda Octavia 1.9 TDI • 1 • 2024-12-01"}));
    EXPECT_EQ(l.vehicleIds, (std::vector<std::int64_t>{0, 1, 2, 3}));
    // The reference list starts with an entry of id 0, the archive list does not. Run 11 is
    // therefore at position 3 in the first and at position 2 in the second, which is why the two
    // row checks use different numbers.
    EXPECT_EQ(l.refIds, (std::vector<std::int64_t>{0, 10, 12, 11, 9}));
    EXPECT_EQ(l.refItems[3], "#11  2024-03-08 10:00:00  Łódź Special  SERIA  140.0 KM / 300.0 Nm");
    EXPECT_EQ(l.archiveIds, (std::vector<std::int64_t>{10, 12, 11, 9}));
    EXPECT_EQ(l.archiveRows[2], "#11  2024-03-08 10:00:00  Łódź Special  SERIA  140.0 KM / 300.0 Nm");

    // favouritesOnly leaves card 2 in the vehicle list. vehicleFilter leaves runs 12 and 11 in the
    // archive, and labelFilter then drops 11. The sort key reaches the reference list as well,
    // which now follows power: 160, 140, 140, 90.
    f.favouritesOnly = true;
    f.vehicleFilter = 2;
    f.sortKey = "Moc";
    f.labelFilter = "MOD";
    l = buildLists(db, f);
    EXPECT_EQ(l.vehicleIds, (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(l.archiveIds, (std::vector<std::int64_t>{12}));
    EXPECT_EQ(l.refIds, (std::vector<std::int64_t>{0, 12, 11, 10, 9})) << "the reference list is never filtered";

    f = ListFilters{};
    f.search = "fiat";
    EXPECT_TRUE(buildLists(db, f).archiveIds.empty());
    // l is still the favourites list, with vehicle ids 0 and 2: card 2 is found at position 1, and
    // card 3, filtered out, gives 0, the entry for no card.
    EXPECT_EQ(indexOfId(l.vehicleIds, 2), 1u);
    EXPECT_EQ(indexOfId(l.vehicleIds, 3), 0u) << "a card no longer listed falls back to the first item";
}

// The lists through a kept index are the lists built afresh, for every
// filter and sort order, until the database changes; a change with its
// counter raised is seen at once.
TEST(BuildLists, AnIndexKeptAcrossKeystrokesGivesTheListsBuiltAfresh) {
    Database db = sample();
    RunIndex index;
    auto same = [&](const ListFilters& f, std::uint64_t version) {
        RunLists a = buildLists(db, f, index, version), b = buildLists(db, f);
        EXPECT_EQ(a.vehicleItems, b.vehicleItems);
        EXPECT_EQ(a.vehicleIds, b.vehicleIds);
        EXPECT_EQ(a.refItems, b.refItems);
        EXPECT_EQ(a.refIds, b.refIds);
        EXPECT_EQ(a.archiveRows, b.archiveRows);
        EXPECT_EQ(a.archiveIds, b.archiveIds);
        // Equal sizes are needed before the loop indexes both. Inside a lambda the ASSERT leaves
        // just this comparison; the next filters are still tried.
        ASSERT_EQ(a.archiveCells.size(), b.archiveCells.size());
        for (std::size_t i = 0; i < a.archiveCells.size(); ++i)
            for (int c = 0; c < kArchiveColumns; ++c) EXPECT_EQ(a.archiveCells[i].text[c], b.archiveCells[i].text[c]);
    };
    for (std::uint64_t version : {1u, 2u}) {
        for (const char* key : {"Data", "Pojazd", "Moc", "Moment", "Data"})
            for (const char* label : {"Wszystkie", "SERIA", "MOD"})
                for (const char* search : {"", "l", "lodz", "el 47", "2024-03", "12", "zazolc", "nic"})
                    for (std::int64_t vehicle : {0, 2}) {
                        SCOPED_TRACE(std::string(key) + " " + label + " '" + search + "' " + std::to_string(vehicle));
                        ListFilters f;
                        f.sortKey = key;
                        f.labelFilter = label;
                        f.search = search;
                        f.vehicleFilter = vehicle;
                        same(f, version);
                    }
        // A change as the program makes it, then the counter the store raises.
        db.runs[1].fields["label"] = "MOD";
        db.runs[2].fields["profile"]["name"] = "Polonez";
        db.vehicles[1]["plate"] = "KR 1";
    }
    // The second pass ended by writing the same three values again, so the database still agrees
    // with what the index saw under version 2, though the counter was not raised.
    ListFilters f;
    f.search = "polonez";
    EXPECT_EQ(buildLists(db, f, index, 2).archiveIds, (std::vector<std::int64_t>{10}));
    // A run added moves the list: seen whatever the counter says.
    db.runs.insert(db.runs.begin(), archiveRun(13, 0, "2025-01-01 08:00:00", "BASE", "Polonez Caro", 80, 150));
    EXPECT_EQ(buildLists(db, f, index, 2).archiveIds, (std::vector<std::int64_t>{13, 10}));
}

// An index followed through a sequence of changes, as the program makes
// them, gives after each the lists an index built afresh gives: runs stored,
// deleted, restored and revised, cards changed, the database loaded again.
TEST(BuildLists, AnIndexFollowingEveryChangeGivesTheListsBuiltAfresh) {
    Database db = sample();
    RunIndex index;
    std::uint64_t version = 1;
    std::vector<vt::Run> deleted;
    struct Step {
        const char* what;
        std::function<void(Database&)> apply;
    };
    // The steps build on one another and pick runs by position, so their order matters. After two
    // insertions the runs are 14, 13, 12, 11, 10, 9: the deletion at position 2 takes run 12, and
    // restoring puts it back there. Run 14 becomes 40 before it loses its card. Card id 1 is later
    // held by two cards. The last run is doubled, and its twin is revised and removed. Loading
    // another file starts over from the sample.
    const std::vector<Step> steps = {
        {"nothing changed", [](Database&) {}},
        {"a run stored",
         [](Database& d) { d.runs.insert(d.runs.begin(), archiveRun(13, 1, "2025-01-01 08:00:00", "BASE", "Fiat 126p", 24, 40)); }},
        {"a second one of the same card",
         [](Database& d) { d.runs.insert(d.runs.begin(), archiveRun(14, 1, "2025-02-01 08:00:00", "MOD", "Fiat 126p", 30, 45)); }},
        {"a run deleted", [&](Database& d) { deleted.push_back(d.runs[2]); d.runs.erase(d.runs.begin() + 2); }},
        {"it restored", [&](Database& d) { d.runs.insert(d.runs.begin() + 2, deleted.back()); }},
        {"a label revised", [](Database& d) { d.runs[1].fields["label"] = "BASE"; }},
        {"a peak revised", [](Database& d) { d.runs[3].fields["result"]["peak_hp"] = 171.25; }},
        {"a whole number become a fraction", [](Database& d) { d.runs[3].fields["result"]["peak_nm"] = 310.0; }},
        {"the date revised", [](Database& d) { d.runs[0].fields["created"] = "2023-05-05 05:05:05"; }},
        {"the profile's name revised", [](Database& d) { d.runs[2].fields["profile"]["name"] = "Polonez"; }},
        {"the engine revised", [](Database& d) { d.runs[1].fields["profile"]["engine"] = "2.0 TDI"; }},
        {"the cover revised", [](Database& d) { d.runs[2].fields["result"]["coverage"] = 55; }},
        {"the coast-down cover revised", [](Database& d) { d.runs[2].fields["result"]["coast_coverage"] = 12; }},
        {"a run renumbered", [](Database& d) { d.runs[0].fields["id"] = 40; }},
        {"a result that is no record", [](Database& d) { d.runs[3].fields["result"] = "?"; }},
        {"a run given another card", [](Database& d) { d.runs[4].fields["vehicle_id"] = 3; }},
        {"a run given no card", [](Database& d) { d.runs[0].fields["vehicle_id"] = nullptr; }},
        {"a warning added", [](Database& d) { d.runs[1].fields["result"]["warnings"] = Json::array({"Niskie pokrycie"}); }},
        {"a demo run", [](Database& d) { d.runs[2].fields["demo"] = true; }},
        {"a card's plate changed", [](Database& d) { d.vehicles[0]["plate"] = "GD 126"; }},
        {"a card's name changed", [](Database& d) { d.vehicles[1]["name"] = "Warszawa"; }},
        {"a card deleted", [](Database& d) { d.vehicles.erase(d.vehicles.begin() + 2); }},
        {"a card added under a taken id", [](Database& d) { d.vehicles.push_back(archiveCard(1, "Syrena", "KR 2")); }},
        {"two runs alike", [](Database& d) { d.runs.push_back(d.runs.back()); }},
        {"one of them revised", [](Database& d) { d.runs.back().fields["label"] = "MOD"; }},
        {"the oldest deleted", [](Database& d) { d.runs.pop_back(); }},
        {"loaded again (every run moved)", [](Database& d) { Database copy = d; d = std::move(copy); }},
        {"another file loaded", [](Database& d) { d = sample(); }},
        {"every run deleted", [](Database& d) { d.runs.clear(); }},
        {"one stored into the empty list",
         [](Database& d) { d.runs.push_back(archiveRun(20, 2, "2026-01-01 08:00:00", "MOD", "Łódź Special", 150, 320)); }},
    };
    for (const Step& step : steps) {
        step.apply(db);
        // Raised after the change and before the lists are asked for, so the index never sees a
        // new state under an old number. It also rises when nothing changed, and the lists must
        // then stay as they were.
        ++version;
        // The search words meet values the steps bring in: polonez a revised name, 2.0 a revised
        // engine, 40 a new run id, warszawa a renamed card. A text the index failed to renew shows
        // up as a row too many or too few.
        for (const char* key : {"Data", "Pojazd", "Moc"})
            for (const char* search : {"", "kr", "lodz", "polonez", "2024", "warszawa", "2.0", "40"})
                for (std::int64_t vehicle : {0, 1}) {
                    SCOPED_TRACE(std::string(step.what) + ": " + key + " '" + search + "' " + std::to_string(vehicle));
                    ListFilters f;
                    f.sortKey = key;
                    f.search = search;
                    f.vehicleFilter = vehicle;
                    RunLists a = buildLists(db, f, index, version), b = buildLists(db, f);
                    EXPECT_EQ(a.vehicleItems, b.vehicleItems);
                    EXPECT_EQ(a.refItems, b.refItems);
                    EXPECT_EQ(a.refIds, b.refIds);
                    EXPECT_EQ(a.archiveRows, b.archiveRows);
                    EXPECT_EQ(a.archiveIds, b.archiveIds);
                    ASSERT_EQ(a.archiveCells.size(), b.archiveCells.size());
                    for (std::size_t i = 0; i < a.archiveCells.size(); ++i) {
                        for (int c = 0; c < kArchiveColumns; ++c) EXPECT_EQ(a.archiveCells[i].text[c], b.archiveCells[i].text[c]);
                        EXPECT_EQ(a.archiveCells[i].vehicleKey, b.archiveCells[i].vehicleKey);
                    }
                }
    }
}

// Thousands of runs are summarised on several threads: every row must be
// the one its run gives alone, in its place.
TEST(BuildLists, ThousandsOfRunsSummarisedOnThreadsAsEachAlone) {
    Database db = sample();
    const char* names[] = {"Łódź Special", "Polonez Caro", "Fiat 126p", "Škoda Octavia"};
    for (int i = 0; i < 6000; ++i) {
        char created[32];
        // The remainders keep every date real: a day is at most 28, which each month has. For i =
        // 29 the text is 2024-06-02 05:00:00, whose 19 characters and ending zero fit the buffer.
        std::snprintf(created, sizeof created, "2024-%02d-%02d %02d:00:00", 1 + i % 12, 1 + i % 28, i % 24);
        db.runs.push_back(archiveRun(100 + i, i % 4, created, i % 2 ? "MOD" : "BASE", names[i % 4], 50 + i % 97, 100 + i % 89));
    }
    RunIndex index;
    // The first pass fills the index, the second finds it out of date. Generated runs with an even
    // i are stored as BASE and sit at even positions, behind the four of the sample, so the
    // revision that ends a pass turns each of them into MOD the first time.
    for (std::uint64_t version : {1u, 2u}) {
        for (const char* search : {"", "lodz"}) {
            ListFilters f;
            f.search = search;
            RunLists a = buildLists(db, f, index, version);
            ASSERT_EQ(a.archiveRows.size(), a.archiveIds.size());
            ASSERT_EQ(a.archiveCells.size(), a.archiveIds.size());
            EXPECT_GT(a.archiveRows.size(), 1000u);
            std::map<std::int64_t, const vt::Run*> byId;
            for (const vt::Run& r : db.runs) byId[static_cast<std::int64_t>(num(r.fields, "id"))] = &r;
            for (std::size_t i = 0; i < a.archiveIds.size(); ++i) {
                // For an id missing from the map, operator[] adds a null pointer, which the next
                // line catches before it is followed.
                const vt::Run* run = byId[a.archiveIds[i]];
                ASSERT_NE(run, nullptr);
                EXPECT_EQ(a.archiveRows[i], runLine(*run, true));
                ArchiveCells alone = archiveCells(*run);
                for (int c = 0; c < kArchiveColumns; ++c) EXPECT_EQ(a.archiveCells[i].text[c], alone.text[c]);
            }
        }
        // Half of them revised: summarised again, on the threads again.
        for (std::size_t i = 0; i < db.runs.size(); i += 2) db.runs[i].fields["label"] = "MOD";
    }
}

TEST(PlainText, NumbersInTheirShortestExactForm) {
    EXPECT_EQ(plainText(Json(150)), "150");
    EXPECT_EQ(plainText(Json(150.0)), "150");
    EXPECT_EQ(plainText(Json(0.1)), "0.1");
    EXPECT_EQ(plainText(Json(1e-5)), "1e-05");
    EXPECT_EQ(plainText(Json(1e21)), "1e+21");
    // All thirteen digits must survive; the six that printf gives %g by default would lose the
    // rest.
    EXPECT_EQ(plainText(Json(123456789012.5)), "123456789012.5");
    EXPECT_EQ(plainText(Json("WX 1")), "WX 1");
    EXPECT_EQ(plainText(Json(nullptr)), "");
    EXPECT_EQ(plainText(Json(true)), "");
}

}  // namespace
}  // namespace vt
