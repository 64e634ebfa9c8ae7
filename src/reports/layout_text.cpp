/*
 * Walks UTF-8 by code point for trimming and writes numbers independently of the locale; the trim
 * steps by the length each decode returns.
 */
#include "reports/layout_text.h"

#include "model/utf8.h"

#include <charconv>

namespace vt::text {

Cp decode(std::string_view s, std::size_t i) {
    Utf8Char c = decodeUtf8(s, i);
    return {c.cp, c.len};
}

void append(std::string& out, char32_t cp) { appendUtf8(out, cp); }

bool isSpace(char32_t c) {
    switch (c) {
        case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default: return c >= 0x2000 && c <= 0x200A;
    }
}

std::string trim(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size()) {
        Cp c = decode(s, b);
        if (!isSpace(c.cp)) break;
        b += c.len;
    }
    // Trailing white space: walk forward and remember where the last
    // non-space character ended, since UTF-8 cannot be decoded backwards
    // reliably when it is invalid.
    std::size_t end = b;
    for (std::size_t i = b; i < s.size();) {
        Cp c = decode(s, i);
        i += c.len;
        if (!isSpace(c.cp)) end = i;
    }
    // For " a b " b is 1 and end is 4, giving "a b"; for text of white space alone both equal the
    // size and the result is empty.
    return std::string(s.substr(b, end - b));
}

void appendFixed(std::string& out, double v, int prec) {
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit. A longer number fails and is written as 0.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, prec);
    if (r.ec != std::errc()) {
        out += '0';
        return;
    }
    out.append(buf, r.ptr);
}

std::string fixed(double v, int prec) {
    std::string s;
    appendFixed(s, v, prec);
    return s;
}

}  // namespace vt::text
