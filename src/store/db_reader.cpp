// The streaming reader of the database text. One pass over the bytes, no
// token list and no intermediate tree for the raw samples: each sample
// object becomes a vt::Sample as its keys go by. Everything else (vehicle
// cards, profiles, results) is small and becomes vt::Json.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>


#include "model/utf8.h"
#include "store/db_format.h"

namespace vt {

namespace {

// Deeper nesting than this is no database of ours; the limit keeps a
// hostile file from exhausting the stack of the recursive reader.
constexpr int kMaxDepth = 500;

class Reader {
public:
    explicit Reader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    Error error() const { return Error{error_}; }

    bool database(ParsedDatabase* out, std::int64_t& next);

private:
    const char* begin_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
    std::string error_;
    std::string key_;      // scratch for keys with escapes
    std::size_t lastRaw_ = 0;  // length of the previous raw list: the next is likely the same

    bool fail(const char* what) {
        if (error_.empty())
            error_ = "nieprawidłowy JSON (bajt " + std::to_string(p_ - begin_) + "): " + what;
        return false;
    }
    bool failShape(const std::string& what) {
        if (error_.empty()) error_ = "nieprawidłowa struktura bazy: " + what;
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
        if (++depth_ > kMaxDepth) return fail("zbyt głębokie zagnieżdżenie");
        return true;
    }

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

