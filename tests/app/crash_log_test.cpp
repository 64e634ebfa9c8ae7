/*
 * Runs the start log against a temporary folder and a fixed clock, then reads the file back and
 * compares bytes, so CR LF line ends and the order of lines count too. The fixture gives each log
 * test its own folder and state, and starting the log comes before whatever is expected in it. The
 * two tests at the end need no folder: they check the date arithmetic behind the stamps and the
 * page title table.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <regex>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "app/page_titles.h"
#include "platform/local_time.h"
#include "platform/system_error.h"
#include "support/testutil.h"

namespace vt {
namespace {

using namespace std::chrono_literals;

// 2024-03-07 18:05:09 UTC, the instant most rows of the LocalTime table use.
const WallTime kAt = WallTime{} + 1709834709s;

class CrashLogTest : public ::testing::Test {
protected:
    test::TempDir dir;
    AppState st;
    void SetUp() override {
        st.dataDir = dir.str();
        st.clock = [] { return kAt; };
    }
    // Reads the file anew on each call, so an expectation sees what has been written up to that
    // point.
    std::string log() const { return test::readFile(dir.path() / kCrashLogName); }
};

TEST_F(CrashLogTest, SeparatorThenOneLinePerStageInCrLf) {
    // The stamp depends on the machine's time zone, so it is computed here rather than written
    // out; the pattern further down checks its form independently.
    std::string stamp = rfc3339(localTime(kAt));
    startCrashLog(st);
    startupStage(st, "load database / settings");
    startupStage(st, "phase=armed samples=0");
    EXPECT_EQ(log(), "\r\n--- velTRACK 1.0.0 " + stamp + " ---\r\n" + stamp + " load database / settings\r\n" + stamp +
                         " phase=armed samples=0\r\n");
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))"))) << stamp;
}

TEST_F(CrashLogTest, AppendsAcrossStartsAndIsSilentWithoutAFolder) {
    startCrashLog(st);
    startupStage(st, "a");
    startCrashLog(st);
    startupStage(st, "b");
    std::string text = log();
    // Each start writes two line ends (the blank line and the separator) and each stage one: 2 x
    // (2 + 1) = 6. A second start that truncated the file would leave 3.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_NE(text.find(" a\r\n"), std::string::npos);
    EXPECT_LT(text.find(" a\r\n"), text.find(" b\r\n"));
    AppState none;
    startupStage(none, "nowhere");  // must neither crash nor write
    startCrashLog(none);
}

// The user reads the Polish words of a system failure; the system's own
// text behind them is in the log.
TEST_F(CrashLogTest, TheSystemsOwnTextOfAFailureGoesToTheLog) {
    // Must come before errnoText, which takes no state and so can reach this log only through a
    // sink already in place.
    startCrashLog(st);
    EXPECT_EQ(errnoText(ENOSPC), "Brak miejsca na dysku");
    EXPECT_NE(log().find(" system: Brak miejsca na dysku — " + std::string(std::strerror(ENOSPC)) + "\r\n"),
              std::string::npos)
        << log();
    // The sink is not part of st and would otherwise stay set after this test's state and folder
    // are gone.
    setSystemTextSink({});
}

TEST_F(CrashLogTest, FatalLogsTheErrorAndShowsTheBox) {
    std::string caption, text;
    st.errorBox = [&](const std::string& c, const std::string& t) {
        caption = c;
        text = t;
    };
    fatal(st, Error{"Nie udało się utworzyć okna"});
    EXPECT_EQ(caption, "velTRACK — błąd");
    EXPECT_EQ(text, "Nie udało się utworzyć okna");
    EXPECT_NE(log().find(" ERROR: Nie udało się utworzyć okna\r\n"), std::string::npos);
}

#ifndef _WIN32
// The death test runs the block in a child process, so the signal ends only the child; the parent
// then reads the log the child left in the shared folder.
TEST_F(CrashLogTest, AFatalSignalAppendsATrace) {
    EXPECT_DEATH(
        {
            startCrashLog(st);
            std::raise(SIGSEGV);
        },
        "");
    std::string text = log();
    EXPECT_NE(text.find(" crash: signal 11 (SIGSEGV)\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  #0 0x"), std::string::npos) << text;
}
#endif

TEST(LocalTime, CivilDatesAndRfc3339Offsets) {
    struct Case {
        std::int64_t secs;
        long offset;
        const char* rfc;
    } cases[] = {
        {0, 0, "1970-01-01T00:00:00Z"},
        {1709834709, 0, "2024-03-07T18:05:09Z"},
        {1709834709, 3600, "2024-03-07T19:05:09+01:00"},
        {1709834709, 7 * 3600, "2024-03-08T01:05:09+07:00"},
        {1709834709, -(3 * 3600 + 1800), "2024-03-07T14:35:09-03:30"},
        {951782400, 0, "2000-02-29T00:00:00Z"},
        {-1, 0, "1969-12-31T23:59:59Z"},
        {4102444799, 0, "2099-12-31T23:59:59Z"},
    };
    // The offset is in seconds and moves the civil date as well: 18:05:09 plus 7 h is 01:05:09 on
    // the 8th. Second -1 has to round down to the previous day, not towards zero.
    for (const auto& c : cases) EXPECT_EQ(rfc3339(civilFromSeconds(c.secs, c.offset)), c.rfc) << c.secs;
    EXPECT_EQ(dateTimeText(utcTime(kAt)), "2024-03-07 18:05:09");
    EXPECT_EQ(dateText(civilFromSeconds(1709834709, 0)), "2024-03-07");
}

TEST(PageTitles, TableAndLaterPages) {
    AppState st;
    EXPECT_EQ(st.pageTitles.title("run"), "01 / POMIAR");
    EXPECT_EQ(st.pageTitles.title("catalog"), "05 / KATALOG POJAZDÓW");
    EXPECT_EQ(st.pageTitles.title("performance"), "07 / PERFORMANCE BOX");
    EXPECT_EQ(st.pageTitles.title("quality"), "JAKOŚĆ POMIARU");
    EXPECT_EQ(st.pageTitles.size(), 10u);
    // A key without a title gives an empty text; the same key is found once it has been added
    // below.
    EXPECT_EQ(st.pageTitles.title("cars"), "");
    st.pageTitles.add("cars", kCarsPageTitle);
    st.pageTitles.add("studio", kStudioPageTitle);
    EXPECT_EQ(st.pageTitles.title("cars"), "ZAPISANE POJAZDY");
    EXPECT_EQ(st.pageTitles.title("studio"), "PERSONALIZACJA RAPORTÓW");
}

}  // namespace
}  // namespace vt
