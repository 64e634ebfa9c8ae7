#include "view/text_width.h"

#include <cmath>
#include <string_view>

namespace vt::view {

namespace {

// Decodes one UTF-8 sequence at `i` (moved past it); a malformed byte
// counts as one character of the widest class.
char32_t next(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n);
    return c;
}

// The Latin letters with a diacritic the program's texts use, as their base
// letter (the accent does not widen the advance).
char32_t baseOf(char32_t c) {
    switch (c) {
        case U'ą': return U'a';
        case U'ć': return U'c';
        case U'ę': return U'e';
        case U'ł': return U'l';
        case U'ń': return U'n';
        case U'ó': return U'o';
        case U'ś': return U's';
        case U'ź': case U'ż': return U'z';
        case U'Ą': return U'A';
        case U'Ć': return U'C';
        case U'Ę': return U'E';
        case U'Ł': return U'L';
        case U'Ń': return U'N';
        case U'Ó': return U'O';
        case U'Ś': return U'S';
        case U'Ź': case U'Ż': return U'Z';
        default: return c;
    }
}

// Advances in hundredths of the em, per ASCII letter from ' ' to '~': the
// wider of Segoe UI and Liberation Sans (the face Wine puts in its place,
// with Arial's metrics), regular and semibold, rounded up.
constexpr unsigned char kRegular[95] = {
    30, 30, 38, 58, 58, 90, 69, 21, 36, 36, 41, 70, 30, 40, 30, 38,   //  !"#$%&'()*+,-./
    58, 58, 58, 58, 58, 58, 58, 58, 58, 58, 30, 30, 70, 70, 70, 58,   // 0-9 :;<=>?
    102, 69, 69, 74, 74, 69, 63, 80, 75, 30, 52, 69, 58, 93, 77, 80,  // @A-O
    69, 80, 74, 69, 63, 74, 69, 97, 69, 69, 63, 30, 38, 30, 60, 58,   // P-Z [\]^_
    36, 58, 62, 52, 62, 58, 35, 62, 60, 25, 25, 53, 25, 91, 60, 62,   // `a-o
    62, 62, 37, 52, 37, 60, 52, 78, 52, 52, 52, 36, 30, 36, 70};      // p-z {|}~
constexpr unsigned char kSemibold[95] = {
    30, 35, 49, 58, 58, 90, 74, 26, 36, 36, 41, 70, 30, 40, 30, 38,
    58, 58, 58, 58, 58, 58, 58, 58, 58, 58, 35, 35, 70, 70, 70, 63,
    102, 74, 74, 77, 77, 72, 66, 82, 78, 31, 58, 74, 63, 96, 80, 83,
    70, 83, 77, 72, 66, 77, 72, 100, 72, 72, 66, 35, 38, 35, 60, 58,
    36, 58, 64, 58, 64, 58, 36, 64, 63, 30, 30, 58, 30, 95, 63, 64,
    64, 64, 41, 58, 38, 63, 58, 80, 58, 58, 52, 40, 30, 40, 70};

int advance(char32_t c, bool bold) {
    c = baseOf(c);
    if (c >= 0x20 && c < 0x7F) return (bold ? kSemibold : kRegular)[c - 0x20];
    int a;
    switch (c) {
        case U'°': a = 42; break;
        case U'·': a = 30; break;
        case U'−': case U'×': a = 70; break;
        case U'–': a = 58; break;
        default: a = 100;  // "…", "—" and anything not listed: a full em
    }
    return bold ? a * 105 / 100 : a;
}

double widthOf(std::string_view s, TextFont f) {
    FontSpec spec = fontSpec(f);
    bool bold = spec.weight >= 550;
    double w = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = next(s, i);
        // Each advance at most half a pixel over its exact size.
        w += spec.height * advance(c, bold) / 100.0 + 0.5;
    }
    return w;
}

}  // namespace

FontSpec fontSpec(TextFont f) {
    switch (f) {
        case TextFont::Control: return {16, 400};
        case TextFont::Small: return {13, 400};
        case TextFont::Value: return {19, 600};
        case TextFont::Button: return {15, 600};
        case TextFont::Title: return {20, 650};
        case TextFont::PanelLabel: return {14, 600};
        // The live screen's figures and state line (grown by a factor there).
        case TextFont::Live64: return {64, 750};
        case TextFont::Live46: return {46, 650};
    }
    return {};
}

int textWidth(std::string_view utf8, TextFont f) { return static_cast<int>(std::ceil(widthOf(utf8, f))); }

std::string fitWithEllipsis(std::string_view utf8, TextFont f, int room) {
    if (textWidth(utf8, f) <= room) return std::string(utf8);
    constexpr std::string_view kEllipsis = "…";
    double dots = widthOf(kEllipsis, f);
    if (dots > room) return {};
    double used = dots;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t at = i;
        double w = widthOf(utf8.substr(at, (next(utf8, i), i) - at), f);
        // The sum in another order than textWidth's: a hair of rounding
        // must not drop a character that fits.
        if (std::ceil(used + w - 1e-9) > room) break;
        used += w;
        keep = i;
    }
    std::string out(utf8.substr(0, keep));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + std::string(kEllipsis);
}

}  // namespace vt::view