    bool value(Json& out) {
        ws();
        if (p_ >= end_) return fail("nieoczekiwany koniec danych");
        switch (*p_) {
            case '{': {
                bool empty;
                if (!open('}', empty)) return false;
                out = Json::object();
                if (empty) return true;
                for (;;) {
                    std::string_view k;
                    if (!key(k)) return false;
                    std::string name(k);
                    Json v;
                    if (!value(v)) return false;
                    // A repeated key: the last one wins, as in every reader
                    // that ever wrote these files.
                    out[std::move(name)] = std::move(v);
                    if (Next n = next('}'); n != Next::more) return n == Next::closed;
                }
            }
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

    // Checks one value without keeping it.
    bool skip() {
        ws();
        if (p_ >= end_) return fail("nieoczekiwany koniec danych");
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
            default: {
                double d;
                return number(d);
            }
        }
    }

    // Samples ---------------------------------------------------------------

    enum SampleKey { kOther, kNum, kValid, kSource, kPhase };

    static SampleKey sampleKey(std::string_view k, double Sample::*& member, Sample::Field& bit) {
        auto num = [&](double Sample::*m, Sample::Field b) {
            member = m;
            bit = b;
            return kNum;
        };
        // By length first: the keys of a sample go by millions of times.
        switch (k.size()) {
            case 1:
                if (k[0] == 't') return num(&Sample::t, Sample::kT);
                if (k[0] == 'v') return num(&Sample::v, Sample::kV);
                break;
            case 2:
                if (k == "sv") return num(&Sample::sv, Sample::kSv);
                break;
            case 3:
                if (k == "fix") return num(&Sample::fix, Sample::kFix);
                if (k == "lat") return num(&Sample::lat, Sample::kLat);
                if (k == "lon") return num(&Sample::lon, Sample::kLon);
                if (k == "alt") return num(&Sample::alt, Sample::kAlt);
                break;
            case 4:
                if (k == "sacc") return num(&Sample::sacc, Sample::kSacc);
                if (k == "vacc") return num(&Sample::vacc, Sample::kVacc);
                break;
            case 5:
                if (k == "valid") {
                    bit = Sample::kValid;
                    return kValid;
                }
                if (k == "phase") {
                    bit = Sample::kPhase;
                    return kPhase;
                }
                break;
            case 6:
                if (k == "source") {
                    bit = Sample::kSource;
                    return kSource;
                }
                break;
            case 7:
                if (k == "heading") return num(&Sample::heading, Sample::kHeading);
                if (k == "headacc") return num(&Sample::headacc, Sample::kHeadacc);
                break;
        }
        return kOther;
    }

    // A known key read with its expected kind no longer lives aside.
    static void typed(Sample& s, std::string_view k, Sample::Field bit) {
        s.set(bit);
        if (s.extra.is_object()) {
            auto it = s.extra.find(k);
            if (it != s.extra.end()) s.extra.erase(it);
            if (s.extra.empty()) s.extra = nullptr;
        }
    }

    bool sample(Sample& s) {
        // at '{'
        bool empty;
        if (!open('}', empty)) return false;
        if (empty) return true;
        for (;;) {
            std::string_view k;
            if (!key(k)) return false;
            ws();
            double Sample::*member = nullptr;
            Sample::Field bit = Sample::kT;
            SampleKey kind = sampleKey(k, member, bit);
            char c = p_ < end_ ? *p_ : '\0';
            bool done = false;
            if (kind == kNum && (c == '-' || (c >= '0' && c <= '9'))) {
                if (!number(s.*member)) return false;
                typed(s, k, bit);
                done = true;
            } else if (kind == kValid && (c == 't' || c == 'f')) {
                s.valid = c == 't';
                if (!(s.valid ? literal("true", 4) : literal("false", 5))) return false;
                typed(s, k, bit);
                done = true;
            } else if ((kind == kSource || kind == kPhase) && c == '"') {
                ++p_;
                std::string& dst = kind == kSource ? s.source : s.phase;
                dst.clear();
                if (!stringBody(&dst)) return false;
                typed(s, k, bit);
                done = true;
            }
            if (!done) {
                // An unknown key, or a known one holding another kind of value:
                // kept aside verbatim and written back as it came.
                std::string name(k);
                Json v;
                if (!value(v)) return false;
                if (kind != kOther) s.clear(bit);
                if (!s.extra.is_object()) s.extra = Json::object();
                s.extra[std::move(name)] = std::move(v);
            }
            if (Next n = next('}'); n != Next::more) return n == Next::closed;
        }
    }

    // The "raw" member of a run.
    bool raw(Run& r) {
        ws();
        r.raw.clear();
        r.rawTyped = true;
        r.fields.erase("raw");
        if (!at('[')) {
            Json v;
            if (!value(v)) return false;
            r.fields["raw"] = std::move(v);
            r.rawTyped = false;
            return true;
        }
        const char* start = p_;
        bool empty;
        if (!open(']', empty)) return false;
        if (empty) return true;
        // Runs of one database are alike in length: reserving the previous
        // length avoids both regrowth and the slack a doubling vector keeps.
        r.raw.reserve(lastRaw_);
        for (;;) {
            ws();
            if (!at('{')) {
                // Not a list of records: keep the whole list as it is.
                --depth_;
                p_ = start;
                r.raw.clear();
                r.raw.shrink_to_fit();
                Json v;
                if (!value(v)) return false;
                r.fields["raw"] = std::move(v);
                r.rawTyped = false;
                return true;
            }
            r.raw.emplace_back();
            if (!sample(r.raw.back())) return false;
            Next n = next(']');
            if (n == Next::fault) return false;
            if (n == Next::closed) break;
        }
        if (r.raw.capacity() > r.raw.size() + r.raw.size() / 8) r.raw.shrink_to_fit();
        lastRaw_ = r.raw.size();
        return true;
    }

    bool run(Run& r) {
        // at '{'
        bool empty;
        if (!open('}', empty)) return false;
        r.fields = Json::object();
        if (empty) return true;
        for (;;) {
            std::string_view k;
            if (!key(k)) return false;
            if (k == "raw") {
                if (!raw(r)) return false;
            } else {
                std::string name(k);
                Json v;
                if (!value(v)) return false;
                r.fields[std::move(name)] = std::move(v);
            }
            if (Next n = next('}'); n != Next::more) return n == Next::closed;
        }
    }

    // A top-level list. Elements must be records or null; build == false
    // only checks them.
    template <class OnElement>
    bool list(const char* name, OnElement&& onElement) {
        ws();
        if (!at('[')) return failShape(std::string("\"") + name + "\" nie jest listą");
        ++p_;
        ws();
        if (at(']')) {
            ++p_;
            return true;
        }
        for (;;) {
            ws();
            if (at('n')) {
                if (!literal("null", 4)) return false;
                onElement(true);
            } else if (at('{')) {
                if (!onElement(false)) return false;
            } else {
                if (!skip()) return false;
                return failShape(std::string("element \"") + name + "\" nie jest rekordem");
            }
            ws();
            if (at(',')) {
                ++p_;
                continue;
            }
            if (at(']')) {
                ++p_;
                return true;
            }
            return fail("oczekiwano ',' lub ']'");
        }
    }

    bool nextValue(std::int64_t& next) {
        ws();
        if (!(at('-') || (p_ < end_ && *p_ >= '0' && *p_ <= '9')))
            return skip() && failShape("\"next\" nie jest liczbą");
        const char* s;
        bool isInt;
        if (!scanNumber(s, isInt)) return false;
        if (isInt) {
            auto r = std::from_chars(s, p_, next);
            if (r.ec != std::errc() || r.ptr != p_) return failShape("\"next\" poza zakresem");
            return true;
        }
        // 3.0 or 3e0 is still the whole number 3; 2.5 is no counter.
        double d;
        if (!toDouble(s, d)) return false;
        if (d != std::trunc(d) || std::fabs(d) >= 9.2e18) return failShape("\"next\" nie jest liczbą całkowitą");
        next = static_cast<std::int64_t>(d);
        return true;
    }

public:
    bool top(ParsedDatabase* out, std::int64_t& next);

    // One run element spanning [b, e) of the same text; built into *r, or
    // only checked when r is null.
    bool runAt(const char* b, const char* e, Run* r) {
        p_ = b;
        end_ = e;
        depth_ = 0;
        if (!(r ? run(*r) : skip())) return false;
        ws();
        if (p_ != e) return fail("oczekiwano ',' lub ']'");
        return true;
    }

    // The element spans of a "runs" list starting at p_ ('['), found by
    // bracket matching alone; false when the list is not a plain sequence of
    // records (the sequential reader then finds and names the fault).
    bool runSpans(std::vector<std::pair<const char*, const char*>>& spans) const;
    const char* pos() const { return p_; }
    void seek(const char* p) { p_ = p; }
    bool parallelRuns(ParsedDatabase* out);
};

bool Reader::runSpans(std::vector<std::pair<const char*, const char*>>& spans) const {
    const char* q = p_;
    const char* end = end_;
    auto skipWs = [&] {
        while (q < end && (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t')) ++q;
    };
    if (q >= end || *q != '[') return false;
    ++q;
    skipWs();
    if (q < end && *q == ']') return true;
    for (;;) {
        skipWs();
        if (q >= end || *q != '{') return false;
        const char* b = q;
        int depth = 0;
        // The one serial pass over the whole list: a table look-up per byte
        // and an inline loop over strings, which are short (keys, "UBX").
        static const auto kind = [] {
            std::array<unsigned char, 256> t{};
            t['"'] = 1;
            t['{'] = t['['] = 2;
            t['}'] = t[']'] = 3;
            return t;
        }();
        for (;;) {
            if (q >= end) return false;
            unsigned char k = kind[static_cast<unsigned char>(*q++)];
            if (k == 0) continue;
            if (k == 1) {
                while (q < end && *q != '"') q += *q == '\\' ? 2 : 1;
                if (q >= end) return false;
                ++q;
            } else if (k == 2) {
                if (++depth > kMaxDepth) return false;
            } else if (--depth == 0) {
                break;
            }
        }
        spans.emplace_back(b, q);
        skipWs();
        if (q < end && *q == ',') {
            ++q;
            continue;
        }
        return q < end && *q == ']';
    }
}

bool Reader::parallelRuns(ParsedDatabase* out) {
    std::vector<std::pair<const char*, const char*>> spans;
    if (!runSpans(spans)) return false;
    std::size_t n = spans.size();
    std::size_t bytes = n ? static_cast<std::size_t>(spans.back().second - spans.front().first) : 0;
    unsigned hw = std::thread::hardware_concurrency();
    std::size_t threads = std::min<std::size_t>({hw ? hw : 1, 8, n / 4});
    // Small lists are not worth a thread. The fuzz build lowers the bar so
    // that its small inputs reach this path too.
#ifndef VT_DB_PARALLEL_BYTES
#define VT_DB_PARALLEL_BYTES (8u << 20)
#endif
    if (threads < 2 || bytes < std::size_t{VT_DB_PARALLEL_BYTES}) return false;
    if (out) {
        out->db.runs.clear();
        out->db.runs.resize(n);
    }
    std::vector<Error> errors(n);
    std::vector<char> failed(n, 0);
    std::atomic<std::size_t> nextIndex{0};
    auto work = [&] {
        Reader r(std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)));
        for (;;) {
            std::size_t i = nextIndex.fetch_add(1);
            if (i >= n) return;
            if (!r.runAt(spans[i].first, spans[i].second, out ? &out->db.runs[i] : nullptr)) {
                failed[i] = 1;
                errors[i] = r.error();
                r.error_.clear();
            }
        }
    };
    std::vector<std::thread> pool;
    // Work is handed out one piece at a time, so a thread the system refuses
    // only means the others, this one included, do more.
    try {
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (auto& t : pool) t.join();
    for (std::size_t i = 0; i < n; ++i)
        if (failed[i]) {
            // The first fault in text order, as the sequential reader reports it.
            error_ = errors[i].message;
            return true;
        }
    // Past the closing bracket of the list.
    p_ = spans.back().second;
    ws();
    ++p_;
    return true;
}

bool Reader::top(ParsedDatabase* out, std::int64_t& next) {
    ws();
    if (at('n')) {
        // A null database is an empty one, as it always was.
        if (!literal("null", 4)) return false;
    } else {
        if (!at('{')) {
            if (!skip()) return false;
            return failShape("baza nie jest obiektem JSON");
        }
        ++p_;
        ws();
        bool first = true;
        while (!at('}')) {
            if (!first && !expect(',', "oczekiwano ',' lub '}'")) return false;
            first = false;
            std::string_view k;
            if (!key(k)) return false;
            ws();
            bool isNull = at('n');
            if (k == "vehicles" || k == "runs") {
                bool vehicles = k == "vehicles";
                if (out) {
                    if (vehicles) {
                        out->db.vehicles.clear();
                        out->hasVehicles = !isNull;
                    } else {
                        out->db.runs.clear();
                        out->hasRuns = !isNull;
                    }
                }
                if (isNull) {
                    if (!literal("null", 4)) return false;
                } else if (vehicles) {
                    bool ok = list("vehicles", [&](bool null) {
                        if (!out) return null || skip();
                        out->db.vehicles.emplace_back();
                        return null || value(out->db.vehicles.back());
                    });
                    if (!ok) return false;
                } else if (at('[') && parallelRuns(out)) {
                    if (!error_.empty()) return false;
                } else {
                    if (out) out->db.runs.clear();
                    bool ok = list("runs", [&](bool null) {
                        if (!out) return null || skip();
                        out->db.runs.emplace_back();
                        if (null) {
                            out->db.runs.back().fields = nullptr;
                            return true;
                        }
                        return run(out->db.runs.back());
                    });
                    if (!ok) return false;
                }
            } else if (k == "next") {
                if (isNull) {
                    if (!literal("null", 4)) return false;
                } else {
                    if (!nextValue(next)) return false;
                    if (out) out->hasNext = true;
                }
            } else {
                if (!skip()) return false;
            }
            ws();
        }
        ++p_;
    }
    ws();
    if (p_ != end_) return fail("dane po końcu bazy");
    return true;
}

bool Reader::database(ParsedDatabase* out, std::int64_t& next) { return top(out, next); }

}  // namespace

Result<ParsedDatabase> parseDatabase(std::string_view text, std::int64_t next) {
    ParsedDatabase out;
    Reader r(text);
    if (!r.database(&out, next)) return std::unexpected(r.error());
    out.db.next = next;
    return out;
}

Result<std::int64_t> checkDatabase(std::string_view text, std::int64_t next) {
    Reader r(text);
    if (!r.database(nullptr, next)) return std::unexpected(r.error());
    return next;
}

}  // namespace vt
