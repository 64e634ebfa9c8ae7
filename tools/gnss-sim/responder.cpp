/*
 * Plays the receiver's half of the UBX exchange. The scanner joins bytes from separate reads and
 * cuts out the frames whose checksum holds; answer() then applies one frame to the receiver state
 * and builds the reply, which the caller writes to the port. The program's listening thread holds
 * the mutex around answer(), because the sending loop reads the same state.
 */
#include "gnss-sim/responder.h"

#include <algorithm>

#include "gnss/ubx.h"
#include "vehsim/stream_encode.h"

namespace gnss_sim {

namespace {

// Whole-number division, then the limits: 100 ms gives 10 Hz, 10 ms gives 100 and is held at 25,
// 1000 ms gives 1 and is raised to 5. Zero has no rate, and callers take the 0 as "leave it as it
// is".
int rateFromMs(unsigned ms) {
    if (ms == 0) return 0;
    // The simulated receiver runs at 5 to 25 Hz; a request outside is
    // acknowledged, as a real one would, and held at the nearest end.
    return std::clamp(static_cast<int>(1000 / ms), 5, 25);
}

}  // namespace

// After an empty result the buffer is either empty or starts with a possible frame that needs more
// bytes. A false start loses just its first byte, so a real frame that begins inside it is still
// found.
std::optional<Request> RequestScanner::next() {
    for (;;) {
        std::size_t at = buf_.find('\xB5');
        if (at == std::string::npos) {
            buf_.clear();
            return std::nullopt;
        }
        buf_.erase(0, at);
        if (buf_.size() < 6) return std::nullopt;
        if (static_cast<unsigned char>(buf_[1]) != vt::kUbxSync2) {
            buf_.erase(0, 1);
            continue;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(buf_.data());
        std::size_t len = vt::ubxU2(p + 4);
        // Without this limit, noise that looks like a header could claim up to 65535 bytes and
        // hold back the real frames behind it.
        if (len > vt::kUbxMaxPayload) {
            buf_.erase(0, 1);
            continue;
        }
        // Six bytes of header and two of checksum surround the payload. The checksum covers all
        // but the two sync bytes and itself, hence len + 4 from offset 2.
        if (buf_.size() < len + 8) return std::nullopt;
        auto ck = vt::ubxChecksum(p + 2, len + 4);
        if (ck.a != p[6 + len] || ck.b != p[7 + len]) {
            buf_.erase(0, 1);
            continue;
        }
        Request r{p[2], p[3], buf_.substr(6, len)};
        buf_.erase(0, len + 8);
        return r;
    }
}

std::string monVer(bool oldReceiver) {
    if (oldReceiver)
        return vt::sim::monVerFrame("ROM CORE 3.01 (107888)", "00080000", {"FWVER=SPG 3.01", "PROTVER=18.00",
                                                                            "GPS;GLO;GAL;BDS", "SBAS;IMES;QZSS"});
    return vt::sim::monVerFrame("ROM SPG 5.10 (7b202e)", "000A0000", {"ROM BASE 0x118B2060", "FWVER=SPG 5.10",
                                                                      "PROTVER=34.10", "MOD=NEO-M9N",
                                                                      "GPS;GLO;GAL;BDS", "SBAS;QZSS"});
}

Answer answer(const Request& r, ReceiverState& state) {
    Answer a;
    const auto* p = reinterpret_cast<const unsigned char*>(r.payload.data());
    std::size_t n = r.payload.size();
    if (r.cls == 0x0A && r.id == 0x04 && n == 0) {
        a.bytes = monVer(state.oldReceiver);
        a.note = "MON-VER";
        return a;
    }
    if (r.cls != 0x06) return a;  // nothing else is answered

    if (r.id == 0x8A) {
        if (state.oldReceiver) {
            a.bytes = vt::sim::ackFrame(false, r.cls, r.id);
            a.note = "CFG-VALSET: ACK-NAK (starszy odbiornik)";
            return a;
        }
        // version, layers, 2 reserved, then key/value pairs; the value size
        // is in bits 28..30 of the key.
        for (std::size_t i = 4; i + 4 <= n;) {
            std::uint32_t key = vt::ubxU4(p + i);
            std::size_t size = 0;
            switch ((key >> 28) & 7) {
                case 1: case 2: size = 1; break;
                case 3: size = 2; break;
                case 4: size = 4; break;
                case 5: size = 8; break;
                // The index is at least 8 by the next test, so adding n is sure to fail it.
                default: size = n;  // unknown: refuse the rest
            }
            i += 4;
            if (i + size > n) {
                a.bytes = vt::sim::ackFrame(false, r.cls, r.id);
                a.note = "CFG-VALSET: ACK-NAK (zła długość)";
                return a;
            }
            std::uint32_t value = 0;
            // Low byte first. An 8-byte value keeps its low four bytes, as a shift by 32 or more
            // is undefined for this type.
            for (std::size_t k = 0; k < std::min<std::size_t>(size, 4); ++k) value |= std::uint32_t(p[i + k]) << (8 * k);
            if (key == 0x30210001) {
                int hz = rateFromMs(value);
                // An unchanged rate is not reported, so the sending loop does not rebuild its
                // drive for nothing.
                if (hz && hz != state.hz) {
                    state.hz = hz;
                    a.rateChanged = true;
                }
            }
            if ((key == 0x20910007 || key == 0x20910009) && value > 0) state.ubx = true;
            i += size;
        }
        a.bytes = vt::sim::ackFrame(true, r.cls, r.id);
        a.note = "CFG-VALSET: ACK-ACK";
        return a;
    }
    if (r.id == 0x08 && n >= 6) {
        int hz = rateFromMs(vt::ubxU2(p));
        if (hz && hz != state.hz) {
            state.hz = hz;
            a.rateChanged = true;
        }
    }
    if (r.id == 0x01 && n >= 3 && p[0] == 0x01 && p[1] == 0x07) {
        bool on = false;
        // One rate byte or several may follow the message's class and id; a single non-zero one
        // turns the output on, and zeros leave it as it was.
        for (std::size_t k = 2; k < n; ++k) on = on || p[k] != 0;
        if (on) state.ubx = true;
    }
    a.bytes = vt::sim::ackFrame(true, r.cls, r.id);
    a.note = r.id == 0x08 ? "CFG-RATE: ACK-ACK" : r.id == 0x01 ? "CFG-MSG: ACK-ACK" : "CFG: ACK-ACK";
    return a;
}

}  // namespace gnss_sim
