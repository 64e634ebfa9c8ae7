#pragma once
// Serial ports: the receiver's byte stream. Windows reaches COM1..COM256
// through \\.\COMn; elsewhere the port is a terminal device under /dev.
// Either way an open port reads with a short time-out (about 100 ms) so the
// reader task can notice a closed connection, and writes give up after 1 s.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"

namespace vt {

struct PortRecord {
    std::string port;         // "COM3" on Windows, "/dev/ttyUSB0" elsewhere
    std::string description;  // "Port szeregowy Windows" on Windows
};

// The ports that exist, in ascending order.
std::vector<PortRecord> ports();

// An open port. Read and Write may run on two threads at once; Close may be
// called from a third while a Read waits, and that Read (or the next one)
// then fails, which is how the reader task learns the connection is over.
class serialFile {
public:
    virtual ~serialFile() = default;
    // The bytes that arrived within the time-out: zero bytes and no error
    // when the port stayed silent, so the caller simply reads again.
    virtual Result<std::size_t> Read(char* buf, std::size_t n) = 0;
    // All of bytes, or an error (a write that cannot finish in 1 s is one).
    virtual Status Write(std::string_view bytes) = 0;
    virtual void Close() = 0;
};

using SerialPtr = std::shared_ptr<serialFile>;

inline constexpr int kMinBaud = 4800;
inline constexpr int kMaxBaud = 921600;

// Opens a port with 8N1, no flow control, DTR and RTS on and the time-outs
// above. Fails with "Nieprawidłowy port" or "Nieprawidłowy baudrate" before
// touching the system, otherwise with the system's own text.
Result<SerialPtr> openPort(const std::string& name, int baud);

// The checks openPort makes before any system call, for callers and tests.
Status checkPortName(const std::string& name);
inline Status checkBaud(int baud) {
    if (baud < kMinBaud || baud > kMaxBaud) return fail("Nieprawidłowy baudrate");
    return {};
}

}  // namespace vt
