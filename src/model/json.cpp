/*
 * Measures the nesting of raw JSON text, wraps over-deep text as opaque binary, and reads record
 * fields without throwing on a wrong type. The keyed num, str and isTrue go through get, so a
 * missing key, a non-object record and a mistyped value all end as 0, an empty string or false.
 * val is the strict counterpart for typed text: it returns an error instead of a default.
 */
#include "model/json.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace vt {

int jsonDepth(std::string_view text, int stopAbove) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The escaped character is skipped, so the quote in \" does not end the string; a
            // trailing backslash merely ends the loop.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove) return deepest;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            // Stray closers never take depth below zero: "]][" still measures 1.
            --depth;
        }
    }
    return deepest;
}

Json keptJson(std::string_view text) {
    return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kKeptJsonSubtype);
}

bool isKeptJson(const Json& v) {
    return v.is_binary() && v.get_binary().has_subtype() && v.get_binary().subtype() == kKeptJsonSubtype;
}

double num(const Json& v) {
    switch (v.type()) {
        case Json::value_t::number_float: return v.get<double>();
        case Json::value_t::number_integer: return static_cast<double>(v.get<std::int64_t>());
        // Kept apart from the signed case, since a value above the int64 maximum would turn
        // negative there.
        case Json::value_t::number_unsigned: return static_cast<double>(v.get<std::uint64_t>());
        default: return 0;
    }
}

const Json& get(const Json& rec, std::string_view key) {
    static const Json null;
    if (!rec.is_object()) return null;
    auto it = rec.find(key);
    // Refers into rec without copying, so the result is valid only while rec lives unchanged.
    return it == rec.end() ? null : *it;
}

double num(const Json& rec, std::string_view key) { return num(get(rec, key)); }

bool has(const Json& rec, std::string_view key) { return rec.is_object() && rec.contains(key); }

std::string str(const Json& rec, std::string_view key) {
    const Json& v = get(rec, key);
    return v.is_string() ? v.get<std::string>() : std::string();
}

bool isTrue(const Json& rec, std::string_view key) {
    const Json& v = get(rec, key);
    return v.is_boolean() && v.get<bool>();
}

Result<double> val(std::string_view text) {
    static const char* kMsg = "Uzupełnij poprawnie parametry liczbowe";
    std::string s(text);
    auto isBlank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    s = s.substr(b, e - b);
    for (char& c : s)
        if (c == ',') c = '.';
    if (s.empty()) return fail(kMsg);
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+') {  // from_chars refuses a leading plus
        ++first;
        // Without this test "+-5" would be read as -5.
        if (first == last || *first == '-') return fail(kMsg);
    }
    double out = 0;
    auto [p, ec] = std::from_chars(first, last, out, std::chars_format::general);
    // p != last refuses trailing text such as "12 km" or "1.234.5"; isfinite refuses "inf" and
    // "nan", which from_chars accepts.
    if (ec != std::errc() || p != last || !std::isfinite(out)) return fail(kMsg);
    return out;
}

}  // namespace vt
