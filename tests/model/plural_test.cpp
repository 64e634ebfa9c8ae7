/*
 * Checks two helpers that build Polish text: count, which puts a number in front of the noun form
 * it calls for, and prefixedOnce, which joins a prefix to a text that may already begin with it.
 * Both are compared as complete strings, so a changed space, diacritic or minus sign fails just as
 * a wrong form does.
 */
#include "model/plural.h"

#include <gtest/gtest.h>

#include "model/error.h"

namespace vt {
namespace {

// The form follows the last digits. Exactly 1 takes the singular; an ending of 2, 3 or 4 takes the
// second form unless the last two digits are 12 to 14; the rest take the third. So 22 gives
// "pomiary", 112 gives "pomiarów", and 21 and 101 do not go back to the singular. The sign plays
// no part: -2 reads like 2.
TEST(Plural, EveryCountTakesItsForm) {
    struct Case {
        std::int64_t n;
        const char* runs;
        const char* variants;
        const char* samples;
        const char* vehicles;
    } cases[] = {
        {0, "0 pomiarów", "0 wariantów", "0 próbek", "0 pojazdów"},
        {1, "1 pomiar", "1 wariant", "1 próbka", "1 pojazd"},
        {2, "2 pomiary", "2 warianty", "2 próbki", "2 pojazdy"},
        {4, "4 pomiary", "4 warianty", "4 próbki", "4 pojazdy"},
        {5, "5 pomiarów", "5 wariantów", "5 próbek", "5 pojazdów"},
        {11, "11 pomiarów", "11 wariantów", "11 próbek", "11 pojazdów"},
        {12, "12 pomiarów", "12 wariantów", "12 próbek", "12 pojazdów"},
        {14, "14 pomiarów", "14 wariantów", "14 próbek", "14 pojazdów"},
        {21, "21 pomiarów", "21 wariantów", "21 próbek", "21 pojazdów"},
        {22, "22 pomiary", "22 warianty", "22 próbki", "22 pojazdy"},
        {25, "25 pomiarów", "25 wariantów", "25 próbek", "25 pojazdów"},
        {101, "101 pomiarów", "101 wariantów", "101 próbek", "101 pojazdów"},
        {112, "112 pomiarów", "112 wariantów", "112 próbek", "112 pojazdów"},
        {1004, "1004 pomiary", "1004 warianty", "1004 próbki", "1004 pojazdy"},
        {52011, "52011 pomiarów", "52011 wariantów", "52011 próbek", "52011 pojazdów"},
        {-2, "-2 pomiary", "-2 warianty", "-2 próbki", "-2 pojazdy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count(c.n, kRunsNoun), c.runs);
        EXPECT_EQ(count(c.n, kVariantsNoun), c.variants);
        EXPECT_EQ(count(c.n, kSamplesNoun), c.samples);
        EXPECT_EQ(count(c.n, kVehiclesNoun), c.vehicles);
    }
}

TEST(PrefixedOnce, APrefixIsNeverSaidTwice) {
    EXPECT_EQ(prefixedOnce("Pomiar odrzucony: ", "Utrata sygnału GPS"), "Pomiar odrzucony: Utrata sygnału GPS");
    EXPECT_EQ(prefixedOnce("Pomiar odrzucony: ", "Pomiar odrzucony: Niepełny zakres RPM"),
              "Pomiar odrzucony: Niepełny zakres RPM");
    // An empty text still yields the whole prefix, trailing space included.
    EXPECT_EQ(prefixedOnce("Pomiar odrzucony: ", ""), "Pomiar odrzucony: ");
    EXPECT_EQ(prefixedOnce("Pomiar odrzucony: ", "Pomiar odrzucony"), "Pomiar odrzucony: Pomiar odrzucony")
        << "only the whole prefix counts";
}

}  // namespace
}  // namespace vt
