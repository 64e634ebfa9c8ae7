/*
 * Turns one simulated sample at a time into UBX frames or NMEA text, and builds version and
 * acknowledgement frames. UBX builders fill a payload string and pass it to ubx() for framing;
 * NMEA builders compose the text between "$" and "*", then checksum it. No state is kept between
 * calls, so the caller sets the stream order. NAV-PVT reads a sample's t as seconds from the GPS
 * week start, RMC and GGA as UTC seconds since 1970.
 */
#include "vehsim/stream_encode.h"

#include "platform/local_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace vt::sim {

namespace {

constexpr std::int64_t kWeekMs = 604'800'000;
constexpr double kKnot = 0.514444;
constexpr double kPi = 3.14159265358979323846;

// Saturating, and NaN as 0: a simulated fault must still make a frame.
std::int32_t scaled(double x, double factor) {
    double r = std::round(x * factor);
    if (!(r == r)) return 0;
    // The limits are tested on the double, because casting a value outside the integer's range is
    // undefined behaviour. A longitude of 8.5 at 1e7 becomes 85000000.
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(r);
}

std::uint32_t scaledU(double x, double factor) {
    double r = std::round(x * factor);
    // NaN fails every ordered comparison, so the negated test sends it to 0 along with negative
    // values.
    if (!(r > 0)) return 0;
    return r > 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
}

void appendCoord(std::string& out, double deg, bool latitude) {
    double a = std::fabs(deg);
    int whole = static_cast<int>(a);
    double minutes = (a - whole) * 60;
    // Rounding the minutes may carry into the degrees.
    if (std::round(minutes * 100000) >= 6000000) {
        // 12.99999999 degrees leaves 59.9999994 minutes, which would print as 1260.00000; the
        // carry makes it 1300.00000.
        ++whole;
        minutes = 0;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, latitude ? "%02d%08.5f" : "%03d%08.5f", whole, minutes);
    out += buf;
    out += ',';
    out += latitude ? (deg < 0 ? 'S' : 'N') : (deg < 0 ? 'W' : 'E');
}

}  // namespace

std::string navPvtPayload(const Sample& s) {
    std::int64_t ms = std::llround(s.t * 1000);
    // The remainder takes the sign of ms, so a week is added and reduced again: -1 ms becomes
    // 604799999.
    std::int64_t tow = ((ms % kWeekMs) + kWeekMs) % kWeekMs;
    // iTOW stays on GPS time and wraps each week, while the calendar fields run on in UTC: t = 0
    // gives iTOW 0 but 23:59:42 on 2026-12-19.
    std::int64_t utcMs = kWeekStartUtc * 1000 + ms - kLeapSeconds * 1000;
    // Rounds down before 1970 too, so the remainder stays within 0 to 999 ms and nano is never
    // negative.
    std::int64_t utcSec = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    CivilTime c = civilFromSeconds(utcSec, 0);
    std::int32_t nano = static_cast<std::int32_t>((utcMs - utcSec * 1000) * 1'000'000);

    // A recorded fix type is sent even when valid is false; gnssFixOK below follows valid alone.
    unsigned fix = s.has(Sample::kFix) ? static_cast<unsigned>(s.fix) : (s.valid ? 3u : 0u);
    double headRad = s.heading * kPi / 180;

    std::string p;
    p.reserve(92);
    putU4(p, static_cast<std::uint32_t>(tow));
    putU2(p, static_cast<std::uint16_t>(c.year));
    putU1(p, static_cast<std::uint8_t>(c.month));
    putU1(p, static_cast<std::uint8_t>(c.day));
    putU1(p, static_cast<std::uint8_t>(c.hour));
    putU1(p, static_cast<std::uint8_t>(c.minute));
    putU1(p, static_cast<std::uint8_t>(c.second));
    putU1(p, 0x07);                                  // validDate, validTime, fullyResolved
    putU4(p, 20);                                    // tAcc, ns
    putI4(p, nano);
    putU1(p, static_cast<std::uint8_t>(fix));
    putU1(p, s.valid ? 0x01 : 0x00);                 // gnssFixOK
    putU1(p, 0xE0);                                  // flags2: confirmed date and time
    putU1(p, static_cast<std::uint8_t>(s.sv));
    putI4(p, scaled(s.lon, 1e7));
    putI4(p, scaled(s.lat, 1e7));
    // The same 40 m separation stands as a fixed field in the GGA sentence.
    putI4(p, scaled(s.alt + 40.0, 1000));            // height above the ellipsoid
    putI4(p, scaled(s.alt, 1000));
    putU4(p, scaledU(s.vacc * 0.7, 1000));           // hAcc
    putU4(p, scaledU(s.vacc, 1000));
    putI4(p, scaled(s.v * std::cos(headRad), 1000)); // velN
    putI4(p, scaled(s.v * std::sin(headRad), 1000)); // velE
    putI4(p, s.has(Sample::kVd) ? scaled(s.vd, 1000) : 0);  // velD
    putI4(p, scaled(s.v, 1000));
    putI4(p, scaled(s.heading, 1e5));
    putU4(p, scaledU(s.sacc, 1000));
    putU4(p, scaledU(s.headacc, 1e5));
    putU2(p, 120);                                   // pDOP 1.20
    putU2(p, 0);
    putU4(p, 0);
    putI4(p, scaled(s.heading, 1e5));                // headVeh
    putU2(p, 0);                                     // magDec
    putU2(p, 0);                                     // magAcc
    return p;
}

