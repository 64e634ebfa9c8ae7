// The POSIX serial layer and the reader task over a pseudo-terminal pair:
// the test holds the master side as the receiver would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <thread>

#include "gnss/link.h"
#include "gnss/ubx_fixture.h"
#include "platform/serial.h"

namespace {

// Owns the master end of the pair. path stays empty when openpty fails, which a test can check
// before it opens the port.
struct Pty {
    int master = -1;
    std::string path;
    Pty() {
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        path = name;
        // The port opens its own descriptor; ours would keep the line up.
        ::close(slave);
    }
    ~Pty() { closeMaster(); }
    void closeMaster() {
        // The -1 makes a second call harmless: tests close the master early and the destructor
        // runs this again, when the descriptor number may already belong to another file.
        if (master >= 0) ::close(master);
        master = -1;
    }
    // ASSERT_EQ needs a void function and returns from send() only, so after a short write the
    // calling test still goes on.
    void send(const std::string& bytes) const { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    std::string receive(std::size_t n) const {
        std::string out;
        // At most 50 polls of 100 ms, so about 5 s of silence before it gives up. The result may
        // be shorter than n, or longer, since one read takes up to 256 bytes.
        for (int i = 0; i < 50 && out.size() < n; ++i) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            ssize_t got = ::read(master, buf, sizeof buf);
            if (got > 0) out.append(buf, static_cast<std::size_t>(got));
        }
        return out;
    }
};

// Reads until n bytes came or the port failed; silent reads are retried.
std::string readSome(vt::serialFile& port, std::size_t n) {
    std::string out;
    char buf[4096];
    // A silent read adds 0 bytes but uses up a round, so a port that stays quiet ends the loop
    // after 50 reads instead of hanging the test.
    for (int i = 0; i < 50 && out.size() < n; ++i) {
        auto got = port.Read(buf, sizeof buf);
        if (!got) break;
        out.append(buf, *got);
    }
    return out;
}

}  // namespace

TEST(SerialPosix, RawEightNOneBothWays) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    auto port = vt::openPort(pty.path, 115200);
    ASSERT_TRUE(port) << port.error().message;

    termios tio{};
    // On Linux a termios query on the master answers for the slave side, so this sees what
    // openPort has set.
    ASSERT_EQ(::tcgetattr(pty.master, &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B115200);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // All three bits clear means no parity, one stop bit and no hardware flow control.
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // Any of these would damage binary data: IXON swallows 0x11 and 0x13, ICRNL turns CR into LF,
    // and ISTRIP cuts 0xB5 down to 0x35.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);

    // Binary bytes pass untouched: CR, LF, NUL, XON/XOFF, 0xB5.
    std::string bytes("\xB5\x62\r\n\x00\x11\x13\xFF", 8);
    pty.send(bytes);
    EXPECT_EQ(readSome(**port, bytes.size()), bytes);
    ASSERT_TRUE((*port)->Write(bytes));
    EXPECT_EQ(pty.receive(bytes.size()), bytes);
}

TEST(SerialPosix, SilentReadIsZeroBytesAndNoError) {
    Pty pty;
    auto port = vt::openPort(pty.path, 9600);
    ASSERT_TRUE(port) << port.error().message;
    char buf[16];
    // Nothing was sent, so the read has to time out by itself. Callers tell silence from a fault
    // by the result, not by the byte count.
    auto got = (*port)->Read(buf, sizeof buf);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, 0u);
}

TEST(SerialPosix, PortIsNotShared) {
    Pty pty;
    auto first = vt::openPort(pty.path, 115200);
    ASSERT_TRUE(first);
    // first is still open here, so a second open of the same path must be refused.
    EXPECT_FALSE(vt::openPort(pty.path, 115200));
    (*first)->Close();
    // Closed, it can be opened again straight away (a reconnect).
    auto again = vt::openPort(pty.path, 115200);
    EXPECT_TRUE(again) << (again ? "" : again.error().message);
}

