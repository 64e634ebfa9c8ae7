/*
 * Checks the receiver link without hardware: the configuration frames, the reader loop and the
 * choice of a port for the automatic connection. FakePort plays back scripted reads and records
 * writes, and Owner supplies the sink through which vt::readerLoop() asks whether it is still
 * current and hands over records, failures and idle reads. The loop runs on the test's own thread
 * and returns when a read fails or its generation is out of date, so the results can be inspected
 * right after the call. A script therefore has to lead to one of these ends.
 */
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "gnss/link.h"
#include "gnss/ubx_fixture.h"

namespace {

std::string hex(const std::string& bytes) {
    static const char* k = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: as a negative char, a byte such as B5 would give a negative index
    // into the digits.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += k[c >> 4];
        out += k[c & 15];
    }
    return out;
}

// A port that plays back a script of reads and records writes.
class FakePort : public vt::serialFile {
public:
    // One entry answers one Read: bytes, an empty string for a read that brought nothing, or an
    // error. Once the script is used up, the port behaves as if unplugged, which also ends a
    // reader loop.
    std::deque<vt::Result<std::string>> reads;
    std::vector<std::string> written;
    // Compared with the number of writes recorded so far, so 2 lets two writes through and fails
    // the third, while -1 never matches.
    int failWriteAt = -1;  // index of the write that fails
    std::function<void()> onRead;

    vt::Result<std::size_t> Read(char* buf, std::size_t n) override {
        // Runs before the scripted answer is taken, so a test can change the owner's state while
        // the loop is inside a read.
        if (onRead) onRead();
        if (reads.empty()) return vt::fail("Urządzenie odłączone");
        auto r = reads.front();
        reads.pop_front();
        if (!r) return std::unexpected(r.error());
        EXPECT_LE(r->size(), n);
        std::copy(r->begin(), r->end(), buf);
        return r->size();
    }
    vt::Status Write(std::string_view bytes) override {
        if (static_cast<int>(written.size()) == failWriteAt) return vt::fail("Błąd zapisu");
        written.emplace_back(bytes);
        return {};
    }
    void Close() override {}
};

}  // namespace

TEST(ConfigPackets, FramesAreByteExact) {
    auto f = vt::configPackets(10);
    ASSERT_EQ(f.size(), 5u);
    // At 10 Hz the period is 100 ms, hex 64, sent low byte first as 64 00. The last two bytes are
    // taken from the frame itself, so this line proves the header and payload only; the checksum
    // is proved by the parser further down.
    EXPECT_EQ(hex(f[0]), "B5 62 06 8A 10 00 00 01 00 00 01 00 21 30 64 00 02 00 21 30 01 00 " +
                             hex(f[0].substr(22)));
    EXPECT_EQ(hex(f[1].substr(0, 20)), "B5 62 06 8A 0E 00 00 01 00 00 09 00 91 20 01 07 00 91 20 01");
    // The rate and poll frames as u-blox documents them, checksums included.
    EXPECT_EQ(hex(f[2]), "B5 62 06 08 06 00 64 00 01 00 01 00 7A 12");
    EXPECT_EQ(hex(f[3]), "B5 62 06 01 08 00 01 07 00 01 00 01 00 00 " + hex(f[3].substr(14)));
    EXPECT_EQ(hex(f[4]), "B5 62 0A 04 00 00 0E 34");
    std::vector<std::size_t> sizes;
    for (const auto& x : f) sizes.push_back(x.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{24, 22, 14, 16, 8}));
    // Every frame carries a checksum our own parser accepts: fed back, the
    // MON-VER poll (an empty MON-VER) is the one that yields a record.
    std::string all;
    for (const auto& x : f) all += x;
    vt::Parser p;
    EXPECT_EQ(p.feed(all).size(), 1u);
    EXPECT_EQ(p.pending(), 0u);

    // The period is 1000 / Hz: 200 ms (C8) for 5 Hz, 40 ms (28) for 25 Hz and 50 ms (32) for 20
    // Hz. In the first frame the value starts at offset 14, after 6 bytes of header, 4 of payload
    // start and 4 of key.
    EXPECT_EQ(hex(vt::configPackets(5)[2]), "B5 62 06 08 06 00 C8 00 01 00 01 00 DE 6A");
    EXPECT_EQ(hex(vt::configPackets(25)[2].substr(6, 6)), "28 00 01 00 01 00");
    EXPECT_EQ(hex(vt::configPackets(20)[0].substr(14, 2)), "32 00");

    // No period exists for these: no frames, and no division by zero.
    for (int hz : {0, -5}) EXPECT_TRUE(vt::configPackets(hz).empty()) << hz;
}

