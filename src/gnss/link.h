#pragma once
// The receiver link without the capture: the configuration frames, writing
// them, the reader task of one connection and the choice of the automatic
// connection at start. The gps object (capture/gps.h) owns the connection
// state and wires these in: it holds the port, bumps the generation on every
// close and takes the records under the global lock.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gnss/record.h"
#include "model/json.h"
#include "platform/serial.h"

namespace vt {

// The receiver rates we configure, and what the settings page offers.
inline constexpr int kGpsRates[] = {25, 20, 10, 5};
inline constexpr int kGpsBauds[] = {115200, 230400, 460800, 921600, 38400, 9600};
inline constexpr std::size_t kReadBuffer = 4096;

bool supportedRate(int hz);

// The five UBX frames that set NAV-PVT output at hz, in sending order:
// CFG-VALSET rate, CFG-VALSET message output, CFG-RATE, CFG-MSG, MON-VER
// poll. hz is taken as given (callers check supportedRate first); a rate
// of 0 or below yields no frames.
std::vector<std::string> configPackets(int hz);

// Writes the five frames in order; "Nieobsługiwane Hz" for another rate
// (nothing written), else the first write error (the rest not sent).
// Acknowledgements are not waited for: they arrive through the reader.
Status configureReceiver(serialFile& port, int hz);

// What the reader task needs from the connection's owner.
struct ReaderSink {
    std::mutex* lock = nullptr;  // the global lock
    // Under the lock: is `generation` still the live connection?
    std::function<bool(std::uint64_t generation)> current;
    // Under the lock, generation current: the records of one read, in order.
    std::function<void(const std::vector<Record>&)> deliver;
    // Under the lock, generation current, before the records of that read:
    // its bytes and the parser's count of rejected frames so far.
    std::function<void(std::size_t bytes, std::uint64_t rejectedFrames)> traffic;
    // Under the lock, generation current: the read failed and the task ends.
    std::function<void(const Error&)> failed;
    // Waits between silent reads; 10 ms by default (tests pass their own).
    std::function<void()> idle;
};

// The reader task's body, run on its own thread: read up to 4096 bytes, feed
// one parser, deliver under the lock while the generation matches; end
// silently when it no longer does, or report the read error when it still
// does. Never holds the lock during a read.
void readerLoop(const SerialPtr& port, std::uint64_t generation, const ReaderSink& sink);

// Starts readerLoop on a detached thread: a retired task ends on its own at
// its next delivery or failed read, and nothing waits for it.
void startReader(SerialPtr port, std::uint64_t generation, ReaderSink sink);

// The automatic connection at start: the port and baud rate to connect to
// (without configuring), or nothing. Nothing with the safe user interface,
// without "auto_gps": true, with an empty "gps_port", with "gps_baud" below
// 9600 or when the port is not among `present`.
struct AutoTarget {
    std::string port;
    int baud = 0;
};
std::optional<AutoTarget> autoGpsTarget(const Json& workspace, bool safeUi, const std::vector<PortRecord>& present);

}  // namespace vt
