/*
 * Turns an RMC sentence into a Sample. parseRmc has the checksum verified first, splits the body
 * at commas, then reads time, date and speed, each of which can reject the sentence. The position
 * comes last and is optional: when it is unreadable the sample goes out without coordinates.
 * nmeaChecksumOk and parseRmc trim the text alike, so both cut at the same star.
 */
#include "gnss/nmea.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace vt {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal number as receivers write it; nothing for an empty or partly
// numeric field. Infinity and NaN come through so the callers' range checks
// decide, as they must for the speed.
std::optional<double> decimal(std::string_view s) {
    // from_chars takes no leading plus, so one is removed here. Without the second test "+-5"
    // would then read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    double x = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), x, std::chars_format::general);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return x;
}

// Digits only, so a blank or a sign in a time or date field is refused.
std::optional<int> twoDigits(std::string_view s) {
    if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return std::nullopt;
    return (s[0] - '0') * 10 + (s[1] - '0');
}

std::optional<int> hexByte(std::string_view s) {
    if (s.empty()) return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        unsigned d;
        if (c >= '0' && c <= '9') d = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
        else return std::nullopt;
        v = v * 16 + d;
        // Testing inside the loop also keeps v from overflowing on a long text. "005" gives 5,
        // "100" is refused.
        if (v > 0xFF) return std::nullopt;  // leading zeros are fine, a wider value is not
    }
    return static_cast<int>(v);
}

// Days from 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(int y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 becomes year 1969: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 -
    // 719468 = 0.
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// ddmmyy to UTC seconds at midnight; a date that does not exist is refused
// rather than rolled into the next month.
std::optional<double> dateSeconds(std::string_view s) {
    if (s.size() != 6) return std::nullopt;
    auto dd = twoDigits(s.substr(0, 2)), mm = twoDigits(s.substr(2, 2)), yy = twoDigits(s.substr(4, 2));
    if (!dd || !mm || !yy) return std::nullopt;
    // Two-digit years split at 69: "69" is 1969, "68" is 2068.
    int year = *yy >= 69 ? 1900 + *yy : 2000 + *yy;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*mm < 1 || *mm > 12 || *dd < 1) return std::nullopt;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int limit = kDays[*mm - 1] + (*mm == 2 && leap ? 1 : 0);
    if (*dd > limit) return std::nullopt;
    return static_cast<double>(daysFromCivil(year, unsigned(*mm), unsigned(*dd)) * 86400);
}

}  // namespace

std::optional<double> nmeaCoord(std::string_view text, std::string_view hemisphere, bool latitude) {
    auto value = decimal(text);
    // The sign comes from the hemisphere letter alone, so a negative number is refused.
    if (!value || !std::isfinite(*value) || *value < 0) return std::nullopt;
    // Degrees are the digits above the hundreds: 4807.038 gives 48 degrees and 7.038 minutes, so
    // 48.1173.
    double degrees = std::floor(*value / 100);
    double minutes = *value - 100 * degrees;
    if (!(minutes < 60)) return std::nullopt;
    if (hemisphere.size() != 1) return std::nullopt;
    char h = hemisphere[0];
    bool negative;
    if (latitude && (h == 'N' || h == 'S')) negative = h == 'S';
    else if (!latitude && (h == 'E' || h == 'W')) negative = h == 'W';
    else return std::nullopt;
    double result = degrees + minutes / 60;
    // Exactly 90 or 180 passes; 9000.6 north, 90.01 degrees, does not.
    if (result > (latitude ? 90.0 : 180.0)) return std::nullopt;
    return negative ? -result : result;
}

bool nmeaChecksumOk(std::string_view sentence) {
    std::string_view s = trim(sentence);
    size_t star = s.find('*');
    if (star == std::string_view::npos || s.find('*', star + 1) != std::string_view::npos) return false;
    // A star with nothing after it fails here, since hexByte refuses an empty text.
    auto written = hexByte(s.substr(star + 1));
    if (!written) return false;
    unsigned sum = 0;
    for (char c : s.substr(0, star)) sum ^= static_cast<unsigned char>(c);
    return static_cast<int>(sum) == *written;
}

std::optional<Sample> parseRmc(std::string_view sentence) {
    if (!nmeaChecksumOk(sentence)) return std::nullopt;
    std::string_view s = trim(sentence);
    std::string_view body = s.substr(0, s.find('*'));

    // Fields 0..9 are all we read; later ones only have to exist as a count.
    std::string_view f[10];
    size_t count = 0, start = 0;
    for (;;) {
        size_t comma = body.find(',', start);
        std::string_view field = body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // Counting goes on past the array, but only the first ten fields are stored.
        if (count < 10) f[count] = field;
        ++count;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count < 10 || !f[0].ends_with("RMC")) return std::nullopt;

    if (f[1].size() < 6) return std::nullopt;
    auto hours = twoDigits(f[1].substr(0, 2));
    auto minutes = twoDigits(f[1].substr(2, 2));
    auto seconds = decimal(f[1].substr(4));
    auto date = dateSeconds(f[9]);
    auto knots = decimal(f[7]);
    if (!hours || !minutes || !seconds || !date || !knots) return std::nullopt;
    // Written so that a NaN fails every test.
    if (*hours >= 24 || *minutes >= 60 || !(*seconds >= 0 && *seconds < 60)) return std::nullopt;
    // An infinite speed passes the first test, so it needs the second.
    if (!(*knots >= 0) || !std::isfinite(*knots)) return std::nullopt;

    Sample out;
    out.setT(*hours * 3600.0 + *minutes * 60.0 + *seconds + *date);
    // Knots to metres per second: 10 knots become 5.14444.
    out.setV(*knots * 0.514444);
    // Any status other than "A" still yields a sample, marked as not valid.
    out.setValid(f[2] == "A");
    out.setSource("NMEA");
    auto lat = nmeaCoord(f[3], f[4], true);
    auto lon = nmeaCoord(f[5], f[6], false);
    // Both coordinates or neither: one readable half does not set its flag.
    if (lat && lon) {
        out.lat = *lat;
        out.lon = *lon;
        out.set(Sample::kLat);
        out.set(Sample::kLon);
    }
    return out;
}

}  // namespace vt
