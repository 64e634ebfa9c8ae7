/*
 * Runs the catalog job against a loopback HTTP server and a temporary data folder that already
 * holds an older catalog. With an empty first argument runCatalogJob downloads from the configured
 * address, with a path it imports that file, and either way the result lands in
 * vehicle-catalog.csv. The failure tests check that the older file keeps its bytes and that no
 * temporary file stays behind. Address and time limit are shared settings, which the fixture
 * changes before each test and puts back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "catalog/catalog_job.h"
#include "catalog/catalog_read.h"
#include "platform/files.h"
#include "support/http_server.h"
#include "support/testutil.h"

namespace vt {
namespace {

const std::string kGood = "make,model,engine_label,curb_weight_kg\nFiat,Panda,1.2,860\nFiat,Punto,1.4,1050\n";
const std::string kOld = "make,model,engine_label,curb_weight_kg\nOld,Car,x,1000\n";

// A data folder holding an earlier catalog, and a download location on the
// loopback server.
struct CatalogJobTest : ::testing::Test {
    test::TempDir dir;
    test::HttpServer server;
    // Read while the fixture is constructed, before SetUp changes the settings. TearDown restores
    // it, and GoogleTest calls that after a failed ASSERT too, so the loopback address cannot leak
    // into other tests.
    CatalogSettings saved = catalogSettings();
    std::filesystem::path stored() const { return dir.path() / "vehicle-catalog.csv"; }
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        test::writeFile(stored(), kOld);
        CatalogSettings s = saved;
        s.downloadUrl = server.base() + "/data/engines.csv";
        // Generous: a 32 MiB answer through WinHTTP under Wine on a busy
        // machine takes seconds; the time-limit case sets its own.
        s.timeout = std::chrono::milliseconds(20000);
        setCatalogSettings(s);
    }
    void shortTimeLimit() {
        // Starts from the current settings and not from saved, which would lose the loopback
        // address.
        CatalogSettings s = catalogSettings();
        s.timeout = std::chrono::milliseconds(1000);
        setCatalogSettings(s);
    }
    void TearDown() override { setCatalogSettings(saved); }
    void expectOldKept() {
        EXPECT_EQ(test::readFile(stored()), kOld);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "vehicle-catalog.csv.tmp"));
    }
};

TEST_F(CatalogJobTest, DownloadStoresTheBytesUnchanged) {
    server.answer("/data/engines.csv", test::HttpAnswer(200, kGood));
    auto r = runCatalogJob("", dir.str());
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->size(), 2u);
    EXPECT_EQ(test::readFile(stored()), kGood);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "vehicle-catalog.csv.tmp"));
    auto again = loadCatalog(utf8(stored()));
    ASSERT_TRUE(again);
    // Checks that the stored file can be read again and keeps the order of its records.
    EXPECT_EQ((*again)[1].Model, "Punto");
#ifndef _WIN32
    // No permission bit may be left for group or others: 0600 passes, while 0644 would leave 0044
    // and fail.
    auto perms = std::filesystem::status(stored()).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
#endif
}

// The 500 answer carries a valid catalog, so the status alone must refuse it. The oversized body
// is also a valid catalog followed by blank lines, which leaves its length as the only reason to
// fail.
TEST_F(CatalogJobTest, FailuresKeepThePreviousCatalog) {
    struct Case {
        const char* name;
        test::HttpAnswer answer;
        const char* error;  // exact text, or "" for "some error"
    } cases[] = {
        {"404", test::HttpAnswer(404, "nope"), "HTTP 404"},
        {"500", test::HttpAnswer(500, kGood), "HTTP 500"},
        {"not a catalog", test::HttpAnswer(200, "<html>hello</html>\n"), "Brak kolumny make"},
        {"over 32 MiB", test::HttpAnswer(200, kGood + std::string(kCatalogMaxBytes, '\n')), "CSV przekracza 32 MB"},
    };
    // Nothing restores the old file between cases: each failure has to leave it ready for the next
    // one.
    for (const auto& c : cases) {
        server.answer("/data/engines.csv", c.answer);
        auto r = runCatalogJob("", dir.str());
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message, c.error) << c.name;
        expectOldKept();
    }
    test::HttpAnswer slow(200, kGood);
    slow.delayMs = 3000;
    server.answer("/data/engines.csv", slow);
    // Shortened only after the loop, so the 32 MiB answer still has its 20 s. The answer then
    // comes after 3000 ms against a limit of 1000 ms.
    shortTimeLimit();
    EXPECT_FALSE(runCatalogJob("", dir.str()));
    expectOldKept();
}

TEST_F(CatalogJobTest, DownloadBrokenOffHalfWayKeepsThePreviousCatalog) {
    // Cut right after the first variant's line: what arrived is a valid
    // catalog on its own, so only the short body can tell it is not the file.
    test::HttpAnswer cut(200, kGood);
    cut.cutAfter = static_cast<long>(kGood.find("Fiat,Punto"));
    server.answer("/data/engines.csv", cut);
    auto r = runCatalogJob("", dir.str());
    EXPECT_FALSE(r) << "a half download was taken for the catalog";
    expectOldKept();
}

TEST_F(CatalogJobTest, ImportReadsTheFileAndReplacesTheStoredOne) {
    // An extension in capitals must not stop the import.
    auto src = dir.path() / "mine.CSV";
    test::writeFile(src, kGood);
    auto r = runCatalogJob(utf8(src), dir.str());
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(test::readFile(stored()), kGood);

    // The import above replaced the stored catalog, so the old one is put back before the failing
    // imports are tried.
    test::writeFile(stored(), kOld);
    test::writeFile(src, "make,model\nA,B\n");
    auto bad = runCatalogJob(utf8(src), dir.str());
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "Brak kolumny engine_label");
    expectOldKept();
    EXPECT_FALSE(runCatalogJob(utf8(dir.path() / "missing.csv"), dir.str()));
    expectOldKept();
}

TEST_F(CatalogJobTest, WriteFailureLeavesNoTemporaryFile) {
    // The source is valid, which leaves writing as the only step that can fail.
    auto src = dir.path() / "mine.csv";
    test::writeFile(src, kGood);
    // The data folder is gone: the temporary file cannot even be created.
    auto r = runCatalogJob(utf8(src), utf8(dir.path() / "no-such-folder"));
    EXPECT_FALSE(r);
    expectOldKept();
}

TEST_F(CatalogJobTest, OneJobAtATimeWithAOneSlotChannel) {
    test::HttpAnswer slowish(200, kGood);
    // Keeps the first job busy long enough for the second start to be refused.
    slowish.delayMs = 200;
    server.answer("/data/engines.csv", slowish);
    CatalogJob job;
    EXPECT_FALSE(job.poll());
    ASSERT_TRUE(job.start("", dir.str()));
    EXPECT_TRUE(job.running());
    EXPECT_FALSE(job.start("", dir.str()));  // a second click starts nothing
    std::optional<CatalogJobResult> got;
    // Waits at most 1000 * 10 ms = 10 s and stops as soon as the result arrives. poll() hands a
    // result over once; after that it is empty again and the job no longer counts as running.
    for (int i = 0; i < 1000 && !got; ++i) {
        got = job.poll();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->error) << got->error->message;
    EXPECT_EQ(got->cars.size(), 2u);
    EXPECT_FALSE(job.running());
    EXPECT_FALSE(job.poll());
    // A single request shows that the refused start did not reach the server.
    EXPECT_EQ(server.requests().size(), 1u);

    server.answer("/data/engines.csv", test::HttpAnswer(404, ""));
    ASSERT_TRUE(job.start("", dir.str()));
    // The loop runs only while got is empty, so the first result has to be dropped before waiting
    // for the second.
    got.reset();
    for (int i = 0; i < 1000 && !got; ++i) {
        got = job.poll();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(got);
    ASSERT_TRUE(got->error);
    EXPECT_EQ(catalogJobErrorLabel(*got->error), "Błąd katalogu: HTTP 404");
}

}  // namespace
}  // namespace vt
