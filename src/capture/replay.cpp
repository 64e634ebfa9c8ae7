#include "capture/replay.h"

#include <cmath>
#include <mutex>

#include "capture/global_lock.h"

namespace vt {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(250);

MonoTime atSeconds(double s) {
    return MonoTime{} + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

double seconds(MonoTime t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

}  // namespace

void StreamReplay::advanceTo(MonoTime when) {
    // Once the link has been silent for 3 s every further poll sees the same
    // dead link, so a long hole costs a few polls, not one per 250 ms of it.
    while (nextPoll_ <= when) {
        clk_.set(nextPoll_);
        g_.status();
        if (g_.lastArrival && nextPoll_ - *g_.lastArrival > std::chrono::seconds(3) && when - nextPoll_ > kPoll) {
            auto skip = (when - nextPoll_) / kPoll;
            nextPoll_ += skip * kPoll;
            continue;
        }
        nextPoll_ += kPoll;
    }
    if (when > clk_.now()) clk_.set(when);
}

void StreamReplay::samplesOf(std::vector<Record>& recs) {
    std::lock_guard<std::mutex> lock(globalLock());
    for (const Record& r : recs) {
        const auto* s = std::get_if<Sample>(&r);
        if (!s) {
            g_.deliver({r});
            continue;
        }
        if (!std::isfinite(s->t)) {
            g_.deliver({r});
            continue;
        }
        double now = seconds(clk_.now());
        if (!anchored_) {
            anchored_ = true;
            offset_ = now - s->t;
            nextPoll_ = clk_.now() + kPoll;
            source_ = s->sourceText();
        } else if (s->sourceText() != source_ || s->t + offset_ < now) {
            // A new source counts its own time (UBX from the GPS week, NMEA
            // from 1970); its first sample arrives now, not decades later.
            source_ = s->sourceText();
            offset_ = now - s->t;
        }
        advanceTo(atSeconds(s->t + offset_));
        g_.deliver({r});
    }
}

void StreamReplay::feed(std::string_view bytes, std::size_t chunk) {
    if (chunk == 0) chunk = 4096;
    std::vector<Record> recs;
    for (std::size_t pos = 0; pos < bytes.size(); pos += chunk) {
        recs.clear();
        parser_.feed(bytes.substr(pos, chunk), recs);
        samplesOf(recs);
    }
}

void StreamReplay::runOn(std::chrono::milliseconds d) {
    std::lock_guard<std::mutex> lock(globalLock());
    if (nextPoll_ == MonoTime{}) nextPoll_ = clk_.now() + kPoll;
    advanceTo(clk_.now() + d);
}

}  // namespace vt