TEST(ConfigPackets, ConfigureWritesAllFiveOrStopsAtTheFirstError) {
    for (int hz : {5, 10, 20, 25}) {
        FakePort port;
        ASSERT_TRUE(vt::configureReceiver(port, hz)) << hz;
        EXPECT_EQ(port.written, vt::configPackets(hz));
    }
    // The rate is checked before the first write, so a refused one leaves the receiver untouched.
    // Rates such as 15 are refused here too, although they do have a period.
    for (int hz : {0, 1, 15, 30, -5}) {
        FakePort port;
        auto st = vt::configureReceiver(port, hz);
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error().message, "Nieobsługiwane Hz");
        EXPECT_TRUE(port.written.empty());
    }
    FakePort port;
    // The third frame fails: two are on record, and the last two must not be tried.
    port.failWriteAt = 2;
    auto st = vt::configureReceiver(port, 10);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message, "Błąd zapisu");
    EXPECT_EQ(port.written.size(), 2u);
}

namespace {

// Plays the side that owns the connection. A loop is current while the number it was started with
// equals generation; raising generation retires it. The callbacks hold a pointer to this object,
// so it has to outlive the loop that uses its sink.
struct Owner {
    std::mutex lock;
    std::uint64_t generation = 1;
    std::vector<std::string> delivered;
    std::vector<std::string> failures;
    int idles = 0;

    vt::ReaderSink sink() {
        vt::ReaderSink s;
        s.lock = &lock;
        s.current = [this](std::uint64_t g) {
            // The task must ask with the lock held.
            EXPECT_FALSE(lock.try_lock());
            return g == generation;
        };
        s.deliver = [this](const std::vector<vt::Record>& recs) {
            for (const auto& l : vt::test::lines(recs)) delivered.push_back(l);
        };
        s.failed = [this](const vt::Error& e) { failures.push_back(e.message); };
        s.idle = [this] { ++idles; };
        return s;
    }
};

}  // namespace

TEST(ReaderTask, DeliversInStreamOrderAndReportsTheReadError) {
    auto port = std::make_shared<FakePort>();
    std::string pvt = vt::test::pvtFrame({});
    std::string ack = vt::ubxFrame(0x05, 0x00, "\x06\x8A");
    // The first frame is cut at byte 50 and completed by the next read, which also brings the
    // acknowledgement, so the parser has to carry bytes from one read to the next. The two empty
    // reads account for the two idles.
    port->reads = {std::string(), pvt.substr(0, 50), pvt.substr(50) + ack, std::string(),
                   vt::Result<std::string>(vt::fail("Urządzenie odłączone"))};
    Owner o;
    vt::readerLoop(port, 1, o.sink());
    ASSERT_EQ(o.delivered.size(), 2u);
    EXPECT_NE(o.delivered[0].find("\"source\":\"UBX\""), std::string::npos);
    EXPECT_EQ(o.delivered[1], R"({"ack":false,"command":"068a"})");
    EXPECT_EQ(o.idles, 2);
    EXPECT_EQ(o.failures, std::vector<std::string>{"Urządzenie odłączone"});
}

