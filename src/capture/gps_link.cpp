/*
 * Ties the serial port to the capture: connecting ends the old link, opens the new port and starts
 * a reader thread whose callbacks bring records, byte counts and read errors back into the gps
 * object. Each thread carries the generation current at its start, by which a task of an earlier
 * link can be told from the present one. Ended threads are joined on the next connect or, at the
 * latest, in the destructor.
 */
#include <mutex>

#include "app/app_state.h"
#include "capture/global_lock.h"
#include "capture/gps.h"
#include "gnss/link.h"

namespace vt {

gps::~gps() {
    {
        std::lock_guard<std::mutex> lock(globalLock());
        close();
    }
    // Joined after the lock's scope has closed, since a reader waiting for that lock could not end
    // while it was held here.
    for (ReaderThread& r : readers_)
        if (r.thread.joinable()) r.thread.join();
}

void gps::reapReaders() {
    for (auto it = readers_.begin(); it != readers_.end();) {
        // A thread cannot join itself, so a reader task that gets here leaves its own entry for a
        // later call. The flag is set after the loop returns, so the join waits only for the
        // thread's last steps.
        if (it->ended->load() && it->thread.get_id() != std::this_thread::get_id()) {
            if (it->thread.joinable()) it->thread.join();
            it = readers_.erase(it);
        } else {
            ++it;
        }
    }
}

void gps::startReaderTask() {
    ReaderSink sink;
    sink.lock = &globalLock();
    std::uint64_t gen = generation;
    sink.current = [this](std::uint64_t g) { return g == generation; };
    sink.deliver = [this](const std::vector<Record>& records) { deliver(records); };
    sink.traffic = [this](std::size_t bytes, std::uint64_t rejected) { traffic(bytes, rejected, clock()); };
    sink.failed = [this](const Error& e) { linkLost(e.message); };
    sink.idle = readerIdle;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The task reads through its own copy of the handle, because the member is replaced by the
    // next connect.
    SerialPtr port = portHandle;
    std::thread t([port, gen, sink = std::move(sink), ended] {
        readerLoop(port, gen, sink);
        ended->store(true);
    });
    readers_.push_back({std::move(t), std::move(ended)});
}

Status gps::connect(const std::string& name, int baud, int hz) {
    close();
    reapReaders();
    auto opened = opener ? opener(name, baud) : openPort(name, baud);
    if (!opened) return std::unexpected(opened.error());
    portHandle = std::move(*opened);
    port = name;
    link = "online";
    connectedAt = clock();
    message.clear();
    info.clear();
    acks.clear();
    startReaderTask();
    if (hz > 0) {
        if (auto st = configure(hz); !st) {
            // The reader task is already running here, so a failed configuration has to end the
            // link as well.
            close();
            return st;
        }
    }
    return {};
}

Status gps::configure(int hz) {
    if (!portHandle) return vt::fail("Podłącz GPS");
    if (busy()) return vt::fail("Zakończ pomiar");
    if (!supportedRate(hz)) return vt::fail("Nieobsługiwane Hz");
    acks.clear();
    return configureReceiver(*portHandle, hz);
}

void autoGPS(gps& g, const AppState& app, bool safeUi, const std::function<void(const std::string&)>& report) {
    auto target = autoGpsTarget(app.workspace, safeUi, ports());
    if (!target) return;
    if (auto st = g.connect(target->port, target->baud, 0); !st && report) report("Auto GPS: " + st.error().message);
}

}  // namespace vt
