#include "catalog/catalog_text.h"

#include "model/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vt {

namespace {

// Decodes one code point at s[i]; a malformed byte stands for itself (as
// U+FFFD would, but without changing the byte when copied through).
char32_t decode(std::string_view s, std::size_t& i) {
    if (utf8SequenceLength(s, i) != 0) {
        Utf8Char c = decodeUtf8(s, i);
        i += c.len;
        return c.cp;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    ++i;
    return 0xDC00 | c;  // a lone surrogate value marks a raw byte
}

void encode(std::string& out, char32_t cp) {
    if ((cp & 0xFFFFFF00) == 0xDC00) {
        out += static_cast<char>(cp & 0xFF);
    } else {
        appendUtf8(out, cp);
    }
}

char32_t lowerCp(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c < 0x100) return c;
    if (c == 0x130) return 'i';
    if ((c <= 0x137 || (c >= 0x14A && c <= 0x177)) && c % 2 == 0) return c + 1;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1) return c + 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x1E00 && c <= 0x1E95) ||
         (c >= 0x1EA0 && c <= 0x1EFF)) &&
        c % 2 == 0)
        return c + 1;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
    return c;
}

bool isDigitCp(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9) ||
           (c >= 0x966 && c <= 0x96F) || (c >= 0xFF10 && c <= 0xFF19);
}

// Letters by Unicode's classes, as far as they matter for vehicle names:
// exact for Latin, Greek and Cyrillic; other scripts count as letters,
// punctuation, symbols, marks and spaces as separators.
bool isLetterCp(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if ((c & 0xFFFFFF00) == 0xDC00) return false;  // raw byte
    if (c < 0x100) return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    if (c <= 0x2C1) return true;
    if (c < 0x370) return (c >= 0x2C6 && c <= 0x2D1) || (c >= 0x2E0 && c <= 0x2E4) || c == 0x2EC || c == 0x2EE;
    if (c < 0x400) return c != 0x375 && c != 0x37E && c != 0x384 && c != 0x385 && c != 0x387 && c != 0x3F6;
    if (c < 0x530) return !(c >= 0x482 && c <= 0x489);
    if (c >= 0x2000 && c <= 0x2BFF) return c == 0x2071 || c == 0x207F || (c >= 0x2090 && c <= 0x209C);
    if (c >= 0x2E00 && c <= 0x2FFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return c == 0x3005 || c == 0x3006 || (c >= 0x3031 && c <= 0x3035);
    if (c >= 0xD800 && c <= 0xF8FF) return false;
    if (c >= 0xFE00 && c <= 0xFE6F) return false;
    if (c == 0xFEFF) return false;
    if (c >= 0xFF00 && c <= 0xFFEF)
        return (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0xFF66 && c <= 0xFFDC);
    if (c >= 0xFFF0 && c <= 0xFFFF) return false;
    if (c >= 0x1F000 && c <= 0x1FFFF) return false;
    // Combining marks of the common blocks are not letters.
    if ((c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
        (c >= 0x20D0 && c <= 0x20FF))
        return false;
    return true;
}

bool isSpaceCp(char32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0x1680;
}

}  // namespace

std::string lowerText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++i;
            continue;
        }
        encode(out, lowerCp(decode(s, i)));
    }
    return out;
}

std::string trimCatalog(std::string_view s) { return std::string(trimCatalogView(s)); }

std::string_view trimCatalogView(std::string_view s) {
    auto asciiBlank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // Most cells are plain ASCII with nothing or blanks around them.
    if (s.empty() || (static_cast<unsigned char>(s.front()) < 0x80 && static_cast<unsigned char>(s.back()) < 0x80)) {
        std::size_t b = 0, e = s.size();
        while (b < e && asciiBlank(static_cast<unsigned char>(s[b]))) ++b;
        while (e > b && asciiBlank(static_cast<unsigned char>(s[e - 1]))) --e;
        if (b == e || (static_cast<unsigned char>(s[b]) < 0x80 && static_cast<unsigned char>(s[e - 1]) < 0x80))
            return s.substr(b, e - b);
    }
    std::size_t b = 0, e = s.size();
    while (b < e) {
        std::size_t i = b;
        if (!isSpaceCp(decode(s, i))) break;
        b = i;
    }
    while (e > b) {
        // Step back to the start of the last code point.
        std::size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && e - start < 4) --start;
        std::size_t i = start;
        char32_t cp = decode(s, i);
        if (i != e || !isSpaceCp(cp)) break;
        e = start;
    }
    return s.substr(b, e - b);
}

