#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "platform/serial.h"
#include "platform/system_error.h"

namespace vt {

namespace {


speed_t speedOf(int baud) {
    switch (baud) {
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
#ifdef B460800
        case 460800: return B460800;
#endif
#ifdef B500000
        case 500000: return B500000;
#endif
#ifdef B576000
        case 576000: return B576000;
#endif
#ifdef B921600
        case 921600: return B921600;
#endif
        default: return 0;
    }
}

class PosixSerial final : public serialFile {
public:
    explicit PosixSerial(int fd) : fd_(fd) {}
    ~PosixSerial() override { Close(); }

    Result<std::size_t> Read(char* buf, std::size_t n) override {
        std::shared_lock lock(mu_);
        if (fd_ < 0) return fail("Port zamknięty");
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, 100);
        if (r < 0) return errno == EINTR ? Result<std::size_t>(0) : fail(errnoText(errno));
        if (r == 0) return std::size_t{0};
        if (p.revents & POLLNVAL) return fail(errnoText(EBADF));
        ssize_t got = ::read(fd_, buf, n);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return std::size_t{0};
        // Readable yet nothing to read: the other end hung up (a USB
        // receiver pulled out, the far side of a pseudo-terminal closed).
        if (got == 0) return fail(errnoText(EIO));
        return fail(errnoText(errno));
    }

    Status Write(std::string_view bytes) override {
        std::shared_lock lock(mu_);
        if (fd_ < 0) return fail("Port zamknięty");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!bytes.empty()) {
            ssize_t put = ::write(fd_, bytes.data(), bytes.size());
            if (put > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(put));
                continue;
            }
            if (put < 0 && errno != EAGAIN && errno != EINTR) return fail(errnoText(errno));
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return fail("Przekroczono czas zapisu do portu");
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        }
        return {};
    }

    void Close() override {
        // Exclusive: a Read waiting in poll (at most 100 ms) is done before
        // the descriptor is released, so its number cannot be reused under it.
        std::unique_lock lock(mu_);
        if (fd_ >= 0) {
            // The exclusive flag lives on the terminal, not on this descriptor.
            ::ioctl(fd_, TIOCNXCL);
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    std::shared_mutex mu_;
    int fd_;
};

bool isSerialName(const std::string& n) {
    for (const char* p : {"ttyUSB", "ttyACM", "ttyAMA", "rfcomm", "ttyS"})
        if (n.rfind(p, 0) == 0 && n.size() > std::strlen(p) &&
            std::all_of(n.begin() + static_cast<long>(std::strlen(p)), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    return false;
}

// The kernel makes a ttyS node for every possible UART; only those with a
// chip behind them are ports.
bool uartPresent(const std::string& path) {
#ifdef __linux__
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct ss{};
    bool ok = ::ioctl(fd, TIOCGSERIAL, &ss) == 0 && ss.type != PORT_UNKNOWN;
    ::close(fd);
    return ok;
#else
    (void)path;
    return true;
#endif
}

}  // namespace

Status checkPortName(const std::string& name) {
    // A device node, named plainly: no way out of /dev through "..".
    if (name.rfind("/dev/", 0) != 0 || name.size() == 5 || name.find("/../") != std::string::npos ||
        name.ends_with("/.."))
        return fail("Nieprawidłowy port");
    return {};
}

std::vector<PortRecord> ports() {
    std::vector<std::string> names;
    if (DIR* d = ::opendir("/dev")) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (isSerialName(n)) names.push_back(n);
        }
        ::closedir(d);
    }
    // Ascending by family, then by number: ttyUSB2 before ttyUSB10.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        auto split = [](const std::string& s) {
            std::size_t i = s.find_first_of("0123456789");
            return std::make_pair(s.substr(0, i), std::stol(s.substr(i)));
        };
        return split(a) < split(b);
    });
    std::vector<PortRecord> out;
    for (const auto& n : names) {
        std::string path = "/dev/" + n;
        if (n.rfind("ttyS", 0) == 0 && !uartPresent(path)) continue;
        out.push_back({path, "Port szeregowy"});
    }
    return out;
}

Result<SerialPtr> openPort(const std::string& name, int baud) {
    if (auto st = checkPortName(name); !st) return std::unexpected(st.error());
    if (auto st = checkBaud(baud); !st) return std::unexpected(st.error());
    speed_t speed = speedOf(baud);
    if (speed == 0) return fail("Nieprawidłowy baudrate");

    int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errnoText(errno));
    auto giveUp = [&](int e) -> std::unexpected<Error> {
        ::close(fd);
        return fail(errnoText(e));
    };
    if (!::isatty(fd)) return giveUp(ENOTTY);
    // Not shared, as on Windows: a second program opening the same port
    // would steal half of the receiver's bytes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return giveUp(errno == EWOULDBLOCK ? EBUSY : errno);
    ::ioctl(fd, TIOCEXCL);

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return giveUp(errno);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
#ifdef CRTSCTS
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
#endif
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return giveUp(errno);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return giveUp(errno);
    // DTR and RTS on; a pseudo-terminal has no modem lines, and that is no error.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);

    return SerialPtr(std::make_shared<PosixSerial>(fd));
}

}  // namespace vt
