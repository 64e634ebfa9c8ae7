/*
 * Checks how typed names are cleaned or refused, and how renaming a run or a saved vehicle changes
 * the database and is taken back. Both renames reject what the cleaning rejects, and on success
 * hand back an undo that is called with the database. The tests reorder the lists before calling
 * it, because the undo must find its records by id and not by position. Renaming a run sets
 * custom_run_name in its profile, and renaming a card passes over runs that carry this flag. The
 * last test covers the shortened caption for the next run's name.
 */
#include <gtest/gtest.h>

#include "store/archive_copy.h"
#include "support/archive_fixture.h"
#include "view/names_rules.h"

namespace vt {
namespace {

using namespace vt::view;

using test::archiveCard;
using test::archiveRun;
using test::dbText;

TEST(CleanRunName, TheRulesOfATypedName) {
    const std::string hundred(100, 'a');
    std::string polish100;
    for (int i = 0; i < 100; ++i) polish100 += "ż";  // 100 letters, 200 bytes
    // Exactly one of out and error is set in each case, and the loop below picks the branch by
    // testing out.
    struct Case {
        std::string in;
        const char* out;    // cleaned, when accepted
        const char* error;  // when refused
    };
    // The c_str() pointers refer to hundred and polish100, which must outlive this table and stay
    // unchanged. The limit counts letters, not bytes: 100 two-byte letters pass and one more is
    // refused. The explicit length 8 keeps the zero byte inside the string; without it the name
    // would end after four letters and be accepted.
    const Case cases[] = {
        {"  Golf \t GTI  ", "Golf GTI", nullptr},
        {"Golf\nGTI", "Golf GTI", nullptr},
        {"Golf\xC2\xA0GTI", "Golf GTI", nullptr},  // a no-break space is a blank too
        {hundred, hundred.c_str(), nullptr},
        {polish100, polish100.c_str(), nullptr},
        {hundred + "a", nullptr, "Nazwa może mieć maksymalnie 100 znaków"},
        {polish100 + "ż", nullptr, "Nazwa może mieć maksymalnie 100 znaków"},
        {"   \t ", nullptr, "Wpisz nazwę auta lub przejazdu"},
        {"", nullptr, "Wpisz nazwę auta lub przejazdu"},
        {"Golf\aGTI", nullptr, "Nazwa zawiera niedozwolone znaki"},
        {std::string("Golf\0GTI", 8), nullptr, "Nazwa zawiera niedozwolone znaki"},
        {"Golf\x7f", nullptr, "Nazwa zawiera niedozwolone znaki"},
        {"Golf\xC2\x9B", nullptr, "Nazwa zawiera niedozwolone znaki"},  // U+009B
        {"Golf\xFF", nullptr, "Nazwa zawiera niedozwolone znaki"},      // not UTF-8
    };
    for (const Case& c : cases) {
        auto r = cleanRunName(c.in);
        if (c.out) {
            ASSERT_TRUE(r) << c.in << ": " << r.error().message;
            EXPECT_EQ(*r, c.out);
        } else {
            ASSERT_FALSE(r) << c.in;
            EXPECT_EQ(r.error().message, c.error) << c.in;
        }
    }
}

TEST(RenameRun, NameOnlyAndUndoable) {
    Database db;
    db.runs = {archiveRun(4, 1, "2024-03-07 10:00:00", "BASE", "Golf"),
               archiveRun(3, 1, "2024-03-06 10:00:00", "BASE", "Golf")};
    // Copies, taken before the rename, so the later comparisons are against the old state.
    Json result = db.runs[0].result(), before = db.runs[0].record(), other = db.runs[1].record();
    auto undo = renameRun(&db.runs[0], "  Golf  po  remapie ");
    ASSERT_TRUE(undo);
    EXPECT_EQ(str(db.runs[0].profile(), "name"), "Golf po remapie");
    EXPECT_TRUE(isTrue(db.runs[0].profile(), "custom_run_name"));
    EXPECT_EQ(db.runs[0].result(), result) << "a name never changes a measurement";
    // The write may fail after the list changed: the undo finds its run by id.
    db.runs.insert(db.runs.begin(), archiveRun(5, 1, "2024-03-08 10:00:00", "MOD", "Nowy"));
    (*undo)(db);
    // The inserted run moved run 4 from index 0 to index 1, so an undo by position would have
    // changed the new run instead. Comparing the whole record shows that the flag is restored
    // along with the name.
    EXPECT_EQ(db.runs[1].record(), before);
    EXPECT_EQ(db.runs[2].record(), other);
    EXPECT_EQ(str(db.runs[0].profile(), "name"), "Nowy");
    // The refusals below are tried on a copy, which leaves the database's runs alone.
    vt::Run r = db.runs[1];

    EXPECT_EQ(renameRun(nullptr, "x").error().message, "Wybierz rzeczywisty pomiar");
    r.fields["demo"] = true;
    EXPECT_EQ(renameRun(&r, "x").error().message, "Wybierz rzeczywisty pomiar");
    // Cleared again so that the broken profile is the only reason left to refuse.
    r.fields["demo"] = false;
    r.fields["profile"] = "zepsuty";
    EXPECT_EQ(renameRun(&r, "x").error().message, "Brak profilu pomiaru");
    EXPECT_EQ(renameRun(&r, "").error().message, "Wpisz nazwę auta lub przejazdu") << "the name is checked first";
}

// The four runs cover the cases a card rename has to tell apart: a run with its own name, a
// demonstration run, a plain run of the card, and a run of another card. Only the plain one may
// change.
TEST(RenameSavedVehicle, RunsWithoutTheirOwnNameFollowTheCard) {
    Database db;
    db.vehicles = {archiveCard(1, "Golf"), archiveCard(2, "Passat")};
    vt::Run custom = archiveRun(5, 1, "2024-03-07 10:00:00", "MOD", "Mój Golf");
    custom.fields["profile"]["custom_run_name"] = true;
    vt::Run demo = archiveRun(4, 1, "2024-03-06 10:00:00", "BASE", "Golf");
    demo.fields["demo"] = true;
    db.runs = {custom, demo, archiveRun(3, 1, "2024-03-05 10:00:00", "BASE", "Golf"),
               archiveRun(6, 2, "2024-03-05 10:00:00", "BASE", "Passat")};
    db.next = 7;
    // The whole database as text, so the undo and the refused renames can be checked for side
    // effects anywhere.
    std::string before = dbText(db);
    // The typed name goes through the same cleaning as a run's: the tab becomes a blank and the
    // trailing blank is dropped.
    auto undo = renameSavedVehicle(db, 1, "Golf\tIV ");
    ASSERT_TRUE(undo);
    EXPECT_EQ(str(db.vehicles[0], "name"), "Golf IV");
    EXPECT_EQ(str(db.runs[0].profile(), "name"), "Mój Golf");
    EXPECT_EQ(str(db.runs[1].profile(), "name"), "Golf") << "demonstration runs are read-only";
    EXPECT_EQ(str(db.runs[2].profile(), "name"), "Golf IV");
    // A run that follows its card must not gain the flag, or it would stop following at the next
    // rename.
    EXPECT_FALSE(has(db.runs[2].profile(), "custom_run_name"));
    EXPECT_EQ(str(db.runs[3].profile(), "name"), "Passat");
    // The undo finds the card and the runs by id, wherever they are now.
    std::swap(db.vehicles[0], db.vehicles[1]);
    std::swap(db.runs[0], db.runs[2]);
    (*undo)(db);
    // Swapped back after the undo, because the text comparison also depends on the order of cards
    // and runs.
    std::swap(db.vehicles[0], db.vehicles[1]);
    std::swap(db.runs[0], db.runs[2]);
    EXPECT_EQ(dbText(db), before);

    // None of these ids has a card. The valid name makes sure that the id is the reason for the
    // refusal.
    for (std::int64_t id : {0, -1, 9})
        EXPECT_EQ(renameSavedVehicle(db, id, "x").error().message, "Pomiar nie jest przypisany do pojazdu");
    EXPECT_EQ(renameSavedVehicle(db, 1, std::string(101, 'x')).error().message,
              "Nazwa może mieć maksymalnie 100 znaków");
    EXPECT_EQ(dbText(db), before);
}

// The limit counts letters, not bytes: the 15-letter name stays whole although it takes 18 bytes
// in UTF-8. The 16-letter one is cut to 12 letters plus three dots, which makes 15 again. A blank
// name falls back to the field's own caption.
TEST(NextRunCaption, FifteenCharactersAtMost) {
    EXPECT_EQ(nextRunCaption(""), "Nazwa pomiaru");
    EXPECT_EQ(nextRunCaption("  \t"), "Nazwa pomiaru");
    EXPECT_EQ(nextRunCaption("Golf  GTI"), "Golf GTI");
    EXPECT_EQ(nextRunCaption("Żółta Octavia 1"), "Żółta Octavia 1");
    EXPECT_EQ(nextRunCaption("Żółta Octavia 12"), "Żółta Octavi...");
}

}  // namespace
}  // namespace vt
