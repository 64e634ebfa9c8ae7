/*
 * Reads one GGA or RMC sentence into a small result, or nothing. Each entry point goes through
 * checkedFields, which verifies the checksum and splits the body at commas, and checks the field
 * count before it indexes further. The field views point into the caller's text and must not
 * outlive it, while the results own their strings. No state is kept between calls.
 */
#include <algorithm>
#include "gnss/gga.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace vt {

namespace {

std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The whole field must be consumed, so "12x" gives nothing. from_chars does accept "inf" and
// "nan", hence the finite test.
std::optional<double> decimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    double x = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), x, std::chars_format::general);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(x)) return std::nullopt;
    return x;
}

// The fields of a sentence whose checksum is right, or nothing.
std::optional<std::vector<std::string_view>> checkedFields(std::string_view sentence) {
    sentence = trim(sentence);
    auto star = sentence.rfind('*');
    // The last star must also be the first, so a sentence with two is refused.
    if (star == std::string_view::npos || sentence.find('*') != star) return std::nullopt;
    std::string_view body = sentence.substr(0, star), sum = sentence.substr(star + 1);
    if (sum.empty() || sum.size() > 2) return std::nullopt;
    unsigned want = 0;
    auto [p, ec] = std::from_chars(sum.data(), sum.data() + sum.size(), want, 16);
    if (ec != std::errc() || p != sum.data() + sum.size()) return std::nullopt;
    unsigned x = 0;
    for (char c : body) x ^= static_cast<unsigned char>(c);
    if (x != want) return std::nullopt;
    std::vector<std::string_view> f;
    std::size_t b = 0;
    // i runs one past the end so that the last field is stored too, even when empty: "a," gives
    // "a" and "".
    for (std::size_t i = 0; i <= body.size(); ++i)
        if (i == body.size() || body[i] == ',') {
            f.push_back(body.substr(b, i - b));
            b = i + 1;
        }
    return f;
}

std::optional<std::string> talkerOf(std::string_view field0, std::string_view type) {
    if (field0.size() != 5 || !field0.ends_with(type)) return std::nullopt;
    return std::string(field0.substr(0, 2));
}

// hhmmss[.ss] as seconds of the day.
std::optional<double> timeOfDay(std::string_view time) {
    // Guarantees that the three substr calls below stay in range. "123519.50" gives 43200 + 2100 +
    // 19.5 = 45319.5.
    if (time.size() < 6) return std::nullopt;
    auto hh = decimal(time.substr(0, 2)), mm = decimal(time.substr(2, 2)), ss = decimal(time.substr(4));
    if (!hh || !mm || !ss || *hh < 0 || *hh >= 24 || *mm < 0 || *mm >= 60 || *ss < 0 || *ss >= 60) return std::nullopt;
    // 59.999999999999 seconds are below 60, yet 86399.999999999999 rounds to
    // 86400 in a double: the last instant of the day stays in the day.
    return std::min(*hh * 3600 + *mm * 60 + *ss, std::nextafter(86400.0, 0.0));
}

}  // namespace

std::optional<GgaFix> parseGga(std::string_view sentence) {
    auto f = checkedFields(sentence);
    // Field 10, the unit of the height, is the highest index read below.
    if (!f || f->size() < 11) return std::nullopt;
    auto talker = talkerOf((*f)[0], "GGA");
    if (!talker) return std::nullopt;
    auto sod = timeOfDay((*f)[1]);
    if (!sod) return std::nullopt;
    GgaFix g;
    g.talker = *talker;
    g.secondsOfDay = *sod;
    // Small whole numbers by definition; anything else is a damaged field.
    auto q = decimal((*f)[6]);
    // A damaged quality does not discard the sentence; it counts as 0, no fix. A damaged satellite
    // count likewise leaves the default -1.
    g.quality = q && *q >= 0 && *q <= 9 ? static_cast<int>(*q) : 0;
    if (auto n = decimal((*f)[7]); n && *n >= 0 && *n <= 999) g.satellites = static_cast<int>(*n);
    // A height without its unit, or in anything but metres, is not used.
    if ((*f)[10] == "M") g.alt = decimal((*f)[9]);
    return g;
}

std::optional<std::string> rmcTalker(std::string_view sentence) {
    auto f = checkedFields(sentence);
    if (!f || f->empty()) return std::nullopt;
    return talkerOf((*f)[0], "RMC");
}

std::optional<RmcCourse> rmcCourse(std::string_view sentence) {
    auto f = checkedFields(sentence);
    if (!f || f->size() < 10) return std::nullopt;
    auto talker = talkerOf((*f)[0], "RMC");
    auto sod = timeOfDay((*f)[1]);
    auto course = decimal((*f)[8]);
    // An empty course field fails in decimal, so a sentence without a course gives nothing rather
    // than north.
    if (!talker || !sod || !course || *course < 0 || *course >= 360) return std::nullopt;
    return RmcCourse{*talker, *sod, *course};
}

}  // namespace vt
