#pragma once
// Number and text forms shared by the weather texts.
#include <string>
#include <string_view>

namespace vt {

// x with exactly `decimals` digits after a point (never a comma, whatever the
// locale), correctly rounded whatever the C library does.
std::string formatFixed(double x, int decimals);
// Words joined by single blanks; longer than n code points: the first
// n - 3 followed by "...".
std::string shortenWords(std::string_view text, std::size_t n);
// White space removed from both ends.
std::string trimBlanks(std::string_view text);

}  // namespace vt
