/*
 * Passes copies through a one-place slot to a thread that the first post starts. The writing flag
 * marks who owns the file: the thread or a writeNow caller sets it under the mutex, writes with
 * the mutex released, then clears it and notifies. Background results queue up for takeOutcomes,
 * while writeNow returns its own.
 */
#include "capture/recovery_writer.h"

#include "capture/recovery.h"

#include <utility>

namespace vt {

namespace {

Status guarded(const RecoveryWriter::WriteFn& write, const RecoveryCopy& c) {
    // An exception must not escape the thread (that ends the program) nor
    // leave the writer marked busy for ever; out of memory is the likely one.
    try {
        return write(c);
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("nieznany błąd zapisu");
    }
}

}  // namespace

RecoveryWriter::RecoveryWriter(WriteFn write) : write_(std::move(write)) {
    if (!write_)
        write_ = [](const RecoveryCopy& c) {
            return saveRecovery(c.dataDir, c.raw, c.profile, c.label, false, c.savedAt);
        };
}

RecoveryWriter::~RecoveryWriter() { shutdown(); }

void RecoveryWriter::post(RecoveryCopy copy) {
    std::lock_guard<std::mutex> lock(m_);
    // If B and then C are posted while A is being written, C replaces B and only A and C reach the
    // file.
    waiting_ = std::move(copy);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    cv_.notify_all();
}

void RecoveryWriter::run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        // Quitting counts only once the slot is empty, so a waiting copy is still written.
        cv_.wait(lock, [this] { return (waiting_ && !writing_) || (quit_ && !waiting_); });
        if (!waiting_) return;
        RecoveryCopy c = std::move(*waiting_);
        waiting_.reset();
        writing_ = true;
        lock.unlock();
        Status st = guarded(write_, c);
        lock.lock();
        writing_ = false;
        outcomes_.push_back({c.capture, c.raw.size(), std::move(st)});
        cv_.notify_all();
    }
}

void RecoveryWriter::stop() {
    std::unique_lock<std::mutex> lock(m_);
    // Emptied before the wait, which releases the mutex; otherwise the thread could start on this
    // copy.
    waiting_.reset();
    cv_.wait(lock, [this] { return !writing_; });
}

Status RecoveryWriter::writeNow(const RecoveryCopy& copy) {
    {
        std::unique_lock<std::mutex> lock(m_);
        waiting_.reset();
        cv_.wait(lock, [this] { return !writing_; });
        // Held while the caller writes, so a copy posted meanwhile waits.
        writing_ = true;
    }
    Status st = guarded(write_, copy);
    {
        std::lock_guard<std::mutex> lock(m_);
        writing_ = false;
    }
    // Wakes the thread for a copy posted during this write, whose own notification found the
    // writer busy.
    cv_.notify_all();
    return st;
}

void RecoveryWriter::drain() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return !waiting_ && !writing_; });
}

std::vector<RecoveryOutcome> RecoveryWriter::takeOutcomes() {
    std::lock_guard<std::mutex> lock(m_);
    return std::exchange(outcomes_, {});
}

void RecoveryWriter::shutdown() {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!thread_.joinable()) return;
        quit_ = true;
    }
    cv_.notify_all();
    // Joined without the mutex, because run needs it to finish.
    thread_.join();
    std::lock_guard<std::mutex> lock(m_);
    thread_ = std::thread();
    // Left set, it would end the next thread as soon as its slot was empty.
    quit_ = false;
}

}  // namespace vt
