#pragma once
// The receiver's byte stream (UBX frames and NMEA sentences, mixed) to
// records, in stream order, whatever the chunking. One parser per
// connection: its state (the partial frame, the UBX-seen flag, the week
// offset) belongs to one stream and must start empty on a new one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gnss/record.h"

namespace vt {

class Parser {
public:
    // Never fails: malformed input is skipped, and every resynchronisation
    // step advances by at least one byte.
    std::vector<Record> feed(std::string_view chunk);
    // The same, appending to out (for readers that reuse one vector).
    void feed(std::string_view chunk, std::vector<Record>& out);

    // Bytes of an incomplete frame or sentence still waiting for the next chunk.
    std::size_t pending() const { return buf_.size() - pos_; }
    bool ubxSeen() const { return ubxSeen_; }
    // Frames given up so far: a UBX frame whose checksum or length is wrong,
    // an NMEA sentence whose checksum fails or that never ends. Bytes
    // between frames are not counted: they are no frame at all.
    std::uint64_t rejected() const { return rejected_; }

private:
    bool step(std::vector<Record>& out);  // false: wait for more bytes
    bool stepUbx(std::vector<Record>& out);
    bool stepNmea(std::vector<Record>& out);
    void frame(std::uint8_t cls, std::uint8_t id, const unsigned char* p, std::size_t n, std::vector<Record>& out);
    void dropTo(std::size_t pos);

    std::string buf_;
    std::size_t pos_ = 0;  // start of the pending bytes in buf_
    bool ubxSeen_ = false;
    std::uint32_t lastTow_ = 0;
    std::uint64_t weekOffset_ = 0;
    std::uint64_t rejected_ = 0;
};

}  // namespace vt
