#pragma once
// The reader's check of canonical text: whether a value stands in the file
// exactly as the writer would write it, so a store may copy its bytes
// instead of building and writing it again. Defined in the class for the
// same reason as the scanner beneath it: the run loop calls it per sample.
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "store/json_scanner.h"
#include "store/number_canon.h"

namespace vt {

class CanonScanner : public JsonScanner {
public:
    using JsonScanner::JsonScanner;

protected:
    // skip(), also clearing `canon` unless the value's text is exactly what
    // the writer makes of it: compact, keys in ascending byte order, numbers
    // in the writer's own form, strings that need no escape. On any doubt it
    // is cleared: a value wrongly held canonical would be copied into the
    // next file as it stands, while one wrongly held not is only built and
    // written again. The faults and their positions are those of skip().
    bool canonSkip(bool& canon) {
        wsCanon(canon);
        if (p_ >= end_) return fail("nieoczekiwany koniec danych");
        if (deepHere()) {
            canon = false;  // kept as its text by the building reader
            return deepSkip();
        }
        switch (*p_) {
            case '{':
            case '[': {
                char close = *p_ == '{' ? '}' : ']';
                bool obj = close == '}';
                if (!enter()) return false;
                ++p_;
                wsCanon(canon);
                if (at(close)) {
                    ++p_;
                    --depth_;
                    return true;
                }
                std::string_view prev;
                bool first = true;
                for (;;) {
                    if (obj) {
                        wsCanon(canon);
                        if (!at('"')) return fail("oczekiwano klucza");
                        ++p_;
                        const char* k = p_;
                        if (!canonString(canon)) return false;
                        std::string_view name(k, static_cast<std::size_t>(p_ - 1 - k));
                        // Strictly ascending: a repeated key is written once.
                        if (!first && canon && !keyBefore(prev, name)) canon = false;
                        prev = name;
                        first = false;
                        wsCanon(canon);
                        if (!at(':')) return fail("oczekiwano ':'");
                        ++p_;
                    }
                    // Numbers and strings are nearly every value of a sample
                    // or a curve point: taken here, without the call.
                    wsCanon(canon);
                    char c = p_ < end_ ? *p_ : '\0';
                    if (c == '-' || (c >= '0' && c <= '9')) {
                        if (!canonNumberAt(canon)) return false;
                    } else if (c == '"') {
                        ++p_;
                        if (!canonString(canon)) return false;
                    } else if (!canonSkip(canon)) {
                        return false;
                    }
                    if (Next n = nextCanon(close, canon); n != Next::more) return n == Next::closed;
                }
            }
            case '"': ++p_; return canonString(canon);
            case 't': return literal("true", 4);
            case 'f': return literal("false", 5);
            case 'n': return literal("null", 4);
            default: return canonNumberAt(canon);
        }
    }

    // a < b in byte order; keys are short, a call to memcmp costs more.
    static bool keyBefore(std::string_view a, std::string_view b) {
        std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }

    // A number, checked as skip() checks it. The usual one (no exponent, a
    // handful of digits) is judged from its digits alone in one pass; any
    // other, or a fault, goes through the full scan, which names the fault
    // exactly as skip() does.
    bool canonNumberAt(bool& canon) {
        const char* s = p_;
        const char* q = p_;
        bool neg = q < end_ && *q == '-';
        if (neg) ++q;
        const char* ib = q;
        if (q < end_ && *q == '0') {
            ++q;
        } else {
            while (q < end_ && *q >= '0' && *q <= '9') ++q;
        }
        std::size_t intLen = static_cast<std::size_t>(q - ib), fracLen = 0;
        const char* fb = nullptr;
        bool simple = intLen > 0 && intLen <= 15;
        if (simple && q < end_ && *q == '.') {
            fb = ++q;
            while (q < end_ && *q >= '0' && *q <= '9') ++q;
            fracLen = static_cast<std::size_t>(q - fb);
            simple = fracLen > 0;
        }
        // An exponent, or "01" (which the full scan names as the fault).
        if (simple && q < end_ && (*q == 'e' || *q == 'E' || (*q >= '0' && *q <= '9'))) simple = false;
        if (!simple) {
            bool isInt, fast;
            double d;
            if (!scanNumber(s, isInt, fast, d)) return false;
            if (!fast && !toDouble(s, d)) return false;
            if (canon) canon = canonical(s, d);
            return true;
        }
        p_ = q;
        if (!canon) return true;
        int form;
        if (!fb) {
            form = neg && intLen == 1 && *ib == '0' ? kNo : kYes;  // "-0" is no integer
        } else if (q[-1] == '0') {
            form = kNo;
        } else {
            std::size_t sig;
            if (intLen == 1 && *ib == '0') {
                const char* f = fb;
                while (*f == '0') ++f;
                sig = static_cast<std::size_t>(q - f);
                form = f - fb > 4 ? kMaybe : sig <= 15 ? kYes : sig <= 17 ? kMaybe : kNo;
            } else {
                sig = intLen + fracLen;
                form = sig <= 15 ? kYes : sig <= 17 ? kMaybe : kNo;
            }
        }
        if (form == kMaybe) {
            // Decided from the digits and the double where it can be, the
            // writer asked only where that is unsure.
            NumberCanon c = fractionCanon(ib, intLen, fb, fracLen);
            if (c != NumberCanon::unsure) {
                form = c == NumberCanon::yes ? kYes : kNo;
            } else {
                double d;
                auto r = std::from_chars(s, p_, d, std::chars_format::general);
                form = r.ec == std::errc() && r.ptr == p_ && canonical(s, d) ? kYes : kNo;
            }
        }
        if (form != kYes) canon = false;
        return true;
    }

