#pragma once
// The receiver's side of the conversation: UBX frames coming in from the
// program are collected from the byte stream, and each configuration frame
// or MON-VER poll gets the answer a u-blox receiver would give.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gnss_sim {

struct Request {
    std::uint8_t cls = 0, id = 0;
    std::string payload;
};

// Cuts complete, checksum-valid UBX frames out of whatever arrives; anything
// else (NMEA the program never sends, line noise) is skipped.
class RequestScanner {
public:
    void feed(std::string_view bytes) { buf_.append(bytes); }
    std::optional<Request> next();

private:
    std::string buf_;
};

struct ReceiverState {
    bool oldReceiver = false;
    int hz = 10;
    bool ubx = true;   // NAV-PVT output on
    bool nmea = false; // RMC output on
};

struct Answer {
    std::string bytes;       // to send back
    bool rateChanged = false;
    std::string note;        // for the console
};

// Applies one request to the receiver state and gives the reply.
Answer answer(const Request& r, ReceiverState& state);

// The version frame this receiver sends on a MON-VER poll.
std::string monVer(bool oldReceiver);

}  // namespace gnss_sim
