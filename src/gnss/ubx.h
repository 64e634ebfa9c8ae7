#pragma once
// UBX framing shared by the parser, the receiver configuration and the
// simulator's encoders: sync 0xB5 0x62, class, id, little-endian length,
// payload, then the 8-bit Fletcher checksum over class..payload.
#include <cstdint>
#include <string>
#include <string_view>

namespace vt {

inline constexpr unsigned char kUbxSync1 = 0xB5;
inline constexpr unsigned char kUbxSync2 = 0x62;
inline constexpr std::size_t kUbxMaxPayload = 4096;

struct UbxChecksum {
    std::uint8_t a = 0, b = 0;
};

UbxChecksum ubxChecksum(const unsigned char* p, std::size_t n);
std::string ubxFrame(std::uint8_t cls, std::uint8_t id, std::string_view payload);

// Little-endian field access inside a payload; the caller checks the length.
inline std::uint32_t ubxU4(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::int32_t ubxI4(const unsigned char* p) { return static_cast<std::int32_t>(ubxU4(p)); }
inline std::uint16_t ubxU2(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void putU1(std::string& out, std::uint8_t v);
void putU2(std::string& out, std::uint16_t v);
void putU4(std::string& out, std::uint32_t v);
inline void putI4(std::string& out, std::int32_t v) { putU4(out, static_cast<std::uint32_t>(v)); }

}  // namespace vt
