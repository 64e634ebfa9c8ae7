/*
 * Converts between UTF-8 and wide strings one code point at a time, leaving the byte work to
 * decodeUtf8 and appendUtf8. The size of wchar_t decides whether code points above U+FFFF are
 * handled as surrogate pairs.
 */
#include "platform/wide.h"

#include "model/utf8.h"

namespace vt {

// Hand-rolled so the core can use it on every platform (tests included);
// invalid input becomes U+FFFD instead of failing.
std::wstring wide(std::string_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        Utf8Char c = decodeUtf8(s, i);
        i += c.len;
        char32_t cp = c.cp;
        if (cp >= 0x10000 && sizeof(wchar_t) == 2) {
            // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}

std::string narrow(std::wstring_view w) {
    std::string out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        char32_t cp = static_cast<char32_t>(w[i]);
        if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 &&
            w[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(w[i + 1]) - 0xDC00);
            // The low half is already part of cp and must not be read again.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace vt
