#pragma once
// The reader's check of canonical text: whether a value stands in the file
// exactly as the writer would write it, so a store may copy its bytes
// instead of building and writing it again. Defined in the class for the
// same reason as the scanner beneath it: the run loop calls it per sample.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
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
                if (plainRecord()) return true;
                [[fallthrough]];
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

    // The bytes from q that are digits. (Sixteen at a time by a mask was
    // slower: each token's end is where the next one starts, and the mask's
    // latency sits on that chain, while the processor runs ahead of a byte
    // loop.)
    [[gnu::always_inline]] static std::size_t digitRun(const char* q, const char* e) {
        const char* s = q;
        while (q < e && *q >= '0' && *q <= '9') ++q;
        return static_cast<std::size_t>(q - s);
    }

    // The bytes from q that a string holds as they stand and the writer
    // writes so: printable ASCII other than the quote, the backslash and the
    // characters the writer escapes (<, >, &, DEL).
    [[gnu::always_inline]] static std::size_t plainRun(const char* q, const char* e) {
        const char* s = q;
        while (q < e && kStringByte[static_cast<unsigned char>(*q)] == 0) ++q;
        return static_cast<std::size_t>(q - s);
    }

    // At a '{': a record of plain members (numbers, strings, true, false,
    // null) standing exactly as the writer writes it, checked with a cursor
    // of its own and nothing called per member. The samples and curve
    // points, millions of them, are such records; through canonSkip each
    // member cost a call or two with the cursor stored and loaded again.
    // On anything else (white space, a nested value, an escape or any
    // other byte the writer may write otherwise, keys out of order, a
    // number in another form, a fault) it returns false with p_ untouched,
    // and canonSkip reads the record the long way: so whatever this
    // accepts, canonSkip accepts too, with canon as it was, and every fault
    // is named by canonSkip as before.
    [[gnu::always_inline]] bool plainRecord() {
        if (depth_ >= kMaxJsonDepth) return false;
        const char* q = p_ + 1;
        const char* e = end_;
        if (q < e && *q == '}') {
            p_ = q + 1;
            return true;
        }
        std::string_view prev;
        bool alike = true;  // every key so far the same as the last record's there
        for (std::size_t i = 0;; ++i) {
            if (alike && i < keysSeen_ && e - q >= 16 && keys_[i].at(q)) {
                // The same bytes as a key checked before, quotes and colon
                // included: plain, and after the key before it.
                std::size_t n = keys_[i].len;
                prev = std::string_view(q + 1, n - 3);
                q += n;
            } else {
                alike = false;
                if (q >= e || *q != '"') return false;
                const char* k = ++q;
                q += plainRun(q, e);
                if (q >= e || *q != '"') return false;
                std::string_view name(k, static_cast<std::size_t>(q - k));
                if (i > 0 && !keyBefore(prev, name)) return false;
                prev = name;
                if (++q >= e || *q != ':') return false;
                ++q;
                // Remembered for the next record, which is most likely the
                // same kind; what follows i was another record's and goes.
                keysSeen_ = i < kKeysKept && keys_[i].set(k - 1, q) ? i + 1 : std::min(keysSeen_, i);
            }
            if (q >= e) return false;
            char c = *q;
            if (c == '"') {
                ++q;
                q += plainRun(q, e);
                if (q >= e || *q != '"') return false;
                ++q;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!plainNumber(q, e)) return false;
            } else if (c == 't' || c == 'n') {
                if (e - q < 4 || std::memcmp(q, c == 't' ? "true" : "null", 4) != 0) return false;
                q += 4;
            } else if (c == 'f') {
                if (e - q < 5 || std::memcmp(q, "false", 5) != 0) return false;
                q += 5;
            } else {
                return false;
            }
            if (q >= e) return false;
            if (*q == '}') {
                p_ = q + 1;
                return true;
            }
            if (*q != ',') return false;
            ++q;
        }
    }

    // A key as it stood in the last plain record, `"name":` and all, up to
    // sixteen bytes: compared as two words under a mask, no loop a byte.
    struct KeyText {
        std::uint64_t word[2] = {0, 0}, mask[2] = {0, 0};
        std::size_t len = 0;
        bool set(const char* b, const char* e) {
            len = static_cast<std::size_t>(e - b);
            if (len > 16) return false;
            unsigned char bytes[16] = {}, on[16] = {};
            std::memcpy(bytes, b, len);
            std::memset(on, 0xff, len);
            std::memcpy(word, bytes, 16);
            std::memcpy(mask, on, 16);
            return true;
        }
        // At least sixteen bytes readable at q.
        bool at(const char* q) const {
            std::uint64_t w[2];
            std::memcpy(w, q, 16);
            return (((w[0] ^ word[0]) & mask[0]) | ((w[1] ^ word[1]) & mask[1])) == 0;
        }
    };
    static constexpr std::size_t kKeysKept = 24;
    std::array<KeyText, kKeysKept> keys_{};
    // keys_[0, keysSeen_) are one record's keys in order, each checked plain
    // and after the one before it.
    std::size_t keysSeen_ = 0;

    // A number at q in the writer's own form, q then past it; false for
    // anything else, decided as canonNumberAt decides it (the writer itself
    // is never asked here: where canonNumberAt would ask, this says false).
    [[gnu::always_inline]] static bool plainNumber(const char*& at, const char* e) {
        const char* q = at;
        bool neg = *q == '-';
        if (neg) ++q;
        const char* ib = q;
        if (q < e && *q == '0') ++q;
        else q += digitRun(q, e);
        std::size_t intLen = static_cast<std::size_t>(q - ib), fracLen = 0;
        if (intLen == 0 || intLen > 15) return false;
        const char* fb = nullptr;
        if (q < e && *q == '.') {
            fb = ++q;
            q += digitRun(q, e);
            fracLen = static_cast<std::size_t>(q - fb);
            if (fracLen == 0) return false;
        }
        if (q < e && (*q == 'e' || *q == 'E' || (*q >= '0' && *q <= '9'))) return false;
        if (!fb) {
            if (neg && intLen == 1 && *ib == '0') return false;  // "-0" is no integer
        } else {
            if (q[-1] == '0') return false;
            int form;
            if (intLen == 1 && *ib == '0') {
                const char* f = fb;
                while (*f == '0') ++f;
                std::size_t sig = static_cast<std::size_t>(q - f);
                form = f - fb > 4 ? kMaybe : sig <= 15 ? kYes : sig <= 17 ? kMaybe : kNo;
            } else {
                std::size_t sig = intLen + fracLen;
                form = sig <= 15 ? kYes : sig <= 17 ? kMaybe : kNo;
            }
            if (form == kMaybe) form = fractionCanon(ib, intLen, fb, fracLen) == NumberCanon::yes ? kYes : kNo;
            if (form != kYes) return false;
        }
        at = q;
        return true;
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

    // A string's bytes, one look-up each: 0 canonical, 1 the closing quote,
    // 2 plain but escaped by the writer, 3 anything the full reader must see.
    static constexpr std::array<unsigned char, 256> kStringByte = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            if (c == '"') t[c] = 1;
            else if (c < 0x20 || c == '\\' || c >= 0x80) t[c] = 3;
            else if (c == '<' || c == '>' || c == '&' || c == 0x7f) t[c] = 2;
        }
        return t;
    }();

    // After the opening quote. Only plain printable ASCII the writer does not
    // escape counts as canonical; an escape or any other byte may be written
    // otherwise and is left to the writer.
    bool canonString(bool& canon) {
        const char* q = p_;
        while (q < end_) {
            unsigned char k = kStringByte[static_cast<unsigned char>(*q)];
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
