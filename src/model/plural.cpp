#include "model/plural.h"

namespace vt {

const char* pluralForm(std::int64_t n, const Noun& noun) {
    // The sign says nothing about the form; the last two digits say all.
    std::uint64_t a = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (a == 1) return noun.one;
    std::uint64_t ones = a % 10, tens = a % 100;
    if (ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14)) return noun.few;
    return noun.many;
}

std::string count(std::int64_t n, const Noun& noun) { return std::to_string(n) + " " + pluralForm(n, noun); }

}  // namespace vt
