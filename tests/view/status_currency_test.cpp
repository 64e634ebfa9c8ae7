/*
 * Checks the status line against the state of the GPS link, and the choice of port in the port
 * list. LinkStatusWatch::step gets the text now shown, the link facts and the time, and returns a
 * replacement text or nothing when the line may stay. The watch remembers earlier calls, so the
 * steps of a test share one instance and must run in time order.
 */
#include "view/status_currency.h"

#include <gtest/gtest.h>

#include "view/layout_tables.h"

namespace vt {
namespace {

using namespace std::chrono_literals;
using view::LinkFacts;
using view::LinkStatusWatch;

// Turns seconds into a MonoTime; the cast is needed because fractional seconds do not convert
// implicitly to an integer clock duration.
MonoTime at(double s) {
    return MonoTime{} + std::chrono::duration_cast<MonoTime::duration>(std::chrono::duration<double>(s));
}

TEST(LinkStatus, TheLineNeverContradictsTheLink) {
    struct Step {
        double t;
        const char* shown;
        LinkFacts facts;
        const char* expect;  // nullptr: the line stays
    };
    const std::string online = view::linkOnlineStatus("COM5");
    // This pointer borrows from the string above, which must live as long as the step table.
    const char* kOnline = online.c_str();
    // The facts are, in order, link open, port, a number that tells connections apart, data
    // arriving and a valid fix.
    const LinkFacts offline{false, "COM5", 0, false};
    const LinkFacts silent{true, "COM5", 1, false};
    const LinkFacts flowing{true, "COM5", 1, true, true};
    const LinkFacts noFix{true, "COM5", 1, true, false};
    const Step steps[] = {
        {0, view::kStatusReady, offline, nullptr},
        {1, view::kStatusReady, silent, nullptr},  // just connected, give it time
        {2, view::kStatusReady, flowing, kOnline},
        {3, kOnline, flowing, nullptr},
        {4, "Zapisano raport", flowing, nullptr},  // not about the link: kept
        {5, "GPS rozłączony", flowing, kOnline},
        {6, "Auto GPS: Brak uprawnień", flowing, kOnline},
        {7, kOnline, offline, "GPS rozłączony"},
        {8, "Pomiar odrzucony: Utrata sygnału GPS", offline, nullptr},
        {8.5, "", flowing, kOnline},  // nothing written yet: the first text is "Gotowy. Wybierz GPS."
        {9, "Podłącz rzeczywisty GPS i poczekaj na poprawny FIX", noFix, nullptr},  // still true
        {10, "Podłącz rzeczywisty GPS i poczekaj na poprawny FIX", flowing, kOnline},
        {11, "Podłącz prawdziwy GPS w zakładce GPS", noFix, kOnline},
    };
    LinkStatusWatch w;
    // A single watch goes through all rows, so moving or inserting a row can change what later
    // rows expect.
    for (const Step& s : steps) {
        auto line = w.step(s.shown, s.facts, at(s.t));
        // Compared as text: the expected pointer only selects between "replaced by this" and "left
        // alone".
        if (s.expect) {
            ASSERT_TRUE(line) << s.t;
            EXPECT_EQ(*line, s.expect) << s.t;
        } else {
            EXPECT_FALSE(line) << s.t << ": " << line.value_or("");
        }
    }
}

TEST(LinkStatus, APortThatSendsNothingSaysSoAfterThreeSeconds) {
    LinkStatusWatch w;
    LinkFacts silent{true, "COM1", 7, false};
    EXPECT_FALSE(w.step("Gotowy. Wybierz GPS.", silent, at(10)));
    EXPECT_FALSE(w.step("Gotowy. Wybierz GPS.", silent, at(12.9)));
    // The wait began at 10, so 12.9 is still too early and 13 is exactly the limit, which counts.
    // The notice replaces even a line that has nothing to do with the link.
    auto said = w.step("Zapisano ustawienia", silent, at(13));
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, "Brak danych z odbiornika na COM1 — sprawdź port i prędkość (baud)");
    EXPECT_FALSE(w.step("Zapisano ustawienia", silent, at(20))) << "said once per connection";
    // The connection number is still 7, so this is the same connection recovering, not a new one.
    LinkFacts later{true, "COM1", 7, true, true};
    EXPECT_EQ(w.step(*said, later, at(21)).value_or(""), view::linkOnlineStatus("COM1")) << "data came after all";

    // A new connection starts its own 3 s.
    LinkFacts again{true, "COM3", 8, false};
    // The number changes from 7 to 8, which restarts the wait at 30: at 32 only 2 s have passed,
    // at 33.5 the limit is behind.
    EXPECT_FALSE(w.step(view::linkOnlineStatus("COM1"), again, at(30)));
    EXPECT_FALSE(w.step("x", again, at(32)));
    EXPECT_EQ(w.step("x", again, at(33.5)).value_or(""), view::noReceiverDataStatus("COM3"));
    EXPECT_EQ(w.step(view::noReceiverDataStatus("COM3"), LinkFacts{false, "COM3", 9, false}, at(34)).value_or(""),
              "GPS rozłączony");
}

// The order of preference is the connected port, then the remembered one, then the first entry; a
// name missing from the list falls through to the next choice.
TEST(PortList, PreselectsTheConnectedThenTheRememberedPort) {
    const std::vector<std::string> ports{"COM1", "COM3", "COM5"};
    struct Case {
        const char* connected;
        const char* remembered;
        int index;
    } cases[] = {
        {"", "", 0},
        {"", "COM5", 2},
        {"COM3", "COM5", 1},   // connected wins
        {"COM9", "COM5", 2},   // connected but no longer listed
        {"", "COM7", 0},       // remembered but gone
    };
    for (const Case& c : cases) EXPECT_EQ(view::preselectedPort(ports, c.connected, c.remembered), c.index) << c.connected << c.remembered;
    // With no ports there is no row to select, even when both names are given, hence -1 and not 0.
    EXPECT_EQ(view::preselectedPort({}, "COM5", "COM5"), -1);
}

}  // namespace
}  // namespace vt
