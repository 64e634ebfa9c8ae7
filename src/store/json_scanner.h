#pragma once
// The lexical layer of the database reader: whitespace, strings, numbers and
// generic JSON values read straight from the text, each fault named with its
// byte position. What the database's records look like is the reader's
// business (db_reader.cpp); this layer knows only JSON.
//
// Everything is defined in the class, and the header is included by the
// reader alone: the sample loop calls these functions millions of times per
// load and they must inline into it.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "model/error.h"
#include "model/json.h"
#include "model/json_io.h"
#include "model/utf8.h"
#include "store/db_format.h"

namespace vt {

class JsonScanner {
public:
    explicit JsonScanner(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // A fault of the JSON grammar carries kNotJsonText; one of the shape
    // (a JSON text that is no database) carries no code.
    Error error() const { return Error{error_, syntax_ ? kNotJsonText : 0}; }

protected:
    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
    // What a container nested past kMaxJsonDepth becomes: a fault, or (in a
    // database, where an older version may have stored one) its text kept
    // as it is, checked without recursion.
    bool keepDeep_ = false;
    bool syntax_ = false;
    std::string error_;  // the first fault; later ones would only be its echoes
    std::string key_;    // scratch for keys with escapes

    bool fail(const char* what) {
        if (error_.empty()) {
            error_ = "nieprawidłowy JSON (bajt " + std::to_string(p_ - begin_) + "): " + what;
            syntax_ = true;
        }
        return false;
    }

    void ws() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool at(char c) const { return p_ < end_ && *p_ == c; }
    bool expect(char c, const char* what) {
        ws();
        if (!at(c)) return fail(what);
        ++p_;
        return true;
    }
    bool literal(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0)
            return fail("nieoczekiwany znak");
        p_ += n;
        return true;
    }
    bool enter() {
        if (++depth_ > kMaxJsonDepth) return tooDeep();
        return true;
    }
    bool tooDeep() {
        static const std::string what =
            "zbyt głębokie zagnieżdżenie (ponad " + std::to_string(kMaxJsonDepth) + " poziomów)";
        return fail(what.c_str());
    }
    // At a '{' or '[' that would nest past the limit.
    bool deepHere() const { return depth_ >= kMaxJsonDepth && p_ < end_ && (*p_ == '{' || *p_ == '['); }

    // One whole value from p_ with its nesting on a heap stack instead of
    // the call stack: any depth the text has costs memory, never the stack.
    bool skipNested() {
        std::string closers;
        auto member = [&] {
            ws();
            if (!at('"')) return fail("oczekiwano klucza");
            ++p_;
            return stringBody(nullptr) && expect(':', "oczekiwano ':'");
        };
        for (;;) {
            ws();
            if (p_ >= end_) return fail("nieoczekiwany koniec danych");
            char c = *p_;
            bool closedAtOnce = false;
            if (c == '{' || c == '[') {
                char close = c == '{' ? '}' : ']';
                ++p_;
                ws();
                if (at(close)) {
                    ++p_;
                    closedAtOnce = true;
                } else {
                    closers += close;
                    if (close == '}' && !member()) return false;
                    continue;  // the first value inside
                }
            }
            if (!closedAtOnce) {
                bool ok;
                switch (c) {
                    case '"': ++p_; ok = stringBody(nullptr); break;
                    case 't': ok = literal("true", 4); break;
                    case 'f': ok = literal("false", 5); break;
                    case 'n': ok = literal("null", 4); break;
                    default: {
                        double d;
                        ok = number(d);
                    }
                }
                if (!ok) return false;
            }
            // After a value: close what ends here, or go on after a comma.
            for (;;) {
                if (closers.empty()) return true;
                ws();
                char close = closers.back();
                if (at(',')) {
                    ++p_;
                    if (close == '}' && !member()) return false;
                    break;
                }
                if (!at(close)) return fail(close == '}' ? "oczekiwano ',' lub '}'" : "oczekiwano ',' lub ']'");
                ++p_;
                closers.pop_back();
            }
        }
    }
    // A container past the limit: kept as its text, or refused.
    bool deepValue(Json& out) {
        if (!keepDeep_) return tooDeep();
        const char* s = p_;
        if (!skipNested()) return false;
        out = keptJson(std::string_view(s, static_cast<std::size_t>(p_ - s)));
        return true;
    }
    bool deepSkip() { return keepDeep_ ? skipNested() : tooDeep(); }