TEST(ReaderTask, ARetiredTaskDeliversNothingAndLeavesNoMessage) {
    // Replaced between two reads: the records of the late read are dropped.
    auto port = std::make_shared<FakePort>();
    Owner o;
    std::string pvt = vt::test::pvtFrame({});
    port->reads = {pvt, pvt, vt::Result<std::string>(vt::fail("x"))};
    int reads = 0;
    port->onRead = [&] {
        if (++reads == 2) {
            // Taking the lock here also shows that the loop does not hold it while reading;
            // otherwise this would deadlock on the same thread.
            std::lock_guard l(o.lock);
            o.generation = 2;  // a close or a new connect
        }
    };
    vt::readerLoop(port, 1, o.sink());
    // The first frame arrived under generation 1 and counts; the second was read after the change
    // to 2 and is dropped.
    EXPECT_EQ(o.delivered.size(), 1u);
    EXPECT_TRUE(o.failures.empty());
    EXPECT_EQ(reads, 2);  // it ended at the delivery, without another read

    // Closed while waiting in a read: the failing read ends it silently.
    auto closed = std::make_shared<FakePort>();
    Owner c;
    // The loop below starts as 6 while the owner is already at 7, so even its read error must not
    // be reported.
    c.generation = 7;
    closed->reads = {vt::Result<std::string>(vt::fail("Port zamknięty"))};
    vt::readerLoop(closed, 6, c.sink());
    EXPECT_TRUE(c.failures.empty());
    EXPECT_TRUE(c.delivered.empty());
}

TEST(AutoGps, ConnectsOnlyToARememberedPortThatIsThere) {
    std::vector<vt::PortRecord> present = {{"COM3", "Port szeregowy Windows"}, {"COM7", "Port szeregowy Windows"}};
    struct Case {
        const char* what;
        const char* workspace;
        bool safe;
        // No value means that no connection may be attempted.
        std::optional<int> baud;
    };
    // Flags and numbers must have their proper JSON type: "true" and "115200" as text do not
    // count. A rate of 1e12 does not fit an int and must come back as 921601 rather than overflow.
    const Case cases[] = {
        {"remembered and present", R"({"auto_gps":true,"gps_port":"COM7","gps_baud":115200})", false, 115200},
        {"baud 9600 is enough", R"({"auto_gps":true,"gps_port":"COM3","gps_baud":9600})", false, 9600},
        {"safe user interface", R"({"auto_gps":true,"gps_port":"COM7","gps_baud":115200})", true, std::nullopt},
        {"not enabled", R"({"auto_gps":false,"gps_port":"COM7","gps_baud":115200})", false, std::nullopt},
        {"enabled as text", R"({"auto_gps":"true","gps_port":"COM7","gps_baud":115200})", false, std::nullopt},
        {"baud 4800", R"({"auto_gps":true,"gps_port":"COM7","gps_baud":4800})", false, std::nullopt},
        {"baud as text", R"({"auto_gps":true,"gps_port":"COM7","gps_baud":"115200"})", false, std::nullopt},
        {"empty port", R"({"auto_gps":true,"gps_port":"","gps_baud":115200})", false, std::nullopt},
        {"port gone", R"({"auto_gps":true,"gps_port":"COM9","gps_baud":115200})", false, std::nullopt},
        {"no settings", "null", false, std::nullopt},
        {"huge baud still fails later", R"({"auto_gps":true,"gps_port":"COM3","gps_baud":1e12})", false, 921601},
    };
    for (const auto& c : cases) {
        auto t = vt::autoGpsTarget(vt::Json::parse(c.workspace), c.safe, present);
        // Stops before the dereferences below if only one side holds a value.
        ASSERT_EQ(t.has_value(), c.baud.has_value()) << c.what;
        if (t) {
            EXPECT_EQ(t->baud, *c.baud) << c.what;
        }
    }
    // The settings of the first row, good above, give no target once the list of ports is empty.
    EXPECT_FALSE(vt::autoGpsTarget(vt::Json::parse(cases[0].workspace), false, {}));
}
