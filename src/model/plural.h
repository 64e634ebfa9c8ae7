#pragma once
// Polish counts. A noun after a number takes one of three forms: the
// singular after 1 ("1 pomiar"), the nominative plural after a number ending
// in 2, 3 or 4 except 12, 13 and 14 ("2 pomiary", "22 pomiary"), and the
// genitive plural after everything else, 0 and 5–21 included ("5 pomiarów",
// "12 pomiarów", "25 pomiarów"). Every text with a count goes through here,
// so "Wybrano 1 pomiarów" cannot come back in a new message.
#include <cstdint>
#include <string>

namespace vt {

struct Noun {
    const char* one;   // 1
    const char* few;   // 2–4, 22–24, …
    const char* many;  // 0, 5–21, 25–31, …
};

inline constexpr Noun kRunsNoun{"pomiar", "pomiary", "pomiarów"};
inline constexpr Noun kVariantsNoun{"wariant", "warianty", "wariantów"};
inline constexpr Noun kSamplesNoun{"próbka", "próbki", "próbek"};
inline constexpr Noun kVehiclesNoun{"pojazd", "pojazdy", "pojazdów"};

// The form of the noun that follows n.
const char* pluralForm(std::int64_t n, const Noun& noun);

// "n noun" with the right form: count(5, kRunsNoun) is "5 pomiarów".
std::string count(std::int64_t n, const Noun& noun);

}  // namespace vt
