#include "model/json_io.h"

#include "model/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vt {

namespace {

const char kHex[] = "0123456789abcdef";

void appendU(std::string& out, unsigned code) {
    out += "\\u";
    out += kHex[(code >> 12) & 15];
    out += kHex[(code >> 8) & 15];
    out += kHex[(code >> 4) & 15];
    out += kHex[code & 15];
}

}  // namespace

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&') {
            // Copy a run of plain bytes at once.
            size_t j = i + 1;
            while (j < s.size()) {
                unsigned char d = static_cast<unsigned char>(s[j]);
                if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\' || d == '<' || d == '>' || d == '&') break;
                ++j;
            }
            out.append(s.data() + i, j - i);
            i = j;
            continue;
        }
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default: appendU(out, c); break;
            }
            ++i;
            continue;
        }
        size_t n = utf8SequenceLength(s, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
            appendU(out, static_cast<unsigned char>(s[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
        } else {
            out.append(s.data() + i, n);
        }
        i += n;
    }
    out += '"';
}

namespace {

// Writes x at p (room for 32 bytes) and returns the end, or nullptr for a
// NaN or an infinity, which JSON cannot carry.
char* formatNumber(char* p, double x) {
    if (!std::isfinite(x)) return nullptr;
    double a = std::fabs(x);
    // Whole numbers are most of what a database holds (times in ms steps are
    // not, but counts, ids, fix types and rounded values are); the integer
    // conversion is several times cheaper than the shortest-double search.
    // -0 keeps its sign, as the shortest form does.
    if (a < 1e15 && x == std::trunc(x) && !(x == 0 && std::signbit(x)))
        return std::to_chars(p, p + 32, static_cast<long long>(x)).ptr;
    if (a != 0 && (a < 1e-6 || a >= 1e21)) {
        char* e = std::to_chars(p, p + 32, x, std::chars_format::scientific).ptr;
        // 1e-07 -> 1e-7: the exponent needs no leading zero.
        std::size_t n = static_cast<std::size_t>(e - p);
        if (n >= 4 && p[n - 4] == 'e' && p[n - 3] == '-' && p[n - 2] == '0') {
            p[n - 2] = p[n - 1];
            --e;
        }
        return e;
    }
    return std::to_chars(p, p + 32, x, std::chars_format::fixed).ptr;
}

std::unexpected<Error> unsupported(double x) {
    if (std::isnan(x)) return fail("json: unsupported value: NaN");
    return fail(x > 0 ? "json: unsupported value: +Inf" : "json: unsupported value: -Inf");
}

}  // namespace

char* formatJsonNumber(char* p, double x) { return formatNumber(p, x); }

Status appendJsonNumber(std::string& out, double x) {
    char buf[32];
    char* e = formatNumber(buf, x);
    if (!e) return unsupported(x);
    out.append(buf, e);
    return {};
}

namespace {

// A sample always sits in a list of samples (a run's "raw"), one level down.
constexpr int kSampleLevel = 2;

std::unexpected<Error> tooDeep() {
    return fail("zbyt głębokie zagnieżdżenie (ponad " + std::to_string(kMaxJsonDepth) + " poziomów)");
}

// level: the nesting v itself opens, when it is an array or an object.
Status appendValue(std::string& out, const Json& v, int level) {
    switch (v.type()) {
        case Json::value_t::null: out += "null"; return {};
        case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return {};
        case Json::value_t::number_integer: {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, v.get<std::int64_t>());
            out.append(buf, r.ptr);
            return {};
        }
        case Json::value_t::number_unsigned: {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, v.get<std::uint64_t>());
            out.append(buf, r.ptr);
            return {};
        }
        case Json::value_t::number_float: return appendJsonNumber(out, v.get<double>());
        case Json::value_t::string: appendJsonString(out, v.get_ref<const std::string&>()); return {};
        case Json::value_t::array: {
            if (level > kMaxJsonDepth) return tooDeep();
            out += '[';
            bool first = true;
            for (const Json& e : v) {
                if (!first) out += ',';
                first = false;
                if (auto s = appendValue(out, e, level + 1); !s) return s;
            }
            out += ']';
            return {};
        }
        case Json::value_t::object: {
            if (level > kMaxJsonDepth) return tooDeep();
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                appendJsonString(out, it.key());
                out += ':';
                if (auto s = appendValue(out, it.value(), level + 1); !s) return s;
            }
            out += '}';
            return {};
        }
        case Json::value_t::binary:
            if (isKeptJson(v)) {
                // Read from a database as valid JSON and kept as it was.
                const auto& b = v.get_binary();
                out.append(reinterpret_cast<const char*>(b.data()), b.size());
                return {};
            }
            return fail("json: unsupported value");
        case Json::value_t::discarded: return fail("json: unsupported value");
    }
    return {};
}

