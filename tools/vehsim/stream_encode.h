#pragma once
// Receiver-side encoders: what a u-blox receiver would put on the wire for a
// given sample. Used by the simulator, the bundled sample stream and the
// tests; the parser is the only judge of whether they are right.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gnss/ubx.h"
#include "model/sample.h"

namespace vt::sim {

// GPS time of the start of the week that UBX sample times count from, as
// UTC seconds since 1970 (Sunday 2026-12-20 00:00:00 GPS), and the GPS-UTC
// leap-second offset that goes with it.
inline constexpr std::int64_t kWeekStartUtc = 1797724800;
inline constexpr int kLeapSeconds = 18;

// A UBX frame of any class and id, checksum included.
inline std::string ubx(std::uint8_t cls, std::uint8_t id, std::string_view payload) {
    return ubxFrame(cls, id, payload);
}

// The 92-byte NAV-PVT payload for a sample: iTOW from `t` (within the week),
// fixType from `fix` (or 3 / 0 from `valid` when absent), gnssFixOK from
// `valid`, and every field the parser reads at its scaling. The UTC date
// and time fields follow kWeekStartUtc.
std::string navPvtPayload(const Sample& s);
std::string navPvtFrame(const Sample& s);

// "$GPRMC,...*hh\r\n" with `t` as UTC seconds since 1970, `v` in knots.
std::string rmcSentence(const Sample& s, std::string_view talker = "GP");

// "$GPGGA,...*hh\r\n" for the same epoch: UTC time of day from `t`, the
// position, fix quality 1 when `valid` (else 0), `sv` satellites, and the
// height `alt` in metres above mean sea level.
std::string ggaSentence(const Sample& s, std::string_view talker = "GP");

// NMEA checksum (XOR of the characters between "$" and "*").
std::uint8_t nmeaChecksum(std::string_view body);

// MON-VER: 30-byte software and 10-byte hardware version fields, then one
// 30-byte field per extension, each padded with NUL bytes.
std::string monVerFrame(std::string_view software, std::string_view hardware,
                        const std::vector<std::string>& extensions);

// ACK-ACK (ack true) or ACK-NAK for the frame of class cls, id id.
std::string ackFrame(bool ack, std::uint8_t cls, std::uint8_t id);

}  // namespace vt::sim