    // Whether the number text [s, p_), read as d, is what the writer makes
    // of d (asked of the writer itself). Whole numbers only where a double
    // and an integer read from them are written alike.
    bool canonical(const char* s, double d) const {
        std::string_view text(s, static_cast<std::size_t>(p_ - s));
        if (text.find_first_of(".eE") == std::string_view::npos) return canonNumber(s, p_) == kYes;
        char buf[32];
        char* e = formatJsonNumber(buf, d);
        return e && std::string_view(buf, static_cast<std::size_t>(e - buf)) == text;
    }

    static bool isWs(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    // Canonical text has no white space: one look, and the full skip only
    // where there is some.
    [[gnu::always_inline]] void wsCanon(bool& canon) {
        if (p_ < end_ && isWs(*p_)) {
            canon = false;
            ws();
        }
    }
    [[gnu::always_inline]] Next nextCanon(char close, bool& canon) {
        if (p_ < end_) {
            if (*p_ == ',') {
                ++p_;
                return Next::more;
            }
            if (*p_ == close) {
                ++p_;
                --depth_;
                return Next::closed;
            }
            if (isWs(*p_)) canon = false;
        }
        return next(close);
    }

    // After the opening quote. Only plain printable ASCII the writer does not
    // escape counts as canonical; an escape or any other byte may be written
    // otherwise and is left to the writer.
    bool canonString(bool& canon) {
        // One look-up a byte: 0 canonical, 1 the closing quote, 2 plain but
        // escaped by the writer, 3 anything the full reader must see.
        static constexpr auto kClass = [] {
            std::array<unsigned char, 256> t{};
            for (int c = 0; c < 256; ++c) {
                if (c == '"') t[c] = 1;
                else if (c < 0x20 || c == '\\' || c >= 0x80) t[c] = 3;
                else if (c == '<' || c == '>' || c == '&' || c == 0x7f) t[c] = 2;
            }
            return t;
        }();
        const char* q = p_;
        while (q < end_) {
            unsigned char k = kClass[static_cast<unsigned char>(*q)];
            if (k == 0) {
                ++q;
            } else if (k == 1) {
                p_ = q + 1;
                return true;
            } else if (k == 2) {
                canon = false;
                ++q;
            } else {
                break;
            }
        }
        p_ = q;
        canon = false;
        return stringBody(nullptr);
    }

    // [s, e) is a number the grammar accepts. Canonical are the forms the
    // writer gives every value read from them, as doubles or as integers:
    // whole numbers of up to 15 digits (exact either way), and fractions
    // without exponent or trailing zero, from 1e-5 (well clear of the
    // writer's switch to an exponent) to below 1e15. With up to 15
    // significant digits such a fraction is the only text of its double that
    // short, hence its shortest (yes); with 16 or 17 it is only if the
    // shortest form says so (maybe, as is any exponent form); more are
    // never the shortest. "-0" is not.
    enum { kNo, kYes, kMaybe };
    static int canonNumber(const char* s, const char* e) {
        const char* q = s;
        if (*q == '-') {
            ++q;
            if (e - q == 1 && *q == '0') return kNo;
        }
        const char* ib = q;
        while (q < e && *q >= '0' && *q <= '9') ++q;
        std::size_t intLen = static_cast<std::size_t>(q - ib);
        if (q == e) return intLen <= 15 ? kYes : kNo;
        if (*q != '.') return kMaybe;
        if (intLen > 15) return kNo;
        const char* fb = ++q;
        while (q < e && *q >= '0' && *q <= '9') ++q;
        if (q != e) return kMaybe;
        if (q == fb || q[-1] == '0') return kNo;
        std::size_t sig;
        if (intLen == 1 && *ib == '0') {
            const char* f = fb;
            while (f < e && *f == '0') ++f;
            if (f - fb > 4) return kMaybe;
            sig = static_cast<std::size_t>(e - f);
        } else {
            sig = intLen + static_cast<std::size_t>(e - fb);
        }
        return sig <= 15 ? kYes : sig <= 17 ? kMaybe : kNo;
    }
};

}  // namespace vt
