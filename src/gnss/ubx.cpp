/*
 * Builds a UBX frame in one string, appending fields in wire order so that the checksum can be
 * taken over the bytes already written.
 */
#include "gnss/ubx.h"

namespace vt {

UbxChecksum ubxChecksum(const unsigned char* p, std::size_t n) {
    // Sums in unsigned ints and truncates once: the modulo-256 arithmetic of
    // the receiver without a mask per byte.
    unsigned a = 0, b = 0;
    // b sums the running a, so byte order matters: 0x06, 0x8A gives a = 0x90, b = 0x96.
    for (std::size_t i = 0; i < n; ++i) {
        a += p[i];
        b += a;
        a &= 0xFF;
        b &= 0xFF;
    }
    return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
}

void putU1(std::string& out, std::uint8_t v) { out += static_cast<char>(v); }
void putU2(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void putU4(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string ubxFrame(std::uint8_t cls, std::uint8_t id, std::string_view payload) {
    std::string f;
    f.reserve(payload.size() + 8);
    f += static_cast<char>(kUbxSync1);
    f += static_cast<char>(kUbxSync2);
    putU1(f, cls);
    putU1(f, id);
    // The length field has 16 bits, so the payload must not exceed 65535 bytes.
    putU2(f, static_cast<std::uint16_t>(payload.size()));
    f.append(payload);
    // Skips the two sync bytes, which the checksum does not cover.
    auto ck = ubxChecksum(reinterpret_cast<const unsigned char*>(f.data()) + 2, f.size() - 2);
    putU1(f, ck.a);
    putU1(f, ck.b);
    return f;
}

}  // namespace vt
