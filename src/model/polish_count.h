#pragma once
// A count with its noun in the Polish form the number takes: 1 bajt, 2–4
// bajty, 5 bajtów, and 12–14 like 5, 22–24 like 2.
#include <cstdint>
#include <string>

namespace vt {

inline std::string polishCount(std::uint64_t n, const char* one, const char* few, const char* many) {
    const char* w = many;
    if (n == 1) w = one;
    else if (n % 10 >= 2 && n % 10 <= 4 && !(n % 100 >= 12 && n % 100 <= 14)) w = few;
    return std::to_string(n) + " " + w;
}

}  // namespace vt
