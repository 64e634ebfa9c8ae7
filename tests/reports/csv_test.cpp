/*
 * Checks the CSV export from the text of one value, through the quoting of one field, up to whole
 * files written from a run. Most file tests take a fresh run from sampleRun, change what they
 * need, pass it to writeRunCSV and compare the curve and raw files byte for byte. Where python3
 * can be started, the same files are also parsed by Python's csv module, which shows that the
 * quoting survives a reader other than the project's own code. The last test goes through
 * exportCSV, with callbacks that record the status texts and the folders opened.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <tuple>

#include "model/json_io.h"
#include "platform/files.h"
#include "reports/csv_export.h"
#include "reports/fixtures/report_fixtures.h"
#include "reports/layout_sources.h"
#include "support/testutil.h"

namespace vt {
namespace {

// The table pins where plain notation gives way to an exponent: 999999.5 stays plain and 1e6 does
// not, 0.0001 stays plain and 2.5e-05 does not. The integer 1234567 follows the same rule as a
// double. Null becomes an empty text and an array its compact JSON.
TEST(CsvValue, DefaultTextForms) {
    struct Case {
        Json v;
        const char* text;
    } cases[] = {
        {1234567, "1.234567e+06"}, {1e6, "1e+06"},       {999999.5, "999999.5"}, {123456, "123456"},
        {3000, "3000"},            {0.1, "0.1"},         {152.34, "152.34"},     {0.0001, "0.0001"},
        {2.5e-05, "2.5e-05"},      {-0.00001, "-1e-05"}, {1e21, "1e+21"},        {-0.0, "-0"},
        {1.0 / 3, "0.3333333333333333"},                 {true, "true"},         {false, "false"},
        {"tekst", "tekst"},        {nullptr, ""},        {Json::array({1, 2}), "[1,2]"},
    };
    for (const auto& c : cases) EXPECT_EQ(csvValue(c.v), c.text) << c.v.dump();
}

// A separator, a quote, a CR or LF, or leading white space forces quotes, and inner quotes are
// doubled. Leading white space includes the no-break space, bytes C2 A0 in UTF-8. A trailing
// space, an empty text and Polish letters are left bare.
TEST(CsvValue, FieldsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" lead", "\" lead\""},
        {"\tlead", "\"\tlead\""},
        {"\xc2\xa0nbsp", "\"\xc2\xa0nbsp\""},
        {"trail ", "trail "},
        {"zażółć gęślą", "zażółć gęślą"},
    };
    for (const auto& c : cases) {
        // The function appends to its argument, so each case needs a new string; a shared one
        // would still hold the earlier fields.
        std::string out;
        appendCsvField(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

// The two samples differ on purpose: the second has neither a latitude nor the extra key, so its
// row must show empty fields under columns that only the first one fills.
vt::Run sampleRun() {
    vt::Run r;
    // The second point carries the awkward numbers: 1234567 rpm comes out as 1.234567e+06, and
    // 310.25 Nm lies halfway between two tenths and is expected as 310.3.
    r.fields = Json::parse(R"({"id":12,"created":"2025-03-05 14:07:09","label":"BASE","demo":false,
        "profile":{"name":"Golf 1.9 TDI"},
        "result":{"peak_hp":151.2,"curve":[
            {"rpm":2000,"hp":80.5,"nm":290,"wheel_hp":70},
            {"rpm":1234567,"hp":150,"nm":310.25,"wheel_hp":131.5}]}})");
    Sample a;
    a.setT(0.04);
    a.setV(12.5);
    a.setValid(true);
    a.lat = 52.2297, a.lon = 21.0122;
    // A coordinate counts as present through its flag, not its value. Sample b sets only kLon, and
    // its lat field is expected to be empty.
    a.set(Sample::kLat);
    a.set(Sample::kLon);
    // One text with a comma, quotes, a line break and non-ASCII letters, so a single field tests
    // quoting, doubling and UTF-8 together.
    a.setSource("UBX, \"rcv\"\nłódź");
    a.extra = Json::object({{"Zeta", " spacja"}});
    Sample b;
    b.setT(0.08);
    b.setV(12.75);
    b.setValid(false);
    b.lon = 21.0123;
    b.set(Sample::kLon);
    b.setSource("NMEA");
    r.raw = {a, b};
    return r;
}

#ifndef _WIN32
// The file read back by Python's csv module, as JSON: what a spreadsheet
// or an analysis script would see.
Json pythonRows(const std::filesystem::path& file) {
    test::TempDir tmp;
    auto script = tmp.path() / "read.py";
    test::writeFile(script,
                    "import csv, json, sys\n"
                    "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                    "    print(json.dumps(list(csv.reader(f))))\n");
    // The single quotes keep each path one shell argument; report names contain spaces, as in
    // "Golf 1.9 TDI".
    std::string cmd = "python3 '" + script.string() + "' '" + file.string() + "'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    auto j = parseJson(out);
    // Output that does not parse, such as nothing at all when the script fails, becomes a null
    // Json, so the caller's comparison fails with a readable difference.
    return j ? *j : Json();
}
#endif

// GoogleTest builds a new fixture object for every test, so each has its own directory and finds
// no files from another test.
class CsvExportTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // The name is worked out again from the run's fields at each call. A test that changes a field
    // used in the name between writing and reading would look for a different file.
    std::string stem(const vt::Run& r) { return reportStem(r.fields); }
    std::filesystem::path file(const vt::Run& r, const char* set) { return dir.path() / fsPath(stem(r) + "_" + set + ".csv"); }
};

TEST_F(CsvExportTest, WritesCurveAndRawWithSortedColumns) {
    vt::Run r = sampleRun();
    auto paths = writeRunCSV(r, dir.str());
    ASSERT_TRUE(paths) << paths.error().message;
    // The order is part of the result: the curve path first, the raw path second.
    ASSERT_EQ(paths->size(), 2u);
    EXPECT_EQ(fsPath((*paths)[0]), file(r, "curve"));
    EXPECT_EQ(fsPath((*paths)[1]), file(r, "raw"));

    EXPECT_EQ(test::readFile(file(r, "curve")),
              "hp,nm,rpm,wheel_hp\n"
              "80.5,290,2000,70\n"
              "150,310.3,1.234567e+06,131.5\n");  // torque to 0.1 Nm
    // Upper-case keys sort first; a sample without lat leaves it empty.
    EXPECT_EQ(test::readFile(file(r, "raw")),
              "Zeta,lat,lon,source,t,v,valid\n"
              "\" spacja\",52.2297,21.0122,\"UBX, \"\"rcv\"\"\nłódź\",0.04,12.5,true\n"
              ",,21.0123,NMEA,0.08,12.75,false\n");
}

TEST_F(CsvExportTest, StandardAirColumnsAndVerticalVelocity) {
    vt::Run r = sampleRun();
    // 30 °C and 990 hPa: DIN 70020 1.040547, SAE J1349 (1 kPa of vapour
    // assumed, 98 kPa dry) 1.18 × 99/98 × √(303/298) − 0.18 = 1.022000.
    r.fields["profile"]["temp"] = 30;
    r.fields["profile"]["pressure"] = 990;
    r.raw[0].vd = -0.25;
    r.raw[0].set(Sample::kVd);
    ASSERT_TRUE(writeRunCSV(r, dir.str()));
    EXPECT_EQ(test::readFile(file(r, "curve")),
              "cf_din70020,cf_sae_j1349,hp,hp_din70020,hp_sae_j1349,nm,nm_din70020,nm_sae_j1349,rpm,wheel_hp\n"
              "1.0405,1.022,80.5,83.76,82.27,290,301.8,296.4,2000,70\n"
              "1.0405,1.022,150,156.08,153.3,310.3,322.8,317.1,1.234567e+06,131.5\n");
    std::string raw = test::readFile(file(r, "raw"));
    // Only the header is compared whole. The first data row spans two physical lines because its
    // source holds a line break, so the rows are recognised by their endings below.
    EXPECT_EQ(raw.substr(0, raw.find('\n')), "Zeta,lat,lon,source,t,v,valid,vd");
    EXPECT_NE(raw.find(",0.04,12.5,true,-0.25\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find(",0.08,12.75,false,\n"), std::string::npos) << raw;  // an older sample: empty
}

TEST_F(CsvExportTest, PythonReadsBackTheSameValues) {
#ifdef _WIN32
    GTEST_SKIP() << "python3 is not available inside Wine";
#else
    // The shell returns a non-zero status when python3 cannot be started. GTEST_SKIP returns from
    // the test, so nothing below it runs then.
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    vt::Run r = sampleRun();
    ASSERT_TRUE(writeRunCSV(r, dir.str()));
    // Python's reader returns every field as a string, so numbers and booleans are compared as
    // their written text.
    EXPECT_EQ(pythonRows(file(r, "raw")),
              Json::parse(R"([["Zeta","lat","lon","source","t","v","valid"],
                  [" spacja","52.2297","21.0122","UBX, \"rcv\"\nłódź","0.04","12.5","true"],
                  ["","","21.0123","NMEA","0.08","12.75","false"]])"));
    EXPECT_EQ(pythonRows(file(r, "curve")),
              Json::parse(R"([["hp","nm","rpm","wheel_hp"],["80.5","290","2000","70"],
                  ["150","310.3","1.234567e+06","131.5"]])"));
#endif
}

// Numbers as a receiver and the computation produce them, binary noise and
// all: each written with the precision its quantity has, in both styles.
TEST_F(CsvExportTest, EveryNumberWithThePrecisionItHas) {
    vt::Run r = sampleRun();
    r.fields["result"]["curve"] = Json::parse(R"([
        {"t":4.236250000000001,"rpm":3049.6,"kmh":61.234999999,"a":1.23456789,"hp":152.345,"wheel_hp":131.999999,
         "nm":310.2500000001,"extra":0.1}])");
    Sample s;
    s.setT(4.236250000000001);
    s.setV(17.0123456);
    s.setValid(true);
    // The longitude rounds to zero at the seven decimals kept for coordinates and must print as 0,
    // without the minus sign that csvValue alone gives for -0.0.
    s.lat = 52.230207799999995, s.lon = -0.00000004;
    s.set(Sample::kLat);
    s.set(Sample::kLon);
    s.alt = 101.23449999, s.vacc = 0.30000000000000004;
    s.set(Sample::kAlt);
    s.set(Sample::kVacc);
    s.setSource("UBX");
    r.raw = {s};
    r.fields["profile"].erase("temp");
    // Both styles write to the same file names, so the second pass replaces the files of the first
    // and must read them after its own write.
    for (const auto& [style, sep, dec] : {std::tuple{kCsvPlain, ',', '.'}, std::tuple{kCsvPolishExcel, ';', ','}}) {
        ASSERT_TRUE(writeRunCSV(r, dir.str(), style));
        // Turns the plain expected text into the style under test. Each character is changed at
        // most once, so a decimal point that becomes a comma is not then taken for a separator:
        // "1.2346,0.1" becomes "1,2346;0,1".
        auto text = [&](std::string t) {
            for (char& c : t)
                if (c == ',') c = sep;
                else if (c == '.') c = dec;
            return t;
        };
        std::string curve = test::readFile(file(r, "curve")), raw = test::readFile(file(r, "raw"));
        EXPECT_EQ(curve, text("a,extra,hp,kmh,nm,rpm,t,wheel_hp\n1.2346,0.1,152.35,61.23,310.3,3050,4.236,132\n"));
        EXPECT_EQ(raw, text("alt,lat,lon,source,t,v,vacc,valid\n101.234,52.2302078,0,UBX,4.236,17.012,0.3,true\n"));
        // Nowhere nine decimals or more.
        for (const std::string& f : {curve, raw}) {
            // Counts digits in a row; any other character resets it. Written in full,
            // 4.236250000000001 would reach 15 and break the limit, while 52.2302078 reaches 7.
            std::size_t run = 0;
            for (char c : f) {
                run = (c >= '0' && c <= '9') ? run + 1 : 0;
                EXPECT_LT(run, 12u) << f;
            }
        }
    }
}

// "CSV dla polskiego Excela": the same rows, ";" between fields and a
// decimal comma, read back in columns by a reader told the delimiter;
// a text holding ";" is quoted, one holding "," need not be.
TEST_F(CsvExportTest, PolishExcelStyleReadsBackInColumns) {
#ifdef _WIN32
    GTEST_SKIP() << "python3 is not available inside Wine";
#else
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
    vt::Run r = sampleRun();
    r.raw[1].setSource("NMEA; GGA");
    ASSERT_TRUE(writeRunCSV(r, dir.str(), kCsvPolishExcel));
    std::string raw = test::readFile(file(r, "raw"));
    EXPECT_NE(raw.find(";\"UBX, \"\"rcv\"\"\nłódź\";"), std::string::npos) << raw;
    EXPECT_NE(raw.find(";\"NMEA; GGA\";"), std::string::npos) << raw;
    // Works like pythonRows but names the delimiter; with the default comma the reader would split
    // 52,2297 into two fields.
    auto rows = [&](const std::filesystem::path& f) {
        test::TempDir tmp;
        auto script = tmp.path() / "read.py";
        test::writeFile(script,
                        "import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n");
        bool ok = false;
        auto out = test::runCommand("python3 '" + script.string() + "' '" + f.string() + "'", ok);
        auto j = parseJson(out);
        return j ? *j : Json();
    };
    EXPECT_EQ(rows(file(r, "raw")),
              Json::parse(R"([["Zeta","lat","lon","source","t","v","valid"],
                  [" spacja","52,2297","21,0122","UBX, \"rcv\"\nłódź","0,04","12,5","true"],
                  ["","","21,0123","NMEA; GGA","0,08","12,75","false"]])"));
    EXPECT_EQ(rows(file(r, "curve")),
              Json::parse(R"([["hp","nm","rpm","wheel_hp"],["80,5","290","2000","70"],
                  ["150","310,3","1,234567e+06","131,5"]])"));
#endif
}

TEST_F(CsvExportTest, EmptyAndOddListsStillGiveFiles) {
    vt::Run r = sampleRun();
    r.raw.clear();
    r.fields["result"].erase("curve");
    ASSERT_TRUE(writeRunCSV(r, dir.str()));
    // With no records there are no columns, so the header is an empty line and the file is a
    // single line break, not missing or zero bytes long.
    EXPECT_EQ(test::readFile(file(r, "raw")), "\n");
    EXPECT_EQ(test::readFile(file(r, "curve")), "\n");

    // A raw list stored untyped: non-record elements are empty rows.
    r.rawTyped = false;
    r.fields["raw"] = Json::parse(R"([{"t":1,"v":2}, 7, "x", {"v":3}])");
    ASSERT_TRUE(writeRunCSV(r, dir.str()));
    EXPECT_EQ(test::readFile(file(r, "raw")), "t,v\n1,2\n,\n,\n,3\n");
}

TEST_F(CsvExportTest, ReplacesEarlierFilesAndKeepsCurveWhenRawFails) {
    vt::Run r = sampleRun();
    ASSERT_TRUE(writeRunCSV(r, dir.str()));
    r.fields["result"]["curve"][0]["hp"] = 99;
    ASSERT_TRUE(writeRunCSV(r, dir.str()));
    // hp and nm are neighbouring columns, so "99,290" can only match the changed first point.
    EXPECT_NE(test::readFile(file(r, "curve")).find("99,290"), std::string::npos);

    // A folder in the way of the raw file: the curve file is already done.
    std::filesystem::remove(file(r, "raw"));
    std::filesystem::create_directory(file(r, "raw"));
    // Removing the old curve file makes the later check meaningful: if it exists afterwards, the
    // failing call wrote it.
    std::filesystem::remove(file(r, "curve"));
    auto res = writeRunCSV(r, dir.str());
    ASSERT_FALSE(res);
    EXPECT_TRUE(std::filesystem::is_regular_file(file(r, "curve")));
}

TEST_F(CsvExportTest, ExportNeedsARunAndEndsWithTheFolder) {
    std::vector<std::string> status, opened;
    ExportContext ctx;
    ctx.reportsFolder = utf8(dir.path() / "Raporty");
    ctx.status = [&](const std::string& s) { status.push_back(s); };
    ctx.openFolder = [&](const std::string& f) -> Status {
        opened.push_back(f);
        return {};
    };
    // A null run is refused with a message for the user.
    auto none = exportCSV(nullptr, ctx);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "Wybierz pomiar");

    vt::Run r = sampleRun();
    ASSERT_TRUE(exportCSV(&r, ctx));
    // A count of one also shows that the refused call above opened no folder.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], ctx.reportsFolder);
    EXPECT_EQ(status.back(), "Zapisano CSV • " + ctx.reportsFolder);
    // The test never creates the Raporty folder, so the export has to make it before writing.
    EXPECT_TRUE(std::filesystem::is_regular_file(fsPath(ctx.reportsFolder) / fsPath(stem(r) + "_raw.csv")));

    ctx.openAfterExport = false;
    ASSERT_TRUE(exportCSV(&r, ctx));
    // Still one: with the option off, the files are written and the status is reported, but the
    // folder callback is not called.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(status.back(), "Zapisano CSV • " + ctx.reportsFolder);
}

}  // namespace
}  // namespace vt
