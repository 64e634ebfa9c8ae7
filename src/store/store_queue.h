#pragma once
// The one writer of database.json for a program whose window must not wait
// for the disk. A change is made to the database under the lock as before
// and then requested to be stored; the writer's thread takes the plan of
// the store under the same lock, writes the file without it and adopts the
// new file under it again. Stores are written one after another in the
// order they were asked for: a second never starts before the first's
// rename. Requests that come while a file is being written are served by
// one write of the database as it is when that write starts, which is
// what storing after the last of them writes.
//
// A write that fails puts back every change that is not on disk: the
// changes requested after it first, newest first, then its own, so that
// each undo finds the database as its change left it. Undos find what they
// put back by id, never by position.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/error.h"
#include "store/database.h"

namespace vt {

class StoreQueue {
public:
    using Undo = StoreUndo;
    struct Outcome {
        std::uint64_t request = 0;
        Status status;
        // What the caller asked to be told once the change is on disk.
        std::string saved;
    };

    // st is guarded by lock, and the queue's own state with it. The queue
    // becomes st's writer (st.writer) until it is destroyed; it is made
    // before another thread uses st, or with the lock held.
    StoreQueue(DbStore& st, std::mutex& lock);
    ~StoreQueue();
    StoreQueue(const StoreQueue&) = delete;
    StoreQueue& operator=(const StoreQueue&) = delete;

    // Lock held. The database as it is now is to be stored; undo (may be
    // empty) puts this change back if that fails. Returns the request's
    // number, which its outcome carries.
    std::uint64_t request(Undo undo);
    // Lock held. The text to show once the request is on disk (told at
    // once when it is there already and its outcome not yet taken).
    void tellWhenSaved(std::uint64_t request, std::string text);
    // Lock held. Whether a request is waiting or being written.
    bool busy() const { return writing_ || !queued_.empty(); }
    // Lock held. The number the next request will get.
    std::uint64_t nextRequest() const { return next_; }
    // Lock held. The outcomes since the last call, in order.
    std::vector<Outcome> take();
    // Lock not held. Waits until every request is on disk or undone.
    void finish();

    // Called without the lock when outcomes are ready to be taken (the
    // window posts itself a message). Set before the first request.
    std::function<void()> wake;

private:
    struct Request {
        std::uint64_t id = 0;
        Undo undo;
        std::string saved;
    };
    void run();
    void failed(std::vector<Request>& batch, const Status& s);

    DbStore& st_;
    std::mutex& lock_;
    std::condition_variable work_, idle_;
    std::vector<Request> queued_;
    std::vector<Request> batch_;  // being written
    std::vector<Outcome> done_;
    std::uint64_t next_ = 1;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace vt
