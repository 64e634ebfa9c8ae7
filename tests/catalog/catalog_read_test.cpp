/*
 * Feeds small CSV texts to the catalog reader and checks the records or the exact Polish error
 * that come back, then tests the helpers that work on single texts. Reading goes from choosing a
 * separator on the header line, through matching column names, to building one record per row that
 * has a make and a model. Numbers that can't be used come out as 0, which the description then
 * shows as a missing mass. The file loader is tested apart, since the size limit applies there.
 * The tests share no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "catalog/catalog_read.h"
#include "catalog/catalog_text.h"
#include "platform/files.h"
#include "support/testutil.h"

namespace vt {
namespace {

// Thirteen columns. A row added under this header needs thirteen fields too, because a record with
// too few is an error rather than a row with blanks.
const char* kHeader = "make,model,generation,gen_year_start,gen_year_end,body_type,engine_label,fuel_type,transmission,drivetrain,curb_weight_kg,power_hp,torque_nm\n";

TEST(ReadCatalog, DataSetLayoutWithEveryColumn) {
    // The second row holds the quoting cases: a comma inside quotes stays in the field, and a
    // doubled quote becomes one. Its empty end year must survive as an empty text, which the
    // description turns into the open range "2017–".
    std::string csv = std::string(kHeader) +
                      "Volkswagen,Golf,Golf V,2003,2008,Hatchback,1.9 TDI (105 Hp),Diesel,Manual,Front wheel drive,1281,105,250\n"
                      "\" Škoda \",Octavia,\"III (5E), lift\",2017,,Liftback,\"2.0 \"\"RS\"\"\",Petrol,DSG,FWD,1420,245,370\n";
    auto cars = readCatalog(csv);
    ASSERT_TRUE(cars) << cars.error().message;
    ASSERT_EQ(cars->size(), 2u);
    const catalogCar& g = (*cars)[0];
    EXPECT_EQ(g.Make, "Volkswagen");
    EXPECT_EQ(g.Generation, "Golf V");
    EXPECT_EQ(g.Start, "2003");
    EXPECT_EQ(g.End, "2008");
    EXPECT_EQ(g.Body, "Hatchback");
    EXPECT_EQ(g.Engine, "1.9 TDI (105 Hp)");
    EXPECT_EQ(g.Fuel, "Diesel");
    EXPECT_EQ(g.Transmission, "Manual");
    EXPECT_EQ(g.Drive, "Front wheel drive");
    EXPECT_EQ(g.Mass, 1281);
    EXPECT_EQ(g.HP, 105);
    EXPECT_EQ(g.NM, 250);
    const catalogCar& s = (*cars)[1];
    EXPECT_EQ(s.Make, "Škoda");  // quoted cells are trimmed too
    EXPECT_EQ(s.Generation, "III (5E), lift");
    EXPECT_EQ(s.Engine, "2.0 \"RS\"");
    EXPECT_EQ(s.End, "");
    EXPECT_EQ(s.description(), "Škoda Octavia 2.0 \"RS\" | III (5E), lift 2017– | DSG | FWD | 1420 kg");
}

TEST(ReadCatalog, SpreadsheetExportWithBomAndPolishHeaders) {
    // Semicolons separate the fields here, so a comma inside a number is a decimal one: "1100,5"
    // is read as 1100.5. Header names match despite capitals and a unit in brackets, and the blank
    // line between the rows gives no record.
    std::string csv = "\xEF\xBB\xBFMarka;Model;Silnik;Masa własna [kg];Moc [KM];NAPĘD;Rocznik\r\n"
                      "Fiat;126p;0.65;580;24;RWD;1972\r\n"
                      "\r\n"
                      "Polonez;Caro;1.6 GLI;1100,5;87,5;;1991\r\n";
    auto cars = readCatalog(csv);
    ASSERT_TRUE(cars) << cars.error().message;
    ASSERT_EQ(cars->size(), 2u);
    EXPECT_EQ((*cars)[0].Make, "Fiat");
    EXPECT_EQ((*cars)[0].Drive, "RWD");
    EXPECT_EQ((*cars)[0].Start, "1972");
    EXPECT_EQ((*cars)[1].Mass, 1100.5);
    EXPECT_EQ((*cars)[1].HP, 87.5);
    EXPECT_EQ((*cars)[1].NM, 0);  // no torque column

    // A BOM in front of a quoted header cell is still a header.
    auto quoted = readCatalog("\xEF\xBB\xBF\"make\",\"model\",\"engine_label\",\"curb_weight_kg\"\nA,B,C,1000\n");
    ASSERT_TRUE(quoted) << quoted.error().message;
    EXPECT_EQ((*quoted)[0].Mass, 1000);
}

TEST(ReadCatalog, SeparatorIsTheOneTheFirstLineUsesMore) {
    // Which column goes missing shows how the header was split.
    // Three semicolons, two commas: ";" and the column "model,a" is no model.
    auto semi = readCatalog("make;model,a;engine_label,b;curb_weight_kg\nA;B;C;1\n");
    ASSERT_FALSE(semi);
    EXPECT_EQ(semi.error().message, "Brak kolumny model");
    // Two of each: ",".
    auto comma = readCatalog("make,model,engine_label;a;curb_weight_kg\nA,B,C\n");
    // A tie goes to the comma, so the third header cell is the whole
    // "engine_label;a;curb_weight_kg". Engine and mass are then both missing, and the engine is
    // the one reported.
    ASSERT_FALSE(comma);
    EXPECT_EQ(comma.error().message, "Brak kolumny engine_label");
}

TEST(ReadCatalog, RequiredColumnsInOrder) {
    // Only the first missing column is named, in the order make, model, engine_label,
    // curb_weight_kg. The third header lacks both model and engine_label, and the error names
    // model.
    struct Case {
        const char* header;
        const char* missing;
    } cases[] = {
        {"model,engine_label,curb_weight_kg\n", "Brak kolumny make"},
        {"make,model,engine_label\n", "Brak kolumny curb_weight_kg"},
        {"make,curb_weight_kg\n", "Brak kolumny model"},
        {"marka,model,masa\n", "Brak kolumny engine_label"},
    };
    for (const auto& c : cases) {
        // The row has three fields even under the two-column header, yet the expected error is
        // still the missing column: the header is judged before the record lengths.
        auto r = readCatalog(std::string(c.header) + "a,b,c\n");
        ASSERT_FALSE(r) << c.header;
        EXPECT_EQ(r.error().message, c.missing);
    }
}

TEST(ReadCatalog, EmptyCatalogs) {
    // The last text has rows, but one has an empty make and the other a model of one space, which
    // trimming empties. Both are dropped, and a catalog with nothing left is an error, not an
    // empty list.
    for (const char* csv : {"", "make,model,engine_label,curb_weight_kg\n", "make,model,engine_label,curb_weight_kg\n,Golf,x,1\nVW, ,x,1\n\n"}) {
        auto r = readCatalog(csv);
        ASSERT_FALSE(r) << csv;
        EXPECT_EQ(r.error().message, "Pusty katalog") << csv;
    }
}

TEST(ReadCatalog, MalformedRecordsFailNamingTheLine) {
    struct Case {
        const char* csv;
        const char* line;
    } cases[] = {
        {"make,model,engine_label,curb_weight_kg\nA,B,C,1\nA,B,C\n", "linii 3"},
        {"make,model,engine_label,curb_weight_kg\nA,B\"x,C,1\n", "linii 2"},
        {"make,model,engine_label,curb_weight_kg\nA,\"B\nB\",C,1\nA,\"B\"x,C,1\n", "linii 4"},
        {"make,model,engine_label,curb_weight_kg\nA,B,C,\"1\n", "linii 2"},
    };
    for (const auto& c : cases) {
        auto r = readCatalog(c.csv);
        ASSERT_FALSE(r) << c.csv;
        EXPECT_NE(r.error().message.find(c.line), std::string::npos) << r.error().message;
        EXPECT_TRUE(r.error().message.starts_with("CSV: ")) << r.error().message;
    }
    // A line break inside quotes is part of the field, and counts as a line.
    auto ok = readCatalog("make,model,engine_label,curb_weight_kg\r\nA,\"B\r\nC\",D,1000\r\n");
    ASSERT_TRUE(ok) << ok.error().message;
    EXPECT_EQ((*ok)[0].Model, "B\nC");
}

TEST(ReadCatalog, RecordLimitCountsKeptRecordsOnly) {
    std::string csv = "make,model,engine_label,curb_weight_kg\n";
    // Exactly 150000 valid records fill the limit. The row without a make that follows is dropped
    // and must not count; the next valid one would be record 150001 and fails the whole read.
    for (int i = 0; i < 150000; ++i) csv += "M,X,e,1000\n";
    csv += ",skipped,e,1000\n";
    auto full = readCatalog(csv);
    ASSERT_TRUE(full) << full.error().message;
    EXPECT_EQ(full->size(), 150000u);
    csv += "M,one too many,e,1000\n";
    auto over = readCatalog(csv);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message, "Katalog przekracza limit rekordów");
}

TEST(CatNumber, LimitsAndDecimalCommas) {
    // The maximum is inclusive, and a larger value becomes 0 instead of being clamped: 3000 stays,
    // 3500 gives 0. Outer spaces are trimmed but an inner one spoils the number, so "1 281" is 0
    // and not 1281.
    struct Case {
        const char* text;
        double max, want;
    } cases[] = {
        {"150,5", 3000, 150.5}, {" 1281 ", 6000, 1281}, {"3500", 3000, 0}, {"3000", 3000, 3000}, {"1 281", 6000, 0},
        {"0", 3000, 0},         {"-5", 3000, 0},        {"abc", 3000, 0},  {"NaN", 3000, 0},     {"inf", 3000, 0},
        {"+90", 3000, 90},      {"1e3", 3000, 1000},    {"", 3000, 0},     {"1,5,3", 3000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(catNumber(c.text, c.max), c.want) << c.text;
}

TEST(ReadCatalog, MassBelow300IsUnknown) {
    // Mass is kept from 300 to 6000 inclusive: 250 and 6000.5 become 0, while 300 and 6000 stay. A
    // value out of range clears that field alone; the row itself is kept.
    auto cars = readCatalog("make,model,engine_label,curb_weight_kg,power_hp\nA,a,e,250,3500\nA,b,e,6000,3000\nA,c,e,6000.5,1\nA,d,e,300,1\n");
    ASSERT_TRUE(cars);
    EXPECT_EQ((*cars)[0].Mass, 0);
    EXPECT_EQ((*cars)[0].HP, 0);
    EXPECT_EQ((*cars)[1].Mass, 6000);
    EXPECT_EQ((*cars)[1].HP, 3000);
    EXPECT_EQ((*cars)[2].Mass, 0);
    EXPECT_EQ((*cars)[3].Mass, 300);
}

TEST(LoadCatalog, SizeLimitIsExactly32MiB) {
    test::TempDir dir;
    std::string body = "make,model,engine_label,curb_weight_kg\nA,B,C,1000\n";
    // Padding with line feeds reaches the limit to the byte without adding records, as blank lines
    // are skipped. One more byte must then fail because of size alone.
    std::string exact = body + std::string(kCatalogMaxBytes - body.size(), '\n');
    test::writeFile(dir.path() / "a.csv", exact);
    auto ok = loadCatalog(utf8(dir.path() / "a.csv"));
    ASSERT_TRUE(ok) << ok.error().message;
    test::writeFile(dir.path() / "b.csv", exact + "\n");
    auto big = loadCatalog(utf8(dir.path() / "b.csv"));
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().message, "CSV przekracza 32 MB");
    EXPECT_FALSE(loadCatalog(utf8(dir.path() / "missing.csv")));
}

TEST(CatalogText, DriveClasses) {
    // All-wheel drive wins over a front or rear word in the same text, as in "AWD (front)". Front
    // and rear together contradict each other and give no class.
    struct Case {
        const char* text;
        const char* drive;
    } cases[] = {
        {"Front-wheel drive", "FWD"}, {"Napęd (4x4)", "AWD"}, {"FWD", "FWD"},  {"Rear", "RWD"},
        {"Manual", ""},               {"rwd", "RWD"},          {"AWD (front)", "AWD"}, {"FWD/RWD", ""},
        {"All-wheel drive", "AWD"},   {"FOUR WHEEL", "AWD"},   {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(catalogDrive(c.text), c.drive) << c.text;
}

TEST(CatalogText, Normalisation) {
    // Punctuation and runs of spaces shrink to one space, with none left at the ends. The make
    // alias is replaced inside words and each time it occurs, so "vwvw" gives the name twice.
    struct Case {
        const char* text;
        const char* norm;
    } cases[] = {
        {"VW Golf 1.9 TDI", "volkswagen golf 1 9 tdi"},
        {"Golf 1,9 TDI", "golf 1 9 tdi"},
        {"Łódź – Żółć (Ąę) Ść Ńź", "lodz zolc ae sc nz"},
        {"  Škoda   Octavia-RS  ", "skoda octavia rs"},
        {"vwvw", "volkswagenvolkswagen"},
        {"Citroën C4²", "citroen c4"},
        {"ÉCOLE ΣΟΦΙΑ ЖИГУЛИ", "ecole σοφια жигули"},
        // Accents of other Latin alphabets, precomposed or combining.
        {"Mégane Dacia Şahin Ærø Straße Œuvre Đorđe", "megane dacia sahin aero strasse oeuvre dorde"},
        {"Me\u0301gane", "megane"},
        {"Ÿ ÿ ș ț Ǆ Ỳ", "y y s t dz y"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // This holds for the alias as well, because "volkswagen" contains no "vw" that a second
        // pass could expand.
        EXPECT_EQ(normalizedCatalog(c.text), c.norm) << c.text;
        // Folding a folded text changes nothing.
        EXPECT_EQ(normalizedCatalog(c.norm), c.norm) << c.text;
    }
}

// The alias is spelled out after accents and case are folded, so a "w" with
// an accent next to a "v" is the make too, as its folded text would be.
TEST(CatalogText, TheMakeAliasFollowsTheFoldedLetters) {
    // The accent may be precomposed or a separate combining mark. The two letters must be
    // adjacent, so "v w" stays as it is, and in "vvw" only the last two letters are replaced.
    struct Case {
        const char* text;
        const char* norm;
    } cases[] = {
        {"Vŵ Golf", "volkswagen golf"},
        {"V\u0175 Golf", "volkswagen golf"},
        {"Vw\u0302 Golf", "volkswagen golf"},
        {"ṼẄ", "volkswagen"},
        {"v w", "v w"},
        {"vvw", "vvolkswagen"},
        {"vww", "volkswagenw"},
        {"Ŵ", "w"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string once = normalizedCatalog(c.text);
        EXPECT_EQ(once, c.norm);
        EXPECT_EQ(normalizedCatalog(once), once);
    }
}

TEST(CatalogText, Description) {
    catalogCar c;
    c.Make = "Fiat";
    c.Model = "Panda";
    c.Generation = "II";
    c.Start = "2003";
    c.End = "2012";
    c.Transmission = "Manual";
    c.Drive = "FWD";
    // With no engine set, the model is followed directly by the separator, with no doubled space.
    // A mass of 0 is written out as missing.
    EXPECT_EQ(c.description(), "Fiat Panda | II 2003–2012 | Manual | FWD | brak masy");
    c.Engine = "1.2";
    c.Mass = 860.5;
    EXPECT_EQ(c.description(), "Fiat Panda 1.2 | II 2003–2012 | Manual | FWD | 860 kg");
}

}  // namespace
}  // namespace vt
