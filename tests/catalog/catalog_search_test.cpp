/*
 * Checks how the car catalogue is searched and how a chosen variant becomes the pending vehicle
 * selection. Small catalogues are built by hand with car() or read from CSV text, then passed to
 * searchCatalog(), whose hits are compared in catalogue order. The later tests cover the mass
 * limits, applyCatalog() and the page texts, where masses arrive as typed text and refusals come
 * back as Polish messages compared word for word. The tests share no state, so each can run alone.
 */
#include <gtest/gtest.h>

#include "catalog/catalog_read.h"
#include "catalog/catalog_search.h"

namespace vt {
namespace {

// Gives each car 105 HP and 250 Nm. Expectations further down rest on these values, among them the
// query "golf 250", catalog_hp, stock_nm and the label "105 HP / 250 Nm".
catalogCar car(std::string make, std::string model, std::string engine, std::string start, std::string end,
               double mass = 1200, std::string drive = "Front wheel drive") {
    catalogCar c;
    c.Make = std::move(make);
    c.Model = std::move(model);
    c.Engine = std::move(engine);
    c.Start = std::move(start);
    c.End = std::move(end);
    c.Mass = mass;
    c.Drive = std::move(drive);
    c.Transmission = "Manual";
    c.HP = 105;
    c.NM = 250;
    // This has to come last, because the text is built from the fields as they stand now. Were NM
    // set afterwards, the query "golf 250" would find nothing.
    c.search = catalogSearchText(c);
    return c;
}

std::vector<std::string> models(const Catalog& cs) {
    std::vector<std::string> out;
    // The years tell apart rows that share a model. A car from 2003 with an empty end prints as
    // "Golf/2003-".
    for (const auto& c : cs) out.push_back(c.Model + "/" + c.Start + "-" + c.End);
    return out;
}

TEST(SearchCatalog, WordsAndProductionYears) {
    Catalog cat = {
        car("Volkswagen", "Golf", "1.9 TDI", "2003", "2008"),
        car("Volkswagen", "Golf", "1.9 TDI", "1997", "2004"),
        car("Volkswagen", "Golf", "1.9 TDI", "2003", ""),
        car("Volkswagen", "Golfplus", "1.9 TDI", "2005", "2009"),
        car("Volkswagen", "Golf", "2.0 TDI", "2003", "2008"),
        car("Volkswagen", "Golf", "1.9 TDI", "", ""),
        car("Volkswagen", "Golf", "1.9 TDI", "x", ""),
        car("Volkswagen", "Golf", "1.9 TDI", "2003", "0"),
        car("Volkswagen", "Golf", "1.9 TDI", "2003", "n/a"),
        car("Skoda", "Octavia", "1.9 TDI", "2004", "2010"),
    };
    // Each word must occur and 2005 must lie within the production years: 2003-2008 holds it,
    // 1997-2004 ends too early, and 2005-2009 shows that the first year counts. An end that is
    // empty, 0 or n/a leaves the range open, while an empty or unreadable start rules the car out.
    // Words match as parts of the text, so golf also finds Golfplus.
    EXPECT_EQ(models(searchCatalog(cat, "VW Golf 1.9 TDI 2005", 400)),
              (std::vector<std::string>{"Golf/2003-2008", "Golf/2003-", "Golfplus/2005-2009", "Golf/2003-0", "Golf/2003-n/a"}));
    // Years outside 1880..2100 are plain words; they must occur in the text.
    EXPECT_TRUE(searchCatalog(cat, "golf 1879", 400).empty());
    EXPECT_TRUE(searchCatalog(cat, "golf 2101", 400).empty());
    // A year that occurs in the text matches without the year rule: 250 Nm.
    EXPECT_EQ(searchCatalog(cat, "golf 250", 400).size(), 9u);
    // Separators alone leave no word to look for, and that must find nothing rather than the whole
    // catalogue.
    EXPECT_TRUE(searchCatalog(cat, "  ,. ", 400).empty());
    EXPECT_TRUE(searchCatalog(cat, "golf diesel", 400).empty());
}

TEST(SearchCatalog, MakesFoundWithoutTheirAccents) {
    Catalog cat = {
        car("Škoda", "Octavia", "1.9 TDI", "2004", "2010"),
        car("Citroën", "C4", "1.6 HDi", "2004", "2010"),
        car("Renault", "Mégane", "1.5 dCi", "2002", "2008"),
        car("Łada", "Niva", "1.7", "1977", ""),
    };
    struct Case {
        const char* query;
        std::vector<std::string> found;
    } cases[] = {
        {"skoda octavia", {"Octavia/2004-2010"}},
        {"ŠKODA OCTAVIA", {"Octavia/2004-2010"}},
        {"citroen", {"C4/2004-2010"}},
        {"Citroën c4", {"C4/2004-2010"}},
        {"megane", {"Mégane/2002-2008"}},
        {"renault me\u0301gane", {"Mégane/2002-2008"}},
        {"lada niva", {"Niva/1977-"}},
        {"megana", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(models(searchCatalog(cat, c.query, 400)), c.found) << c.query;
}

TEST(SearchCatalog, FirstMatchesInCatalogOrderUpToTheMaximum) {
    Catalog cat;
    // Engines run from 0 to 400, one car more than the maximum, so the engine tells which car was
    // left out: the last one found must be 399.
    for (int i = 0; i < 401; ++i) cat.push_back(car("Fiat", "Panda", std::to_string(i), "2003", "2012"));
    auto found = searchCatalog(cat, "fiat panda", kCatalogMaxResults);
    ASSERT_EQ(found.size(), 400u);
    EXPECT_EQ(found.front().Engine, "0");
    EXPECT_EQ(found.back().Engine, "399");
    EXPECT_EQ(catalogFoundText(found.size(), cat.size()), "Znaleziono 400 (maks. 400) / 401 wariantów");
}

TEST(SearchCatalog, PrecomputedTextGivesTheSameResults) {
    auto read = readCatalog(
        "make,model,generation,body_type,fuel_type,engine_label,curb_weight_kg,power_hp,torque_nm,drivetrain\n"
        "Volkswagen,Passat,B5 (3B),Sedan,Diesel,1.9 TDI,1350,130,310,Front\n"
        "Audi,A4,B6,Avant,Petrol,1.8 T quattro,1500,150,210,AWD\n");
    ASSERT_TRUE(read);
    Catalog bare = *read;
    // With the stored text gone, the search has to build it from the fields, and the hits must not
    // change.
    for (auto& c : bare) c.search.clear();
    for (const char* q : {"passat b5", "sedan diesel", "avant 150", "quattro awd", "3b", "310"}) {
        EXPECT_EQ(models(searchCatalog(*read, q, 400)), models(searchCatalog(bare, q, 400))) << q;
        // Exactly one hit for each query keeps the comparison above from passing on two empty
        // results.
        EXPECT_EQ(searchCatalog(*read, q, 400).size(), 1u) << q;
    }
}

TEST(CatalogMass, TotalWithinLimits) {
    // The base must be at least 300 and the total at most 6000, both limits included: 5900 + 100
    // passes, 5900 + 101 does not. A negative extra is refused even though 1400 - 1 is in range.
    // NAN needs its own row because each ordering comparison with it is false, so a plain range
    // check could let it through.
    struct Case {
        double base, extra;
        bool ok;
    } cases[] = {{1400, 0, true},   {1400, 4700, false}, {299, 0, false}, {300, 0, true},  {6000, 0, true},
                 {5900, 100, true}, {5900, 101, false},  {1400, -1, false}, {NAN, 0, false}, {1400, INFINITY, false}};
    for (const auto& c : cases) {
        auto t = totalCatalogMass(c.base, c.extra);
        EXPECT_EQ(bool(t), c.ok) << c.base << " + " << c.extra;
        if (t) {
            EXPECT_EQ(*t, c.base + c.extra);
        } else {
            EXPECT_EQ(t.error().message, "Nieprawidłowa masa / dodatki");
        }
    }
}

TEST(ApplyCatalog, BuildsThePendingSelection) {
    catalogCar v = car("Volkswagen", "Golf", "1.9 TDI", "2003", "2008", 1281, "Front wheel drive");
    // After the variant come the confirmation of what the base mass covers, the weighed flag, and
    // the base and extra masses as typed. The typed 1400 differs from the catalogue's 1281, and
    // the selection has to keep both.
    CatalogChoice ch{&v, true, false, "1400", "0"};
    auto a = applyCatalog(ch);
    ASSERT_TRUE(a) << a.error().message;
    const Json& s = a->selection;
    EXPECT_EQ(s["name"], "Volkswagen Golf");
    EXPECT_EQ(s["engine"], "1.9 TDI");
    EXPECT_EQ(s["catalog_variant"], v.description());
    EXPECT_EQ(s["mass_source"], "Katalog / masa skorygowana (szac.)");
    EXPECT_EQ(num(s, "catalog_mass"), 1281);
    EXPECT_EQ(num(s, "base_mass"), 1400);
    EXPECT_EQ(num(s, "extra_mass"), 0);
    EXPECT_EQ(num(s, "catalog_selected_mass"), 1400);
    EXPECT_EQ(num(s, "catalog_hp"), 105);
    EXPECT_EQ(num(s, "stock_nm"), 250);
    EXPECT_NE(str(s, "catalog_source").find("vehicle-makes-models"), std::string::npos);
    EXPECT_NE(str(s, "catalog_source").find("ODbL 1.0"), std::string::npos);
    // For a mass that was not weighed the keys must be absent; a stored false or 0 would fail
    // here.
    EXPECT_FALSE(s.contains("mass_weighed"));
    EXPECT_FALSE(s.contains("mass_weighed_value"));
    EXPECT_EQ(a->massField, "1400.0");
    EXPECT_EQ(a->driveItem, 0);
    EXPECT_EQ(a->vehicleLabel, "Masa katalogowa");
    EXPECT_EQ(a->statusLine, "Katalog: Volkswagen Golf 1.9 TDI • skalibruj prędkość przy 3000 RPM i sprawdź napęd.");

    // A decimal comma is accepted on input, but the mass field is written back with a point, as
    // 1502.5.
    CatalogChoice weighed{&v, true, true, "1502,5", "0"};
    auto w = applyCatalog(weighed);
    ASSERT_TRUE(w) << w.error().message;
    EXPECT_EQ(w->selection["mass_source"], "Ważona (deklaracja użytkownika)");
    EXPECT_EQ(w->selection["mass_weighed"], true);
    EXPECT_EQ(num(w->selection, "mass_weighed_value"), 1502.5);
    EXPECT_EQ(w->massField, "1502.5");
    EXPECT_EQ(w->vehicleLabel, "Masa ważona");
}

TEST(ApplyCatalog, RefusalsInOrder) {
    // The drive is deliberately a text that names no drive, for the driveItem check at the end.
    catalogCar v = car("Fiat", "Panda", "1.2", "2003", "2012", 860, "Manual");
    struct Case {
        CatalogChoice choice;
        const char* error;
    } cases[] = {
        {{nullptr, true, false, "1400", "0"}, "Wybierz wariant"},
        {{&v, false, false, "1400", "0"}, "Potwierdź, co obejmuje masa bazowa. Wpisz 0, jeśli niczego nie dodajesz."},
        {{&v, true, false, "1400", ""}, "Uzupełnij poprawnie parametry liczbowe"},
        {{&v, true, false, "abc", "0"}, "Uzupełnij poprawnie parametry liczbowe"},
        {{&v, true, false, "1400", "4700"}, "Nieprawidłowa masa / dodatki"},
        {{&v, true, false, "299", "0"}, "Nieprawidłowa masa / dodatki"},
        {{&v, true, true, "1400", "80"}, "Dla masy całkowitej z ważenia wpisz dodatkowe kg = 0"},
    };
    for (const auto& c : cases) {
        auto r = applyCatalog(c.choice);
        // ASSERT leaves the test at once, so error() below is reached only for a refusal.
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error().message, c.error);
    }
    // An unknown drive selects no item, so the user has to choose one.
    auto ok = applyCatalog({&v, true, false, "860", "150"});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->driveItem, -1);
    // The field receives the total, 860 + 150, not the typed base.
    EXPECT_EQ(ok->massField, "1010.0");
}

TEST(CatalogPage, Texts) {
    EXPECT_EQ(catalogStatusText(0), "Brak katalogu — pobierz raz lub zaimportuj CSV.");
    EXPECT_EQ(catalogStatusText(52011), "Katalog offline: 52011 wariantów. Wyszukaj samochód.");
    catalogCar v = car("Fiat", "Panda", "1.2", "2003", "2012", 860, "FWD");
    auto t = catalogSelectText(v);
    EXPECT_EQ(t.label, "Fiat Panda 1.2 | katalog: 105 HP / 250 Nm | FWD");
    EXPECT_EQ(t.baseField, "860");
    // Zero means unknown: the label shows dashes, and the base field stays empty instead of
    // offering 0 as a mass.
    v.HP = 0;
    v.NM = 0;
    v.Mass = 0;
    t = catalogSelectText(v);
    EXPECT_EQ(t.label, "Fiat Panda 1.2 | katalog: — / — | FWD");
    EXPECT_EQ(t.baseField, "");
    for (const char* ok : {"catalog.CSV", "C:\\dane\\engines.csv", "/tmp/a.b/x.Csv"}) EXPECT_TRUE(catalogImportPathOK(ok)) << ok;
    // Only the end of the path counts, in either letter case. A folder called dane.csv, a bare csv
    // without its dot and a .csv followed by .bak are all refused.
    for (const char* bad : {"catalog.txt", "C:\\dane.csv\\engines", "csv", "/tmp/x.csv.bak"}) {
        auto r = catalogImportPathOK(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message, "Wybierz CSV");
    }
}

}  // namespace
}  // namespace vt