double catNumber(std::string_view text, double max) {
    std::string t = trimCatalog(text);
    for (char& c : t)
        if (c == ',') c = '.';
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (first != last && *first == '+') ++first;  // from_chars refuses a leading plus
    // A negative number is unknown anyway, and "+-1" is no number at all.
    if (first == last || *first == '-' || *first == '+') return 0;
    double v = 0;
    auto [p, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || p != last || !std::isfinite(v) || v <= 0 || v > max) return 0;
    return v;
}

namespace {

// The base letter of every accented Latin letter, so that a make typed
// without its accents ("skoda", "citroen", "megane", as a Polish user types
// them) finds "Škoda", "Citroën" and "Mégane"; the Polish letters were the first
// of these and fold the same way as before. Letters that are two letters in
// plain spelling ("æ", "ß", "œ", "ĳ", "ǆ") become both. From the canonical
// decompositions of Unicode, by hand for the letters with a stroke or a hook,
// which have none. '.' marks a code point that stays as it is, '*' one of the
// two-letter spellings.
constexpr char kLatinBase[] =  // U+00C0 .. U+024F
    "aaaaaa*ceeeeiiiidnooooo.ouuuuy**"
    "aaaaaa*ceeeeiiiidnooooo.ouuuuy*y"
    "aaaaaaccccccccddddeeeeeeeeeegggg"
    "gggghhhhiiiiiiiiii**jjkkklllllll"
    "lllnnnnnnnnnoooooo**rrrrrrssssss"
    "ssttttttuuuuuuuuuuuuwwyyyzzzzzzs"
    "bbbb...ccdddd....ffg...ikkl..nno"
    "oo..pp.....ttttuu.vyyzz........."
    "....*********aaiioouuuuuuuuuu.aa"
    "aa**ggggkkoooo..j***gg..nnaa**oo"
    "aaaaeeeeiiiioooorrrruuuusstt..hh"
    ".d....aaeeooooooooyylntj..acclt."
    "...bu.eejj..rryy";
constexpr char kLatinAdditional[] =  // U+1E00 .. U+1EFF (Vietnamese and others)
    "aabbbbbbccddddddddddeeeeeeeeeeff"
    "gghhhhhhhhhhiiiikkkkkkllllllllmm"
    "mmmmnnnnnnnnoooooooopppprrrrrrrr"
    "ssssssssssttttttttuuuuuuuuuuvvvv"
    "wwwwwwwwwwxxxxyyzzzzzzhtwy....*."
    "aaaaaaaaaaaaaaaaaaaaaaaaeeeeeeee"
    "eeeeeeeeiiiioooooooooooooooooooo"
    "oooouuuuuuuuuuuuuuyyyyyyyy......";
static_assert(sizeof kLatinBase == 0x250 - 0xC0 + 1 && sizeof kLatinAdditional == 0x100 + 1);

const char* latinFold(char32_t cp) {
    static constexpr const char* kSingle[] = {
        "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    };
    char c;
    if (cp >= 0xC0 && cp < 0x250) c = kLatinBase[cp - 0xC0];
    else if (cp >= 0x1E00 && cp < 0x1F00) c = kLatinAdditional[cp - 0x1E00];
    else return nullptr;
    if (c >= 'a' && c <= 'z') return kSingle[c - 'a'];
    if (c == '.') return nullptr;
    switch (cp) {
        case 0xC6: case 0xE6: case 0x1E2: case 0x1E3: case 0x1FC: case 0x1FD: return "ae";
        case 0xDE: case 0xFE: return "th";
        case 0xDF: case 0x1E9E: return "ss";
        case 0x132: case 0x133: return "ij";
        case 0x152: case 0x153: return "oe";
        case 0x1C4: case 0x1C5: case 0x1C6: case 0x1F1: case 0x1F2: case 0x1F3: return "dz";
        case 0x1C7: case 0x1C8: case 0x1C9: return "lj";
        case 0x1CA: case 0x1CB: case 0x1CC: return "nj";
        default: return nullptr;
    }
}

}  // namespace

void CatalogNormalizer::feed(std::string_view text) {
    // Room for the worst case, written through a pointer: a blank and
    // "volkswagen" for two input bytes is the most any input grows.
    const std::size_t base = out_.size();
    out_.resize(base + text.size() * 6 + 2);
    char* p = out_.data() + base;
    bool inWord = false;
    const char* wordStart = p;
    // "vw" is spelled out as the letters come out, after case and accents
    // are folded ("Vŵ" is "vw" too), so folding a folded text changes
    // nothing: a "v" just written in this word followed by a "w".
    auto alias = [&] {
        if (!(inWord && p > wordStart && p[-1] == 'v')) return false;
        std::memcpy(p - 1, "volkswagen", 10);
        p += 9;
        return true;
    };
    auto emit = [&](char32_t cp) {
        if (!inWord && started_) *p++ = ' ';
        if (!inWord) wordStart = p;
        started_ = inWord = true;
        if (cp == 'w' && alias()) return;
        if (cp < 0x80) {
            *p++ = static_cast<char>(cp);
        } else {
            std::string tmp;
            encode(tmp, cp);
            for (char k : tmp) *p++ = k;
        }
    };
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // ASCII, the bulk of every catalog, without decoding.
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                if (!inWord && started_) *p++ = ' ';
                if (!inWord) wordStart = p;
                started_ = inWord = true;
                if (c == 'w' && alias()) {
                    ++i;
                    continue;
                }
                *p++ = static_cast<char>(c);
            } else {
                inWord = false;
            }
            ++i;
            continue;
        }
        char32_t cp = lowerCp(decode(text, i));
        // Combining accents (text typed or exported in decomposed form) are
        // dropped inside the word they mark, as a precomposed letter's are.
        if (cp >= 0x300 && cp <= 0x36F) continue;
        if (const char* folded = latinFold(cp)) {
            for (; *folded; ++folded) emit(static_cast<char32_t>(*folded));
            continue;
        }
        if (isLetterCp(cp) || isDigitCp(cp)) emit(cp);
        else inWord = false;
    }
    out_.resize(static_cast<std::size_t>(p - out_.data()));
}