TEST(SerialPosix, UnplugAndCloseMakeReadsFail) {
    Pty pty;
    auto port = vt::openPort(pty.path, 115200);
    ASSERT_TRUE(port);
    pty.closeMaster();
    char buf[16];
    bool failed = false;
    // The hang-up need not show on the first read, so up to 20 are allowed. The test is on the
    // result: a successful read of 0 bytes does not count as failed.
    for (int i = 0; i < 20 && !failed; ++i) failed = !(*port)->Read(buf, sizeof buf);
    EXPECT_TRUE(failed);

    // A fresh pair, because the master of the first is gone and its reads fail for that reason
    // already.
    Pty other;
    auto p2 = vt::openPort(other.path, 115200);
    ASSERT_TRUE(p2);
    (*p2)->Close();
    // The object outlives its handle: after Close() both Read and Write must return an error.
    auto r = (*p2)->Read(buf, sizeof buf);
    ASSERT_FALSE(r);
    EXPECT_FALSE((*p2)->Write("x"));
}

namespace {

// Stands in for the connection's owner. lock guards all the other fields; the sink callbacks do
// not take it themselves and rely on readerLoop holding it, while waitFor and the tests lock
// explicitly.
struct LiveOwner {
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t generation = 1;
    std::size_t samples = 0;
    std::vector<std::string> failures;
    bool ended = false;

    // The callbacks capture this, so the LiveOwner must outlive the reader thread; the tests join
    // before it goes out of scope.
    vt::ReaderSink sink() {
        vt::ReaderSink s;
        s.lock = &lock;
        // The reader runs with the generation it was started with, 1 in these tests. Once the
        // owner moves on to 2 the comparison fails and the reader is stale.
        s.current = [this](std::uint64_t g) { return g == generation; };
        s.deliver = [this](const std::vector<vt::Record>& recs) {
            samples += vt::test::samples(recs).size();
            changed.notify_all();
        };
        s.failed = [this](const vt::Error& e) {
            failures.push_back(e.message);
            changed.notify_all();
        };
        return s;
    }
    template <class Pred>
    bool waitFor(Pred pred) {
        std::unique_lock l(lock);
        // Checks pred under the lock after each wake-up and returns its last value when 10 s have
        // passed, so false means the condition was not met in time.
        return changed.wait_for(l, std::chrono::seconds(10), pred);
    }
};

}  // namespace

TEST(SerialPosix, ReaderTaskOverAPseudoTerminal) {
    Pty pty;
    auto port = vt::openPort(pty.path, 115200);
    ASSERT_TRUE(port);
    LiveOwner o;
    std::thread reader([&] {
        vt::readerLoop(*port, 1, o.sink());
        // Taken only after readerLoop has returned, because the loop uses the same non-recursive
        // mutex.
        std::lock_guard l(o.lock);
        o.ended = true;
        o.changed.notify_all();
    });
    std::string stream;
    for (int i = 0; i < 30; ++i) {
        vt::test::Pvt f;
        f.tow = 1000 + 40 * i;
        stream += vt::test::pvtFrame(f);
    }
    // All 30 frames go out back to back in one write, so the count reaches 30 only if the reader
    // finds the frame bounds itself, however the reads cut the stream.
    pty.send(stream);
    EXPECT_TRUE(o.waitFor([&] { return o.samples == 30; })) << o.samples;

    // The receiver configuration goes out on the same port while the reader waits in it.
    ASSERT_TRUE(vt::configureReceiver(**port, 25));
    std::string want;
    for (const auto& f : vt::configPackets(25)) want += f;
    // Equality of the joined packets checks their order as well as their bytes.
    EXPECT_EQ(pty.receive(want.size()), want);

    // Unplugged: the reader reports the read error and ends.
    pty.closeMaster();
    EXPECT_TRUE(o.waitFor([&] { return o.ended; }));
    reader.join();
    // Read without the lock, which is fine once join() has returned. One unplug must give one
    // report, not one for each retried read.
    ASSERT_EQ(o.failures.size(), 1u);
    EXPECT_FALSE(o.failures[0].empty());
}

TEST(SerialPosix, ClosingTheConnectionRetiresTheReader) {
    Pty pty;
    auto port = vt::openPort(pty.path, 115200);
    ASSERT_TRUE(port);
    LiveOwner o;
    std::thread reader([&] { vt::readerLoop(*port, 1, o.sink()); });
    {
        // What close does under the lock: a new generation, then the handle.
        std::lock_guard l(o.lock);
        // Both steps share one lock scope. When Close() makes the read fail, generation 1 no
        // longer matches 2, so the reader ends without reporting; closing before the change,
        // outside the lock, could let the error through as a current one.
        ++o.generation;
        (*port)->Close();
    }
    reader.join();
    EXPECT_TRUE(o.failures.empty());
    EXPECT_EQ(o.samples, 0u);
}