Status checkValue(const Json& v, int level) {
    switch (v.type()) {
        case Json::value_t::number_float: {
            double x = v.get<double>();
            if (!std::isfinite(x)) return unsupported(x);
            return {};
        }
        case Json::value_t::array:
        case Json::value_t::object:
            if (level > kMaxJsonDepth) return tooDeep();
            for (const Json& e : v)
                if (auto s = checkValue(e, level + 1); !s) return s;
            return {};
        case Json::value_t::binary:
            if (isKeptJson(v)) return {};
            return fail("json: unsupported value");
        case Json::value_t::discarded: return fail("json: unsupported value");
        default: return {};
    }
}

}  // namespace

Status appendJson(std::string& out, const Json& v, int frames) { return appendValue(out, v, 1 - frames); }

Status checkWritable(const Json& v, int frames) { return checkValue(v, 1 - frames); }

Status checkWritable(const Sample& s) {
    for (double x : {s.t, s.v, s.fix, s.sv, s.sacc, s.lat, s.lon, s.heading, s.headacc, s.alt, s.vacc, s.vd})
        if (!std::isfinite(x)) return unsupported(x);
    // The kept-aside keys are members of the sample itself.
    return checkValue(s.extra, kSampleLevel);
}

namespace {

// A string that needs no escaping and fits the sample buffer.
bool plainShort(const std::string& v) {
    if (v.size() > 48) return false;
    for (unsigned char c : v)
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') return false;
    return true;
}

}  // namespace

Status appendSample(std::string& out, const Sample& s) {
    // Samples are the bulk of the database, so the common case is built in
    // a stack buffer and appended once; anything unusual (kept-aside keys,
    // strings that need escaping) goes through the generic writer.
    if ((s.extra.is_object() && !s.extra.empty()) || (s.has(Sample::kPhase) && !plainShort(s.phase)) ||
        (s.has(Sample::kSource) && !plainShort(s.source)))
        return appendValue(out, sampleToJson(s), kSampleLevel);
    char buf[768];
    char* p = buf;
    *p++ = '{';
    bool first = true;
    auto key = [&](std::string_view k) {
        if (!first) *p++ = ',';
        first = false;
        *p++ = '"';
        std::memcpy(p, k.data(), k.size());
        p += k.size();
        *p++ = '"';
        *p++ = ':';
    };
    double bad = 0;
    bool ok = true;
    auto number = [&](Sample::Field f, std::string_view k, double x) {
        if (!ok || !s.has(f)) return;
        key(k);
        char* e = formatNumber(p, x);
        if (!e) {
            ok = false;
            bad = x;
            return;
        }
        p = e;
    };
    auto text = [&](std::string_view k, const std::string& v) {
        key(k);
        *p++ = '"';
        std::memcpy(p, v.data(), v.size());
        p += v.size();
        *p++ = '"';
    };
    // Fixed key order: alt fix headacc heading lat lon phase sacc source sv t v vacc valid vd.
    number(Sample::kAlt, "alt", s.alt);
    number(Sample::kFix, "fix", s.fix);
    number(Sample::kHeadacc, "headacc", s.headacc);
    number(Sample::kHeading, "heading", s.heading);
    number(Sample::kLat, "lat", s.lat);
    number(Sample::kLon, "lon", s.lon);
    if (s.has(Sample::kPhase)) text("phase", s.phase);
    number(Sample::kSacc, "sacc", s.sacc);
    if (s.has(Sample::kSource)) text("source", s.source);
    number(Sample::kSv, "sv", s.sv);
    number(Sample::kT, "t", s.t);
    number(Sample::kV, "v", s.v);
    number(Sample::kVacc, "vacc", s.vacc);
    if (!ok) return unsupported(bad);
    if (s.has(Sample::kValid)) {
        key("valid");
        const char* b = s.valid ? "true" : "false";
        std::size_t n = s.valid ? 4 : 5;
        std::memcpy(p, b, n);
        p += n;
    }
    number(Sample::kVd, "vd", s.vd);
    if (!ok) return unsupported(bad);
    *p++ = '}';
    out.append(buf, p);
    return {};
}

Result<std::string> toJson(const Json& v, int frames) {
    std::string out;
    if (auto s = appendJson(out, v, frames); !s) return std::unexpected(s.error());
    return out;
}

Status checkJsonDepth(std::string_view text, int frames) {
    int limit = kMaxJsonDepth + frames;
    // Measured to the end: the message names the depth the text has.
    int depth = jsonDepth(text);
    if (depth <= limit) return {};
    return fail("zbyt głębokie zagnieżdżenie (" + std::to_string(depth - frames) + " poziomów, najwyżej " +
                std::to_string(kMaxJsonDepth) + ")");
}

Result<Json> parseJson(std::string_view text, int frames) {
    if (auto s = checkJsonDepth(text, frames); !s) return std::unexpected(s.error());
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The library's byte is one past the character it stopped at; past
        // the end when the text was cut short.
        if (e.byte > text.size()) return fail("nieprawidłowy JSON: tekst urywa się przed końcem");
        return fail("nieprawidłowy JSON (bajt " + std::to_string(e.byte > 0 ? e.byte - 1 : 0) +
                    "): nieoczekiwany znak");
    } catch (const Json::exception&) {
        return fail("nieprawidłowy JSON");
    }
}

}  // namespace vt
