#include "gnss-sim/device.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#endif

namespace gnss_sim {

#ifndef _WIN32
namespace {

// The master side of the pair. Like a real serial line, bytes written while
// nobody reads are lost rather than piling up until the simulator blocks.
class PtyMaster final : public vt::serialFile {
public:
    PtyMaster(int master, int slave) : master_(master), slave_(slave) {}
    ~PtyMaster() override { Close(); }

    vt::Result<std::size_t> Read(char* buf, std::size_t n) override {
        std::shared_lock lock(mu_);
        if (master_ < 0) return vt::fail("Port zamknięty");
        pollfd p{master_, POLLIN, 0};
        int r = ::poll(&p, 1, 100);
        if (r <= 0) return std::size_t{0};
        ssize_t got = ::read(master_, buf, n);
        if (got > 0) return static_cast<std::size_t>(got);
        // EIO while no program holds the other side: just nobody there yet.
        return std::size_t{0};
    }

    vt::Status Write(std::string_view bytes) override {
        std::shared_lock lock(mu_);
        if (master_ < 0) return vt::fail("Port zamknięty");
        while (!bytes.empty()) {
            ssize_t put = ::write(master_, bytes.data(), bytes.size());
            if (put <= 0) {
                if (put < 0 && errno != EAGAIN && errno != EINTR) return vt::fail(std::strerror(errno));
                break;  // the line is full: drop the rest, as a UART would
            }
            bytes.remove_prefix(static_cast<std::size_t>(put));
        }
        return {};
    }

    void Close() override {
        std::unique_lock lock(mu_);
        // Both sides go: the program's port sees the hang-up of an unplugged receiver.
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
        master_ = slave_ = -1;
    }

private:
    std::shared_mutex mu_;
    int master_, slave_;
};

vt::Result<Device> makePty(const Options& o) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return vt::fail(std::strerror(errno));
    // Raw on the program's side from the start, so bytes written before it
    // opens the port are not taken for terminal input (CR to LF, echo).
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    Device d;
    d.port = std::make_shared<PtyMaster>(master, slave);
    d.clientPath = name;
    if (!o.link.empty()) {
        struct stat st {};
        // Replace an old link of ours, never a file someone else put there.
        if (::lstat(o.link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) return vt::fail(o.link + ": istnieje i nie jest dowiązaniem");
            ::unlink(o.link.c_str());
        }
        if (::symlink(name, o.link.c_str()) != 0) return vt::fail(o.link + ": " + std::strerror(errno));
    }
    return d;
}

}  // namespace
#endif

vt::Result<Device> openDevice(const Options& o) {
#ifndef _WIN32
    if (o.pty) return makePty(o);
    // socat's pty links and /dev/serial/by-id names lead to the device node.
    std::error_code ec;
    auto real = std::filesystem::canonical(o.device, ec);
    std::string path = ec ? o.device : real.string();
#else
    std::string path = o.device;
#endif
    auto port = vt::openPort(path, o.baud);
    if (!port) return vt::wrap(o.device + ": ", port.error());
    Device d;
    d.port = *port;
    return d;
}

}  // namespace gnss_sim
