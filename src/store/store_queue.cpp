#include "store/store_queue.h"

#include <chrono>
#include <optional>
#include <utility>

#include "store/store_plan.h"

namespace vt {

StoreQueue::StoreQueue(DbStore& st, std::mutex& lock) : st_(st), lock_(lock) {
    st_.writer = this;
    thread_ = std::thread([this] { run(); });
}

StoreQueue::~StoreQueue() {
    {
        std::lock_guard<std::mutex> l(lock_);
        stop_ = true;
        work_.notify_all();
    }
    // Whatever was asked for is still written: the thread ends once the
    // queue is empty.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> l(lock_);
    if (st_.writer == this) st_.writer = nullptr;
}

std::uint64_t StoreQueue::request(Undo undo) {
    std::uint64_t id = next_++;
    queued_.push_back(Request{id, std::move(undo), {}});
    work_.notify_all();
    return id;
}

void StoreQueue::tellWhenSaved(std::uint64_t request, std::string text) {
    // Still waiting, being written, or written and not yet taken: a caller
    // that let go of the lock since the request may find it anywhere.
    for (auto* list : {&queued_, &batch_})
        for (Request& r : *list)
            if (r.id == request) {
                r.saved = std::move(text);
                return;
            }
    for (Outcome& o : done_)
        if (o.request == request && o.status) o.saved = std::move(text);
}

std::vector<StoreQueue::Outcome> StoreQueue::take() { return std::exchange(done_, {}); }

void StoreQueue::finish() {
    std::unique_lock<std::mutex> l(lock_);
    idle_.wait(l, [&] { return !busy(); });
}

void StoreQueue::failed(std::vector<Request>& batch, const Status& s) {
    // Newest first: each undo then finds the database as its change left it.
    std::vector<Request> later = std::exchange(queued_, {});
    for (auto it = later.rbegin(); it != later.rend(); ++it)
        if (it->undo) it->undo(st_.db);
    for (auto it = batch.rbegin(); it != batch.rend(); ++it)
        if (it->undo) it->undo(st_.db);
    ++st_.changes;
    for (const Request& r : batch) done_.push_back(Outcome{r.id, s, {}});
    for (const Request& r : later) done_.push_back(Outcome{r.id, s, {}});
}

void StoreQueue::run() {
    std::unique_lock<std::mutex> l(lock_);
    for (;;) {
        work_.wait(l, [&] { return stop_ || !queued_.empty(); });
        if (queued_.empty()) break;
        batch_ = std::exchange(queued_, {});
        std::vector<Request>& batch = batch_;
        writing_ = true;
        // The lock is let go between pieces of the plan and for the write;
        // it is held for the rename and the adoption, which are short.
        // A mutex hands itself to no one in particular: the writer sleeps a
        // moment so that the one waiting (the window) gets it, and does so
        // every few milliseconds of work only, as a sleep may be rounded up
        // to a whole tick of the system's clock.
        auto held = std::chrono::steady_clock::now();
        auto plan = planStore(st_, [&] {
            if (std::chrono::steady_clock::now() - held < std::chrono::milliseconds(2)) return;
            l.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            l.lock();
            held = std::chrono::steady_clock::now();
        });
        Status s = plan ? Status{} : Status{std::unexpected(plan.error())};
        std::optional<InFile> replaced;
        if (s) {
            l.unlock();
            s = writePlan(*plan);
            l.lock();
            if (s) s = renamePlan(*plan, &replaced);
        }
        if (s) {
            adoptPlan(st_, *plan);
            for (Request& r : batch) done_.push_back(Outcome{r.id, {}, std::move(r.saved)});
        } else {
            failed(batch, s);
        }
        batch_.clear();
        writing_ = false;
        idle_.notify_all();
        l.unlock();
        // The replaced file's blocks are given back here, off the lock: for
        // a big database that takes longer than the rename itself.
        replaced.reset();
        plan = std::unexpected(Error{});
        if (wake) wake();
        l.lock();
    }
    idle_.notify_all();
}

Status commit(DbStore& st, const StoreQueue::Undo& undo, std::uint64_t* request) {
    if (request) *request = 0;
    if (st.writer) {
        ++st.changes;
        std::uint64_t id = st.writer->request(undo);
        if (request) *request = id;
        return {};
    }
    Status s = store(st);
    if (!s && undo) undo(st.db);
    return s;
}

}  // namespace vt