std::string navPvtFrame(const Sample& s) { return ubx(0x01, 0x07, navPvtPayload(s)); }

std::uint8_t nmeaChecksum(std::string_view body) {
    unsigned x = 0;
    for (char c : body) x ^= static_cast<unsigned char>(c);
    return static_cast<std::uint8_t>(x);
}

std::string rmcSentence(const Sample& s, std::string_view talker) {
    // Hundredths of a second, carried into the calendar when they round up.
    std::int64_t cs = std::llround(s.t * 100);
    // Rounding down keeps the hundredths within 0 to 99: cs = -1 gives second -1 and 99
    // hundredths.
    std::int64_t secs = cs >= 0 ? cs / 100 : (cs - 99) / 100;
    int frac = static_cast<int>(cs - secs * 100);
    CivilTime c = civilFromSeconds(secs, 0);

    std::string body(talker);
    body += "RMC,";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d.%02d,", c.hour, c.minute, c.second, frac);
    body += buf;
    body += s.valid ? "A," : "V,";
    if (s.has(Sample::kLat) && s.has(Sample::kLon)) {
        appendCoord(body, s.lat, true);
        body += ',';
        appendCoord(body, s.lon, false);
        body += ',';
    } else {
        // Four commas, as many as the branch above writes, so the later fields keep their
        // positions.
        body += ",,,,";
    }
    std::snprintf(buf, sizeof buf, "%.3f,", s.v / kKnot);
    body += buf;
    // The comma that ends this field comes with the date below, so a missing heading still leaves
    // an empty field.
    if (s.has(Sample::kHeading)) {
        std::snprintf(buf, sizeof buf, "%.2f", s.heading);
        body += buf;
    }
    std::snprintf(buf, sizeof buf, ",%02d%02d%02d,,,%c", c.day, c.month, c.year % 100, s.valid ? 'A' : 'N');
    body += buf;
    std::snprintf(buf, sizeof buf, "*%02X\r\n", nmeaChecksum(body));
    return "$" + body + buf;
}

std::string ggaSentence(const Sample& s, std::string_view talker) {
    // Rounded as in RMC, so both sentences of a sample carry the same time of day; GGA has no
    // date.
    std::int64_t cs = std::llround(s.t * 100);
    std::int64_t secs = cs >= 0 ? cs / 100 : (cs - 99) / 100;
    int frac = static_cast<int>(cs - secs * 100);
    CivilTime c = civilFromSeconds(secs, 0);
    std::string body(talker);
    body += "GGA,";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d.%02d,", c.hour, c.minute, c.second, frac);
    body += buf;
    if (s.has(Sample::kLat) && s.has(Sample::kLon)) {
        appendCoord(body, s.lat, true);
        body += ',';
        appendCoord(body, s.lon, false);
        body += ',';
    } else {
        body += ",,,,";
    }
    std::snprintf(buf, sizeof buf, "%d,%02d,0.9,", s.valid ? 1 : 0, s.has(Sample::kSv) ? static_cast<int>(s.sv) : 12);
    body += buf;
    if (s.has(Sample::kAlt)) {
        std::snprintf(buf, sizeof buf, "%.3f", s.alt);
        body += buf;
    }
    body += ",M,40.0,M,,";
    std::snprintf(buf, sizeof buf, "*%02X\r\n", nmeaChecksum(body));
    return "$" + body + buf;
}

std::string monVerFrame(std::string_view software, std::string_view hardware,
                        const std::vector<std::string>& extensions) {
    auto field = [](std::string& out, std::string_view text, std::size_t width) {
        // In a 30-byte field, longer text is cut to 29 characters and shorter text is filled with
        // NULs, so extensions start at payload byte 40 and repeat every 30.
        std::string_view t = text.substr(0, width - 1);  // keep the terminating NUL
        out.append(t);
        out.append(width - t.size(), '\0');
    };
    std::string p;
    field(p, software, 30);
    field(p, hardware, 10);
    for (const auto& e : extensions) field(p, e, 30);
    return ubx(0x0A, 0x04, p);
}

std::string ackFrame(bool ack, std::uint8_t cls, std::uint8_t id) {
    std::string p;
    // The payload names the frame being answered; the outcome is carried only by the message id.
    putU1(p, cls);
    putU1(p, id);
    return ubx(0x05, ack ? 0x01 : 0x00, p);
}

}  // namespace vt::sim
