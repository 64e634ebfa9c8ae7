#include "gnss/parser.h"

#include <algorithm>
#include <cstring>

#include "gnss/nmea.h"
#include "gnss/ubx.h"

namespace vt {

namespace {

constexpr std::uint32_t kHalfWeekMs = 302'400'000;
constexpr std::uint64_t kWeekMs = 604'800'000;
// A sentence longer than this without its line feed is garbage, not a
// sentence still arriving.
constexpr std::size_t kNmeaWait = 257;
constexpr char kHex[] = "0123456789abcdef";

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::vector<Record> Parser::feed(std::string_view chunk) {
    std::vector<Record> out;
    feed(chunk, out);
    return out;
}

void Parser::feed(std::string_view chunk, std::vector<Record>& out) {
    // Compact before appending, so the buffer stays the pending bytes plus
    // one chunk and never grows with the stream.
    if (pos_ > 0) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    buf_.append(chunk);
    while (pos_ < buf_.size() && step(out)) {
    }
    if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    }
}

void Parser::dropTo(std::size_t pos) { pos_ = pos; }

bool Parser::step(std::vector<Record>& out) {
    unsigned char c = static_cast<unsigned char>(buf_[pos_]);
    if (c == kUbxSync1) return stepUbx(out);
    if (c == '$') return stepNmea(out);
    // Skip a run of noise at once instead of one byte per step.
    const unsigned char* p = bytes(buf_);
    std::size_t i = pos_ + 1, n = buf_.size();
    while (i < n && p[i] != kUbxSync1 && p[i] != '$') ++i;
    dropTo(i);
    return true;
}

bool Parser::stepUbx(std::vector<Record>& out) {
    const unsigned char* p = bytes(buf_) + pos_;
    std::size_t have = buf_.size() - pos_;
    if (have < 2) return false;
    if (p[1] != kUbxSync2) {
        dropTo(pos_ + 1);
        return true;
    }
    if (have < 6) return false;
    std::size_t len = ubxU2(p + 4);
    if (len > kUbxMaxPayload) {
        dropTo(pos_ + 1);
        return true;
    }
    if (have < len + 8) return false;
    UbxChecksum ck = ubxChecksum(p + 2, len + 4);
    if (ck.a != p[6 + len] || ck.b != p[7 + len]) {
        ++rejected_;
        dropTo(pos_ + 1);
        return true;
    }
    dropTo(pos_ + len + 8);
    frame(p[2], p[3], p + 6, len, out);
    return true;
}

bool Parser::stepNmea(std::vector<Record>& out) {
    const unsigned char* base = bytes(buf_);
    // Only the first 257 bytes from the "$" decide what happens to it. A
    // line feed or a sync pair further on would be seen when the stream
    // arrives in one piece but not when it trickles in (the sentence would
    // already have been given up at 257 bytes), and the records must not
    // depend on how the port happened to cut the stream.
    std::size_t end = std::min(buf_.size(), pos_ + kNmeaWait);

    std::size_t lf = std::string::npos;
    if (const void* hit = std::memchr(base + pos_, '\n', end - pos_))
        lf = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - base);

    // A pair in front of the line feed means a UBX frame cut the sentence off.
    std::size_t limit = lf == std::string::npos ? end : lf;
    for (std::size_t i = pos_ + 1; i + 1 < limit;) {
        const void* hit = std::memchr(base + i, kUbxSync1, limit - 1 - i);
        if (!hit) break;
        i = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - base);
        if (base[i + 1] == kUbxSync2) {
            ++rejected_;
            dropTo(i);
            return true;
        }
        ++i;
    }

    if (lf != std::string::npos) {
        std::string_view text(buf_.data() + pos_ + 1, lf - pos_ - 1);
        dropTo(lf + 1);
        if (!nmeaChecksumOk(text)) ++rejected_;
        if (!ubxSeen_) {
            if (auto s = parseRmc(text)) out.emplace_back(std::move(*s));
        }
        return true;
    }
    if (buf_.size() - pos_ < kNmeaWait) return false;
    ++rejected_;
    dropTo(pos_ + 1);
    return true;
}

void Parser::frame(std::uint8_t cls, std::uint8_t id, const unsigned char* p, std::size_t n,
                   std::vector<Record>& out) {
    if (cls == 0x01 && id == 0x07) {
        if (n < 92) return;
        ubxSeen_ = true;
        std::uint32_t tow = ubxU4(p);
        if (tow < lastTow_ && lastTow_ - tow > kHalfWeekMs) weekOffset_ += kWeekMs;
        lastTow_ = tow;

        unsigned fix = p[20];
        bool fixOk = (p[21] & 0x01) != 0;
        Sample s;
        s.mask = Sample::kT | Sample::kV | Sample::kValid | Sample::kFix | Sample::kSv | Sample::kSacc |
                 Sample::kLat | Sample::kLon | Sample::kHeading | Sample::kHeadacc | Sample::kAlt |
                 Sample::kVacc | Sample::kSource | Sample::kVd;
        s.t = static_cast<double>(weekOffset_ + tow) / 1000.0;
        s.v = ubxI4(p + 60) / 1000.0;
        s.valid = fixOk && (fix == 3 || fix == 4);
        s.fix = fix;
        s.sv = p[23];
        s.sacc = ubxU4(p + 68) / 1000.0;
        s.lat = ubxI4(p + 28) * 1e-7;
        s.lon = ubxI4(p + 24) * 1e-7;
        s.heading = ubxI4(p + 64) * 1e-5;
        s.headacc = ubxU4(p + 72) * 1e-5;
        s.alt = ubxI4(p + 36) / 1000.0;
        s.vacc = ubxU4(p + 44) / 1000.0;
        // velD, positive down. NAV-PVT has one velocity accuracy (sAcc) for
        // all three components, so `sacc` already bounds it.
        s.vd = ubxI4(p + 56) / 1000.0;
        s.source = "UBX";
        out.emplace_back(std::move(s));
        return;
    }
    if (cls == 0x0A && id == 0x04) {
        std::string text(reinterpret_cast<const char*>(p), n);
        for (char& c : text)
            if (c == '\0') c = ' ';
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
        std::size_t b = 0, e = text.size();
        while (b < e && blank(text[b])) ++b;
        while (e > b && blank(text[e - 1])) --e;
        out.emplace_back(InfoRecord{text.substr(b, e - b)});
        return;
    }
    if (cls == 0x05) {
        AckRecord a;
        a.ack = id == 0x01;
        a.command.reserve(2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            a.command += kHex[p[i] >> 4];
            a.command += kHex[p[i] & 15];
        }
        out.emplace_back(std::move(a));
    }
}

}  // namespace vt