    // At the opening bracket of a nested container: steps in; `empty` when
    // it closes at once, which also leaves it again.
    bool open(char close, bool& empty) {
        if (!enter()) return false;
        ++p_;
        ws();
        empty = at(close);
        if (empty) {
            ++p_;
            --depth_;
        }
        return true;
    }

    enum class Next { more, closed, fault };
    // After a member or an element: a comma means more follow, the closing
    // bracket ends the container and leaves it.
    Next next(char close) {
        ws();
        if (at(',')) {
            ++p_;
            return Next::more;
        }
        if (at(close)) {
            ++p_;
            --depth_;
            return Next::closed;
        }
        fail(close == '}' ? "oczekiwano ',' lub '}'" : "oczekiwano ',' lub ']'");
        return Next::fault;
    }

    // Strings ---------------------------------------------------------------

    static bool plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c < 0x80; }

    bool hex4(unsigned& v) {
        if (end_ - p_ < 4) return fail("niepełna sekwencja \\u");
        v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = p_[i];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else return fail("nieprawidłowa sekwencja \\u");
        }
        p_ += 4;
        return true;
    }

    // The rest of a string after its opening quote, appended to out (or only
    // checked when out is null). Broken UTF-8 and lone surrogates become
    // U+FFFD: the text stays readable and the writer's output stays valid.
    bool stringBody(std::string* out) {
        for (;;) {
            const char* run = p_;
            while (p_ < end_ && plain(static_cast<unsigned char>(*p_))) ++p_;
            if (out) out->append(run, static_cast<std::size_t>(p_ - run));
            if (p_ >= end_) return fail("niezakończony tekst");
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return fail("znak sterujący w tekście");
            if (c >= 0x80) {
                std::size_t n = utf8SequenceLength(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
                if (n == 0) {
                    if (out) *out += "\xEF\xBF\xBD";
                    ++p_;
                } else {
                    if (out) out->append(p_, n);
                    p_ += n;
                }
                continue;
            }
            // backslash
            ++p_;
            if (p_ >= end_) return fail("niezakończony tekst");
            char e = *p_++;
            char plainEsc = 0;
            switch (e) {
                case '"': plainEsc = '"'; break;
                case '\\': plainEsc = '\\'; break;
                case '/': plainEsc = '/'; break;
                case 'b': plainEsc = '\b'; break;
                case 'f': plainEsc = '\f'; break;
                case 'n': plainEsc = '\n'; break;
                case 'r': plainEsc = '\r'; break;
                case 't': plainEsc = '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned lo = 0;
                        if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
                            const char* save = p_;
                            p_ += 2;
                            if (!hex4(lo)) return false;
                            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                            } else {
                                p_ = save;  // the next escape stands on its own
                                cp = 0xFFFD;
                            }
                        } else {
                            cp = 0xFFFD;
                        }
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        cp = 0xFFFD;
                    }
                    if (out) appendUtf8(*out, cp);
                    continue;
                }
                default: --p_; return fail("nieprawidłowa sekwencja ucieczki");
            }
            if (out) *out += plainEsc;
        }
    }

    bool string(std::string& out) {
        ws();
        if (!at('"')) return fail("oczekiwano tekstu");
        ++p_;
        return stringBody(&out);
    }

    // An object key; without escapes it is a view into the text itself.
    bool key(std::string_view& k) {
        ws();
        if (!at('"')) return fail("oczekiwano klucza");
        ++p_;
        const char* s = p_;
        while (p_ < end_ && plain(static_cast<unsigned char>(*p_))) ++p_;
        if (p_ < end_ && *p_ == '"') {
            k = std::string_view(s, static_cast<std::size_t>(p_ - s));
            ++p_;
        } else {
            p_ = s;
            key_.clear();
            if (!stringBody(&key_)) return false;
            k = key_;
        }
        return expect(':', "oczekiwano ':'");
    }

    // Numbers ---------------------------------------------------------------

    // Scans one number by the JSON grammar; isInt when it has neither a
    // fraction nor an exponent. On the way it gathers what the fast path
    // needs: with at most 15 significant digits and a power of ten up to 22
    // both operands are exact doubles, so one multiplication or division is
    // correctly rounded and gives the same double as a full parser (Clinger).
    bool scanNumber(const char*& s, bool& isInt, bool& fast, double& value) {
        static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        s = p_;
        isInt = true;
        bool neg = false;
        if (at('-')) {
            neg = true;
            ++p_;
        }
        std::uint64_t m = 0;
        int digits = 0, frac = 0;
        auto digit = [&](char c) {
            if (m != 0 || c != '0') {
                if (++digits <= 15) m = m * 10 + static_cast<unsigned>(c - '0');
            }
        };
        if (!(p_ < end_ && *p_ >= '0' && *p_ <= '9')) return fail("nieprawidłowa liczba");
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') digit(*p_++);
        }
        if (at('.')) {
            isInt = false;
            ++p_;
            if (!(p_ < end_ && *p_ >= '0' && *p_ <= '9')) return fail("nieprawidłowa liczba");
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
                digit(*p_++);
                ++frac;
            }
        }
        long exp = 0;
        if (at('e') || at('E')) {
            isInt = false;
            ++p_;
            bool eneg = false;
            if (at('+') || at('-')) eneg = *p_++ == '-';
            if (!(p_ < end_ && *p_ >= '0' && *p_ <= '9')) return fail("nieprawidłowa liczba");
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
                if (exp < 100000) exp = exp * 10 + (*p_ - '0');
                ++p_;
            }
            if (eneg) exp = -exp;
        }
        long e10 = exp - frac;
        fast = digits <= 15 && e10 >= -22 && e10 <= 22;
        if (fast) {
            double d = static_cast<double>(m);
            d = e10 < 0 ? d / kPow10[-e10] : d * kPow10[e10];
            value = neg ? -d : d;
        }
        return true;
    }

    bool scanNumber(const char*& s, bool& isInt) {
        bool fast;
        double v;
        return scanNumber(s, isInt, fast, v);
    }

    bool toDouble(const char* s, double& out) {
        auto r = std::from_chars(s, p_, out, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range && r.ptr == p_) {
            // from_chars says neither which way nor leaves a value: an
            // underflow reads as zero, an overflow would be an infinity.
            if (decimalMagnitude(s) >= 0) return fail("liczba poza zakresem");
            out = *s == '-' ? -0.0 : 0.0;
            return true;
        }
        if (r.ec != std::errc() || r.ptr != p_) return fail("nieprawidłowa liczba");
        return true;
    }

    // The power of ten of the first significant digit of a scanned number.
    long decimalMagnitude(const char* q) const {
        if (*q == '-') ++q;
        long intDigits = 0, lead = 0, exp = 0;
        bool nonzero = false;
        for (; q < p_ && *q >= '0' && *q <= '9'; ++q)
            if (nonzero || *q != '0') {
                nonzero = true;
                ++intDigits;
            }
        if (q < p_ && *q == '.') {
            ++q;
            for (; q < p_ && *q >= '0' && *q <= '9'; ++q)
                if (!nonzero) {
                    if (*q == '0') ++lead;
                    else nonzero = true;
                }
        }
        if (!nonzero) return -1;  // all zeros never overflow
        if (q < p_ && (*q == 'e' || *q == 'E')) {
            ++q;
            bool neg = q < p_ && *q == '-';
            if (q < p_ && (*q == '+' || *q == '-')) ++q;
            for (; q < p_; ++q)
                if (exp < 100000000) exp = exp * 10 + (*q - '0');
            if (neg) exp = -exp;
        }
        return (intDigits > 0 ? intDigits - 1 : -(lead + 1)) + exp;
    }

    bool number(double& out) {
        const char* s;
        bool isInt, fast;
        if (!scanNumber(s, isInt, fast, out)) return false;
        return fast || toDouble(s, out);
    }

    bool number(Json& out) {
        const char* s;
        bool isInt, fast;
        double d = 0;
        if (!scanNumber(s, isInt, fast, d)) return false;
        // "-0" stays the double -0: the writer gives it back as "-0", and an
        // integer 0 would make the next write differ from this one.
        if (isInt && !(p_ - s == 2 && *s == '-')) {
            std::int64_t i;
            auto r = std::from_chars(s, p_, i);
            if (r.ec == std::errc() && r.ptr == p_) {
                out = i;
                return true;
            }
            if (*s != '-') {
                std::uint64_t u;
                auto ru = std::from_chars(s, p_, u);
                if (ru.ec == std::errc() && ru.ptr == p_) {
                    out = u;
                    return true;
                }
            }
        }
        if (!fast && !toDouble(s, d)) return false;
        out = d;
        return true;
    }

    // Generic values --------------------------------------------------------

    // The members of the record at the cursor: `member(name)` reads each
    // value (and says whether it could); false on a fault.
    template <class Member>
    bool members(Member&& member) {
        bool empty;
        if (!open('}', empty)) return false;
        if (empty) return true;
        for (;;) {
            std::string_view k;
            if (!key(k)) return false;
            if (!member(std::string(k))) return false;
            if (Next n = next('}'); n != Next::more) return n == Next::closed;
        }
    }

    bool value(Json& out) {
        ws();
        if (p_ >= end_) return fail("nieoczekiwany koniec danych");
        if (deepHere()) return deepValue(out);
        switch (*p_) {
            case '{':
                out = Json::object();
                return members([&](std::string name) {
                    Json v;
                    if (!value(v)) return false;
                    // A repeated key: the last one wins, as in every reader
                    // that ever wrote these files.
                    out[std::move(name)] = std::move(v);
                    return true;
                });
            case '[': {
                bool empty;
                if (!open(']', empty)) return false;
                out = Json::array();
                if (empty) return true;
                for (;;) {
                    Json v;
                    if (!value(v)) return false;
                    out.push_back(std::move(v));
                    if (Next n = next(']'); n != Next::more) return n == Next::closed;
                }
            }
            case '"': {
                ++p_;
                std::string s;
                if (!stringBody(&s)) return false;
                out = std::move(s);
                return true;
            }
            case 't': out = true; return literal("true", 4);
            case 'f': out = false; return literal("false", 5);
            case 'n': out = nullptr; return literal("null", 4);
            default: return number(out);
        }
    }

    // A number only checked: the grammar from its characters alone. Only a
    // text whose value could be out of range (an exponent, more digits than
    // any double holds) or that is at fault is read in full, so a fault is
    // named exactly as number() names it.
    bool skipNumber() {
        const char* q = p_;
        if (q < end_ && *q == '-') ++q;
        const char* ib = q;
        if (q < end_ && *q == '0') {
            ++q;
        } else {
            while (q < end_ && *q >= '0' && *q <= '9') ++q;
        }
        bool simple = q > ib && q - ib < 300;
        if (simple && q < end_ && *q == '.') {
            const char* fb = ++q;
            while (q < end_ && *q >= '0' && *q <= '9') ++q;
            simple = q > fb;
        }
        if (simple && q < end_ && (*q == 'e' || *q == 'E' || (*q >= '0' && *q <= '9'))) simple = false;
        if (!simple) {
            double d;
            return number(d);
        }
        p_ = q;
        return true;
    }

    // Checks one value without keeping it.
    bool skip() {
        ws();
        if (p_ >= end_) return fail("nieoczekiwany koniec danych");
        if (deepHere()) return deepSkip();
        switch (*p_) {
            case '{':
            case '[': {
                char close = *p_ == '{' ? '}' : ']';
                bool obj = close == '}', empty;
                if (!open(close, empty)) return false;
                if (empty) return true;
                for (;;) {
                    if (obj) {
                        ws();
                        if (!at('"')) return fail("oczekiwano klucza");
                        ++p_;
                        if (!stringBody(nullptr)) return false;
                        if (!expect(':', "oczekiwano ':'")) return false;
                    }
                    if (!skip()) return false;
                    if (Next n = next(close); n != Next::more) return n == Next::closed;
                }
            }
            case '"': ++p_; return stringBody(nullptr);
            case 't': return literal("true", 4);
            case 'f': return literal("false", 5);
            case 'n': return literal("null", 4);
            default: return skipNumber();
        }
    }
};

}  // namespace vt
