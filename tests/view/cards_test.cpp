/*
 * Checks how runs are filed under vehicle cards, and how cards are edited, marked as favourites,
 * offered for assignment and searched. The fixture writes a small database of two cards and three
 * runs to a temporary folder before each test. The changing calls work on the shared store st and
 * save it themselves, so a success is checked by comparing the file with dbText(st.db). A refusal
 * or a failed write must leave both the memory and the file as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "store/archive_copy.h"
#include "support/archive_fixture.h"
#include "support/testutil.h"
#include "view/cards_rules.h"
#include "view/record_text.h"

namespace vt {
namespace {

using namespace vt::view;

namespace fs = std::filesystem;
using test::archiveCard;
using test::archiveRun;
using test::dbText;

class CardsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    DbStore st;
    void SetUp() override {
        ASSERT_TRUE(loadDatabase(st, utf8(dir.path() / kDatabaseFile)));
        // Loading comes first even though there is nothing to read yet: it is the one call that is
        // given the path, and store(st) below relies on it.
        st.db.vehicles = {archiveCard(1, "Golf", "WX 1"), archiveCard(2, "Passat", "kr 2")};
        vt::Run named = archiveRun(4, 0, "2024-03-07 10:00:00", "MOD", "Mój przejazd");
        // This flag is what lets run 4 keep its own name when it is filed under an existing card;
        // run 3 has no such flag.
        named.fields["profile"]["custom_run_name"] = true;
        vt::Run plain = archiveRun(3, 0, "2024-03-06 10:00:00", "BASE", "Nieprzypisany pojazd");
        vt::Run demo = archiveRun(5, 0, "2024-03-08 10:00:00", "BASE", "Pojazd demonstracyjny");
        demo.fields["demo"] = true;
        st.db.runs = {demo, named, plain};
        // Cards and runs draw on one counter: cards hold 1 and 2, runs hold 3 to 5, so the next
        // new card must get 6.
        st.db.next = 6;
        ASSERT_TRUE(store(st));
    }
    std::string file() const { return test::readFile(dir.path() / kDatabaseFile); }
    // Every later write fails: a folder stands where the temporary file goes.
    void breakTheDisk() { fs::create_directory(dir.path() / "database.json.tmp"); }
    // The id must exist, because the result of find is dereferenced at once. The reference points
    // into st.db.runs, so fetch it again after a call that changes the runs.
    const vt::Run& run(std::int64_t id) { return *find(st.db.runs, id); }
    // The fields are positional: slot 0 is the name, 2 the engine, 5 the stock power and 6 the
    // stock torque. The engine carries blanks on both sides so that tests can see it trimmed.
    static CardTexts typed(std::string name, std::string hp = "", std::string nm = "") {
        return {std::move(name), "2005", " 1.9 TDI ", "WX 12345", "Kowalski", std::move(hp), std::move(nm), ""};
    }
};

TEST_F(CardsTest, ANewCardFromTheFormTakesTheNextId) {
    // Target 0 asks for a new card. The padded name must be trimmed, and the decimal comma in
    // "150,5" must be read as 150.5.
    auto id = attach(st, 3, 0, typed("  Octavia RS ", "150,5", ""));
    ASSERT_TRUE(id) << id.error().message;
    EXPECT_EQ(*id, 6);
    EXPECT_EQ(st.db.next, 7);
    // Use this reference only until the next attach, which appends another card and may move the
    // vector's elements.
    const Json& card = st.db.vehicles.back();
    EXPECT_EQ(recordId(card), 6);
    EXPECT_EQ(str(card, "name"), "Octavia RS");
    EXPECT_EQ(str(card, "engine"), "1.9 TDI");
    EXPECT_EQ(num(card, "stock_hp"), 150.5);
    EXPECT_EQ(num(card, "stock_nm"), 0) << "an empty field is unknown";
    EXPECT_EQ(num(card, "mass"), 1450) << "the card keeps the run's parameters";
    EXPECT_FALSE(has(card, "custom_run_name"));
    const vt::Run& r = run(3);
    // The card's id is kept twice in a run, as vehicle_id and as the profile's id, and the two
    // must agree.
    EXPECT_EQ(num(r.fields, "vehicle_id"), 6);
    EXPECT_EQ(num(r.profile(), "id"), 6);
    EXPECT_EQ(str(r.profile(), "name"), "Octavia RS");
    EXPECT_EQ(file(), dbText(st.db));
    // A named run filed under a new card takes the card's name.
    ASSERT_TRUE(attach(st, 4, 0, typed("Fabia")));
    EXPECT_EQ(str(run(4).profile(), "name"), "Fabia");
    EXPECT_FALSE(has(run(4).profile(), "custom_run_name"));
}

// A counter that cannot grow refuses a new card before anything changes;
// filing under an existing card needs no new id and still works.
TEST_F(CardsTest, AnExhaustedCounterRefusesANewCardOnly) {
    // This is the counter's state once kMaxId itself has been handed out. It is stored before the
    // snapshot, so the file comparison covers the counter too.
    st.db.next = kMaxId + 1;
    ASSERT_TRUE(store(st));
    std::string before = file();
    auto id = attach(st, 3, 0, typed("Octavia"));
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().message, "Licznik identyfikatorów bazy pomiarów jest wyczerpany — nic nie zapisano");
    EXPECT_EQ(st.db.vehicles.size(), 2u);
    EXPECT_EQ(st.db.next, kMaxId + 1);
    EXPECT_EQ(file(), before);
    EXPECT_TRUE(attach(st, 3, 1, typed("ignored")));
}

TEST_F(CardsTest, AnExistingCardKeepsAnIndividualRunName) {
    // Target 2 is an existing card, so the typed fields go unused: the plate becomes the card's
    // "kr 2", not the "WX 12345" that typed() fills in.
    ASSERT_TRUE(attach(st, 4, 2, typed("ignored")));
    const vt::Run& r = run(4);
    EXPECT_EQ(str(r.profile(), "name"), "Mój przejazd");
    EXPECT_TRUE(isTrue(r.profile(), "custom_run_name"));
    EXPECT_EQ(str(r.profile(), "plate"), "kr 2");
    EXPECT_EQ(num(r.fields, "vehicle_id"), 2);
    EXPECT_EQ(st.db.vehicles.size(), 2u);
    EXPECT_EQ(st.db.next, 6);
    ASSERT_TRUE(attach(st, 3, 1, typed("ignored")));
    // Without the custom name flag the run takes the card's name, even under an existing card.
    EXPECT_EQ(str(run(3).profile(), "name"), "Golf");
}

TEST_F(CardsTest, RefusalsChangeNothing) {
    std::string before = dbText(st.db), onDisk = file();
    struct Case {
        std::int64_t run, target;
        CardTexts fields;
        const char* error;
    };
    // Each row breaks a single rule, so the message shows which check refused it. Text that is no
    // number ("sto", "12x") and a number out of range (3001, 5001) give different messages here.
    const Case cases[] = {
        {0, 0, typed("A"), "Brak pomiaru"},
        {99, 0, typed("A"), "Brak pomiaru"},
        {5, 0, typed("A"), "DEMO nie może być przypisane do rzeczywistego pojazdu"},
        {3, 42, typed("A"), "Brak pojazdu"},
        {3, 0, typed("A", "sto"), "Uzupełnij poprawnie parametry liczbowe"},
        {3, 0, typed("A", "", "12x"), "Uzupełnij poprawnie parametry liczbowe"},
        {3, 0, typed("A", "3001"), "Nieprawidłowa wartość: Seryjne KM"},
        {3, 0, typed("A", "", "5001"), "Nieprawidłowa wartość: Seryjne Nm"},
        {3, 0, typed(" \t "), "Podaj nazwę auta"},
    };
    // The rows share one store; this works because a refusal leaves nothing behind for the next
    // row.
    for (const Case& c : cases) {
        auto id = attach(st, c.run, c.target, c.fields);
        ASSERT_FALSE(id) << c.error;
        EXPECT_EQ(id.error().message, c.error);
        EXPECT_EQ(dbText(st.db), before) << c.error;
    }
    EXPECT_EQ(file(), onDisk);
}

TEST_F(CardsTest, ACardThatWouldLeaveTheRunWithoutANameIsRefused) {
    st.db.vehicles[0].erase("name");  // an old card, or one restored from an odd copy
    // Taken after the name is erased, so the comparison covers only what attach does.
    std::string before = dbText(st.db);
    auto id = attach(st, 3, 1, typed("x"));
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().message, "Nie można przypisać pomiaru do tej karty: Podaj nazwę auta");
    EXPECT_EQ(dbText(st.db), before);
    // A run with its own name does not need the card's.
    EXPECT_TRUE(attach(st, 4, 1, typed("x")));
    EXPECT_TRUE(get(run(4).profile(), "plate").is_string());
}

TEST_F(CardsTest, AFailedWriteLeavesCardsRunAndCounterAsTheyWere) {
    std::string before = dbText(st.db), onDisk = file();
    breakTheDisk();
    // These four calls have valid input, so only the write can fail. They cover a new card, an
    // existing card, the favourite mark and a card edit.
    EXPECT_FALSE(attach(st, 3, 0, typed("Octavia")));
    EXPECT_FALSE(attach(st, 4, 2, typed("x")));
    EXPECT_FALSE(toggleFavorite(st, 1));
    EXPECT_FALSE(saveCardFields(st, 1, typed("Golf II")));
    EXPECT_EQ(dbText(st.db), before);
    EXPECT_EQ(file(), onDisk);
    // The card that failed did not use up its id.
    fs::remove(dir.path() / "database.json.tmp");
    EXPECT_EQ(*attach(st, 3, 0, typed("Octavia")), 6);
}

TEST_F(CardsTest, FavouritesToggleAndFollowTheCurrentRun) {
    // A card chosen explicitly wins; with 0 the choice falls back to the card of the current run.
    EXPECT_EQ(chosenCard(st.db, 2, 3), 2);
    EXPECT_EQ(chosenCard(st.db, 0, 3), 0) << "the current run has no card yet";
    ASSERT_TRUE(attach(st, 3, 1, typed("x")));
    EXPECT_EQ(chosenCard(st.db, 0, 3), 1);
    // The returned value is the new state of the mark, not the previous one.
    EXPECT_EQ(*toggleFavorite(st, 1), true);
    EXPECT_TRUE(isTrue(st.db.vehicles[0], "favorite"));
    EXPECT_EQ(*toggleFavorite(st, 1), false);
    EXPECT_EQ(file(), dbText(st.db));
    EXPECT_EQ(toggleFavorite(st, 0).error().message, "Najpierw zapisz pojazd lub wybierz go z listy");
}

TEST_F(CardsTest, CardEditsCheckTheStockFigures) {
    struct Case {
        std::string name, hp, nm;
        const char* error;
    };
    // The limits are probed closely: 5000 Nm passes and 5001 does not, while "3000,5" is just too
    // much power. Empty figures are allowed. Unlike attach, an edit gives one message for
    // unreadable and out of range figures.
    const Case cases[] = {
        {"Golf II", "90", "5000", nullptr}, {"Golf II", "", "", nullptr},
        {"Golf II", "", "5001", "Sprawdź seryjne KM i Nm"}, {"Golf II", "-1", "", "Sprawdź seryjne KM i Nm"},
        {"Golf II", "3000,5", "", "Sprawdź seryjne KM i Nm"}, {"Golf II", "dużo", "", "Sprawdź seryjne KM i Nm"},
        {"  ", "90", "", "Podaj markę i model"},
    };
    for (const Case& c : cases) {
        // Taken anew for each row, because the accepted rows do change the card.
        std::string before = dbText(st.db);
        Status s = saveCardFields(st, 1, typed(c.name, c.hp, c.nm));
        if (!c.error) {
            ASSERT_TRUE(s) << s.error().message;
            EXPECT_EQ(str(st.db.vehicles[0], "name"), "Golf II");
            EXPECT_EQ(str(st.db.vehicles[0], "engine"), "1.9 TDI");
            EXPECT_EQ(num(st.db.vehicles[0], "mass"), 1450) << "parameters are not card fields";
            EXPECT_EQ(file(), dbText(st.db));
        } else {
            ASSERT_FALSE(s) << c.hp << c.nm;
            EXPECT_EQ(s.error().message, c.error);
            EXPECT_EQ(dbText(st.db), before);
        }
    }
    // The first row stored 5000, the second cleared it with an empty field, and the refused rows
    // after that left the 0 alone.
    EXPECT_EQ(num(st.db.vehicles[0], "stock_nm"), 0) << "the last good edit cleared it";
}

TEST_F(CardsTest, TheAssignmentPageForTheCurrentRun) {
    SaveForm none = prepareSave(st.db, nullptr);
    EXPECT_EQ(none.items, std::vector<std::string>{"Nowy pojazd"});
    EXPECT_EQ(none.summary, "Najpierw wykonaj lub otwórz pomiar.");
    EXPECT_FALSE(none.fields);
    EXPECT_FALSE(none.attachEnabled);

    SaveForm f = prepareSave(st.db, &run(3));
    EXPECT_EQ(f.items, (std::vector<std::string>{"Nowy pojazd", "Golf / WX 1", "Passat / kr 2"}));
    // selected is a row of items, not a card id: row 0 is the new vehicle entry, and run 3 has no
    // card yet.
    EXPECT_EQ(f.selected, 0u);
    ASSERT_TRUE(f.fields);
    EXPECT_EQ((*f.fields)[0], "") << "the placeholder name is not offered as a name";
    EXPECT_EQ((*f.fields)[2], "1.9 TDI");
    EXPECT_EQ(f.summary, "Pomiar #3: 100.0 KM / 200.0 Nm (szac.)");
    EXPECT_TRUE(f.fieldsEnabled);
    EXPECT_TRUE(f.attachEnabled);

    ASSERT_TRUE(attach(st, 3, 2, typed("x")));
    // The form is a snapshot of the database, so it has to be prepared again after attach.
    f = prepareSave(st.db, &run(3));
    EXPECT_EQ(f.selected, 2u);
    EXPECT_FALSE(f.fieldsEnabled);
    EXPECT_EQ((*f.fields)[5], "105") << "numbers in their plain form";
    EXPECT_FALSE(prepareSave(st.db, &run(5)).attachEnabled) << "demonstration runs are never filed";
}

TEST_F(CardsTest, CardSearchFoldsCaseAndPolishLetters) {
    // Cards and runs go straight into the vectors here, since listCars reads only the database it
    // is given; nothing is saved.
    st.db.vehicles.push_back(archiveCard(6, "Łada Niva", "ŁDZ 77"));
    auto names = [&](std::string_view search) { return listCars(st.db, search).ids; };
    using V = std::vector<std::int64_t>;
    EXPECT_EQ(names(""), (V{1, 2, 6}));
    EXPECT_EQ(names("KR"), (V{2})) << "capitals find a plate typed in lower case";
    EXPECT_EQ(names("wx"), (V{1}));
    EXPECT_EQ(names("łada"), (V{6}));
    EXPECT_EQ(names("LADA"), (V{6}));
    EXPECT_EQ(names("ldz"), (V{6}));
    // Added only now: its plate "KR 3" would also match the "KR" search above, and the empty
    // search would list it.
    st.db.vehicles.push_back(archiveCard(7, "Škoda Fabia", "KR 3"));
    EXPECT_EQ(names("skoda"), (V{7})) << "typed without the mark";
    // The line joins name and engine, the number of runs and the newest date, which stays empty
    // for a card without runs.
    EXPECT_EQ(listCars(st.db, "golf").items, std::vector<std::string>{"Golf 1.9 TDI • 0 • "});
    CarList golf = listCars(st.db, "golf");
    ASSERT_EQ(golf.cells.size(), 1u);
    EXPECT_EQ(golf.cells[0].id, 1);
    EXPECT_EQ(golf.cells[0].text[0], "Golf 1.9 TDI");
    EXPECT_EQ(golf.cells[0].text[1], "WX 1");
    EXPECT_EQ(golf.cells[0].text[2], "0");
    EXPECT_EQ(golf.cells[0].text[3], "");
    // Two runs filed under the Passat: their number and the newest one's date.
    st.db.runs.push_back(archiveRun(8, 2, "2024-04-01 09:00:00", "BASE", "Passat"));
    st.db.runs.push_back(archiveRun(9, 2, "2024-05-02 18:30:00", "MOD", "Passat"));
    CarList passat = listCars(st.db, "passat");
    ASSERT_EQ(passat.cells.size(), 1u);
    EXPECT_EQ(passat.cells[0].runs, 2);
    EXPECT_EQ(passat.cells[0].text[2], "2");
    EXPECT_EQ(passat.cells[0].text[3], "2024-05-02") << "the date, not the time";
    // The full timestamp is kept beside the shortened text, so the time of day is not lost.
    EXPECT_EQ(passat.cells[0].newest, "2024-05-02 18:30:00");
    EXPECT_EQ(passat.cells[0].plateKey, polishSortKey("kr 2"));
    EXPECT_EQ(cardTexts(st.db.vehicles[0])[5], "105");
}

}  // namespace
}  // namespace vt
