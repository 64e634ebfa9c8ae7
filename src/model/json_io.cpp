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

Status appendJsonNumber(std::string& out, double x) {
    if (std::isnan(x)) return fail("json: unsupported value: NaN");
    if (std::isinf(x)) return fail(x > 0 ? "json: unsupported value: +Inf" : "json: unsupported value: -Inf");
    char buf[64];
    double a = std::fabs(x);
    std::to_chars_result r;
    if (a != 0 && (a < 1e-6 || a >= 1e21)) {
        r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
        // 1e-07 -> 1e-7: the exponent needs no leading zero.
        size_t n = static_cast<size_t>(r.ptr - buf);
        if (n >= 4 && buf[n - 4] == 'e' && buf[n - 3] == '-' && buf[n - 2] == '0') {
            buf[n - 2] = buf[n - 1];
            r.ptr--;
        }
    } else {
        r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    }
    out.append(buf, r.ptr);
    return {};
}

Status appendJson(std::string& out, const Json& v) {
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
            out += '[';
            bool first = true;
            for (const Json& e : v) {
                if (!first) out += ',';
                first = false;
                if (auto s = appendJson(out, e); !s) return s;
            }
            out += ']';
            return {};
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                appendJsonString(out, it.key());
                out += ':';
                if (auto s = appendJson(out, it.value()); !s) return s;
            }
            out += '}';
            return {};
        }
        case Json::value_t::binary:
        case Json::value_t::discarded: return fail("json: unsupported value");
    }
    return {};
}

Status appendSample(std::string& out, const Sample& s) {
    if (s.extra.is_object() && !s.extra.empty()) return appendJson(out, sampleToJson(s));
    // Fixed key order: alt fix headacc heading lat lon phase sacc source sv t v vacc valid.
    out += '{';
    bool first = true;
    auto key = [&](const char* k) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += k;
        out += "\":";
    };
    auto number = [&](Sample::Field f, const char* k, double x) -> Status {
        if (!s.has(f)) return {};
        key(k);
        return appendJsonNumber(out, x);
    };
    Status st;
    if (!(st = number(Sample::kAlt, "alt", s.alt))) return st;
    if (!(st = number(Sample::kFix, "fix", s.fix))) return st;
    if (!(st = number(Sample::kHeadacc, "headacc", s.headacc))) return st;
    if (!(st = number(Sample::kHeading, "heading", s.heading))) return st;
    if (!(st = number(Sample::kLat, "lat", s.lat))) return st;
    if (!(st = number(Sample::kLon, "lon", s.lon))) return st;
    if (s.has(Sample::kPhase)) {
        key("phase");
        appendJsonString(out, s.phase);
    }
    if (!(st = number(Sample::kSacc, "sacc", s.sacc))) return st;
    if (s.has(Sample::kSource)) {
        key("source");
        appendJsonString(out, s.source);
    }
    if (!(st = number(Sample::kSv, "sv", s.sv))) return st;
    if (!(st = number(Sample::kT, "t", s.t))) return st;
    if (!(st = number(Sample::kV, "v", s.v))) return st;
    if (!(st = number(Sample::kVacc, "vacc", s.vacc))) return st;
    if (s.has(Sample::kValid)) {
        key("valid");
        out += s.valid ? "true" : "false";
    }
    out += '}';
    return {};
}

Result<std::string> toJson(const Json& v) {
    std::string out;
    if (auto s = appendJson(out, v); !s) return std::unexpected(s.error());
    return out;
}

Result<Json> parseJson(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace vt
