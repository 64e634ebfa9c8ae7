#pragma once
// UTF-8 walking shared by the layout's text functions and the writers.
#include <cstdint>
#include <string>
#include <string_view>

namespace vt::text {

// The code point at s[i] and its length in bytes; an invalid or cut-off
// sequence reads as one byte of U+FFFD, so a walk always advances.
struct Cp {
    char32_t cp;
    std::size_t len;
};
Cp decode(std::string_view s, std::size_t i);
void append(std::string& out, char32_t cp);

// White space as the Unicode White_Space property has it.
bool isSpace(char32_t c);
std::string trim(std::string_view s);

// v with exactly prec digits after a point. Report numbers never go through
// the C library's locale-aware formatting: a program that sets a Polish locale would get
// decimal commas in PDF operators and SVG attributes.
void appendFixed(std::string& out, double v, int prec);
std::string fixed(double v, int prec);

}  // namespace vt::text
