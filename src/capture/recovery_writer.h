#pragma once
// The recovery file written off the timer tick. Serialising two thousand
// samples and putting them on disk costs more than the rest of a tick
// together, so the periodic copy is handed to one background thread as a
// snapshot the capture no longer touches. The writer has room for one
// copy: a newer one replaces a copy still waiting, because only the latest
// state of the pull is worth keeping.
//
// Every write of the file goes through one writer, background or not: two
// writers would share the same temporary file beside it. The ends of a
// capture need the file settled before they return (all samples written,
// or the file removed), so they first stop the background side (drop the
// waiting copy, wait for the one being written) and then work on the
// caller's thread.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/json.h"
#include "model/sample.h"
#include "platform/local_time.h"

namespace vt {

// What one write puts into the file, owned by the copy.
struct RecoveryCopy {
    std::string dataDir;
    Samples raw;
    Json profile;
    std::string label;
    WallTime savedAt{};
    // The capture the copy was taken of, as the owner counts them; handed
    // back with the outcome so a late answer about an earlier capture is
    // not taken for the current one.
    std::uint64_t capture = 0;
};

struct RecoveryOutcome {
    std::uint64_t capture = 0;
    std::size_t count = 0;  // samples in the copy
    Status status;
};

class RecoveryWriter {
public:
    using WriteFn = std::function<Status(const RecoveryCopy&)>;

    // write: saveRecovery of the copy unless a test puts its own.
    explicit RecoveryWriter(WriteFn write = {});
    // Writes a copy still waiting, then ends the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    // Hands a copy to the background thread and returns at once; a copy
    // still waiting is replaced.
    void post(RecoveryCopy copy);

    // Drops a waiting copy and waits for the one being written: afterwards
    // nothing touches the file until the next post.
    void stop();

    // stop, then writes the copy on the caller's thread.
    Status writeNow(const RecoveryCopy& copy);

    // Waits until no copy is waiting or being written.
    void drain();

    // The background writes finished since the last call, oldest first.
    std::vector<RecoveryOutcome> takeOutcomes();

    // drain, then ends the thread; a later post starts it again.
    void shutdown();

private:
    void run();

    WriteFn write_;
    std::mutex m_;
    std::condition_variable cv_;
    std::optional<RecoveryCopy> waiting_;
    bool writing_ = false;
    bool quit_ = false;
    std::vector<RecoveryOutcome> outcomes_;
    std::thread thread_;
};

}  // namespace vt