std::string normalizedCatalog(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    CatalogNormalizer(out).feed(text);
    return out;
}

std::string catalogDrive(std::string_view text) {
    std::string t = lowerText(text);
    auto has = [&](const char* w) { return t.find(w) != std::string::npos; };
    if (has("all wheel") || has("all-wheel") || has("four wheel") || has("four-wheel") || has("awd") || has("4wd") ||
        has("4x4"))
        return "AWD";
    if (has("front") || t == "fwd") return "FWD";
    if (has("rear") || t == "rwd") return "RWD";
    return "";
}

std::string catFixed(double x, int decimals) {
    if (!std::isfinite(x)) return std::isnan(x) ? "NaN" : (x > 0 ? "+Inf" : "-Inf");
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

std::string catShortest(double x) {
    if (!std::isfinite(x)) return std::isnan(x) ? "NaN" : (x > 0 ? "+Inf" : "-Inf");
    if (x == std::floor(x) && std::abs(x) < 1e6) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(x));
        // A negative zero keeps its sign: it is what the source text held.
        if (x == 0 && std::signbit(x)) return "-0";
        return std::string(buf, r.ptr);
    }
    char sci[64];
    auto r = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific);
    std::string s(sci, r.ptr);
    auto e = s.find('e');
    int exp = std::stoi(s.substr(e + 1));
    // Plain digits from 1e-4 up to below 1e6, an exponent outside that span.
    if (exp < -4 || exp >= 6) {
        std::string mant = s.substr(0, e);
        char buf[16];
        std::snprintf(buf, sizeof buf, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        return mant + buf;
    }
    char fx[400];
    auto f = std::to_chars(fx, fx + sizeof fx, x, std::chars_format::fixed);
    return std::string(fx, f.ptr);
}

}  // namespace vt
