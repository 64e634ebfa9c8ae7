/*
 * Builds receiver frames from plain integers and sorts parsed records for comparison. A test
 * changes a few fields of a Pvt, pvtFrame lays them out at fixed payload offsets and ubxFrame
 * wraps the payload; after parsing, lines and samples turn the records into something easy to
 * compare.
 */
#pragma once
// Hand-built receiver frames for the parser tests, written from the
// receiver's interface description rather than with the simulator's
// encoder, so the two check each other.
#include <cstdint>
#include <string>
#include <vector>

#include "gnss/parser.h"
#include "gnss/ubx.h"

namespace vt::test {

// Values are the raw integers of the payload, not scaled units. A smaller len gives a truncated
// payload.
struct Pvt {
    std::uint32_t tow = 100'000;
    std::uint8_t fix = 3;
    std::uint8_t flags = 0x01;
    std::uint8_t sv = 12;
    std::int32_t lon = 170'500'1306;
    std::int32_t lat = -45'877'5286;
    std::int32_t hmsl = 27'443;
    std::uint32_t vacc = 1'250;
    std::int32_t veld = -1'234;  // mm/s, positive down: climbing
    std::int32_t gspeed = 12'345;
    std::int32_t head = 21'787'649;
    std::uint32_t sacc = 80;
    std::uint32_t headacc = 1'234'567;
    std::size_t len = 92;
};

// Little-endian: 1000 is 0x03E8 and goes out as E8 03 00 00. There is no bounds check, and n must
// not exceed 4, as shifting a 32-bit value by 32 is undefined.
inline void put(std::string& p, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) p[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string pvtFrame(const Pvt& f) {
    std::string p(f.len, '\0');
    auto field = [&](std::size_t at, std::uint32_t v, int n) {
        // A field that does not fit whole is left out: with len 70, head at 64 is written but
        // sacc, which needs bytes 68 to 71, is not.
        if (at + n <= p.size()) put(p, at, v, n);
    };
    field(0, f.tow, 4);
    field(20, f.fix, 1);
    field(21, f.flags, 1);
    field(23, f.sv, 1);
    field(24, static_cast<std::uint32_t>(f.lon), 4);
    field(28, static_cast<std::uint32_t>(f.lat), 4);
    field(36, static_cast<std::uint32_t>(f.hmsl), 4);
    field(44, f.vacc, 4);
    // The cast keeps the two's complement bits: -1234 becomes 0xFFFFFB2E.
    field(56, static_cast<std::uint32_t>(f.veld), 4);
    field(60, static_cast<std::uint32_t>(f.gspeed), 4);
    field(64, static_cast<std::uint32_t>(f.head), 4);
    field(68, f.sacc, 4);
    field(72, f.headacc, 4);
    return ubxFrame(0x01, 0x07, p);
}

inline std::string withTow(std::uint32_t tow) {
    Pvt f;
    f.tow = tow;
    return pvtFrame(f);
}

// Every record as its JSON line, in order.
inline std::vector<std::string> lines(const std::vector<Record>& recs) {
    std::vector<std::string> out;
    for (const auto& r : recs) {
        std::string s;
        (void)appendRecord(s, r);
        // Pushed whatever appendRecord returned, so entry i always belongs to record i.
        out.push_back(s);
    }
    return out;
}

inline std::vector<Sample> samples(const std::vector<Record>& recs) {
    std::vector<Sample> out;
    for (const auto& r : recs)
        if (const auto* s = std::get_if<Sample>(&r)) out.push_back(*s);
    return out;
}

}  // namespace vt::test
