#pragma once
// A recorded byte stream played into a gps object as if it came from the
// receiver: one parser, chunks of a chosen size, and a clock that follows
// the samples' own times with a status poll every 250 ms of it, so a hole in
// the recording ends a capture exactly as the periodic driver would live.
#include <cstddef>
#include <string_view>

#include "capture/gps.h"
#include "gnss/parser.h"
#include "platform/clock.h"

namespace vt {

class StreamReplay {
public:
    // The gps object must run on clk.
    StreamReplay(gps& g, ManualClock& clk) : g_(g), clk_(clk) {}

    // Feeds bytes in chunks of at most `chunk` (0 means 4096), delivering the
    // records of each chunk under the global lock.
    void feed(std::string_view bytes, std::size_t chunk = 4096);
    // After the last byte: the clock runs on with its status polls.
    void runOn(std::chrono::milliseconds d);

private:
    void advanceTo(MonoTime when);
    void samplesOf(std::vector<Record>& recs);

    gps& g_;
    ManualClock& clk_;
    Parser parser_;
    bool anchored_ = false;
    double offset_ = 0;  // clock seconds minus stream seconds
    std::string source_;
    MonoTime nextPoll_{};
};

}  // namespace vt
