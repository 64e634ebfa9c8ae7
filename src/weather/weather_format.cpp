/*
 * Formats numbers and cleans up text for the weather code, independent of the locale. shortenWords
 * and trimBlanks share spaceAt, which recognises blanks of one to three UTF-8 bytes, so a
 * multi-byte blank is removed whole. Lengths are counted in code points, not bytes.
 */
#include "weather/weather_format.h"

#include <charconv>
#include <cmath>

namespace vt {

std::string formatFixed(double x, int decimals) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
    // Room for a sign, the up to 309 integer digits of a double, the point and 89 decimals.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

namespace {

// Length of the UTF-8 sequence starting with byte c (1 for stray bytes).
std::size_t seqLen(unsigned char c) {
    // Continuation bytes and F8 to FF count as 1, so a walk over damaged text still advances.
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// White space as Unicode defines it, for the characters a status text may
// plausibly hold: ASCII blanks, NEL, no-break space and the U+2000 block.
std::size_t spaceAt(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (c == 0xC2 && i + 1 < s.size() && (s[i + 1] == '\x85' || s[i + 1] == '\xA0')) return 2;
    if (c == 0xE2 && i + 2 < s.size()) {
        unsigned char b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
        // U+2000 to U+200A, the line and paragraph separators U+2028 and U+2029, and U+202F;
        // U+205F and U+3000 follow below.
        if (b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
        if (b1 == 0x81 && b2 == 0x9F) return 3;
    }
    if (c == 0xE3 && i + 2 < s.size() && s[i + 1] == '\x80' && s[i + 2] == '\x80') return 3;
    return 0;
}

}  // namespace

std::string shortenWords(std::string_view text, std::size_t n) {
    std::string joined;
    bool pendingBlank = false;
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t k = spaceAt(text, i)) {
            // A blank is only remembered here and written before the next word, so leading and
            // trailing blanks never reach the result.
            pendingBlank = !joined.empty();
            i += k;
            continue;
        }
        if (pendingBlank) joined += ' ';
        pendingBlank = false;
        joined += text[i++];
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < joined.size(); i += seqLen(static_cast<unsigned char>(joined[i]))) ++count;
    if (count <= n) return joined;
    // The dots count towards n: with n = 10, a text of 12 code points keeps 7 and gains three
    // dots. Below n = 3 only the dots remain.
    std::size_t keep = n >= 3 ? n - 3 : 0, i = 0;
    // A sequence cut off at the end can carry i past the size; substr then takes what is there.
    for (std::size_t k = 0; k < keep && i < joined.size(); ++k) i += seqLen(static_cast<unsigned char>(joined[i]));
    return joined.substr(0, i) + "...";
}

std::string trimBlanks(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && spaceAt(text, b)) b += spaceAt(text, b);
    // Going backwards the lead byte is not met first, so blanks of one, two and three bytes are
    // tried in turn. Comparing the length with 2 or 3 makes sure the blank ends exactly at e.
    while (e > b) {
        unsigned char c = static_cast<unsigned char>(text[e - 1]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            --e;
        } else if (e - b >= 2 && spaceAt(text, e - 2) == 2) {
            e -= 2;
        } else if (e - b >= 3 && spaceAt(text, e - 3) == 3) {
            e -= 3;
        } else {
            break;
        }
    }
    return std::string(text.substr(b, e - b));
}

}  // namespace vt
