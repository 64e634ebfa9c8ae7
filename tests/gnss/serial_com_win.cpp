// A live COM port under Wine or Windows, served by gnss-sim on the other end
// (see the engineering guide: socat pair, HKLM\Software\Wine\Ports). Runs
// only when VT_TEST_COM names the port.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "gnss/link.h"
#include "platform/serial.h"

// Needs real hardware or a simulator on the far end, so it checks that traffic arrives at all, not
// exact counts or values.
TEST(SerialCom, ConfigureAndReadThroughARealPort) {
    const char* name = std::getenv("VT_TEST_COM");
    if (!name || !*name) GTEST_SKIP() << "VT_TEST_COM is not set (a COM port with gnss-sim behind it)";

    bool listed = false;
    // The comparison is exact, so VT_TEST_COM has to be spelt as ports() lists it: com5 would not
    // match COM5.
    for (const auto& p : vt::ports()) listed = listed || p.port == name;
    EXPECT_TRUE(listed) << name << " not found by QueryDosDeviceW";

    auto port = vt::openPort(name, 115200);
    ASSERT_TRUE(port) << port.error().message;

    std::mutex lock;
    std::condition_variable changed;
    std::size_t samples = 0, acks = 0;
    std::string info;
    vt::ReaderSink sink;
    sink.lock = &lock;
    // Each generation counts as current, so nothing here retires the reader; Close() has to make
    // its read fail before join() can return.
    sink.current = [](std::uint64_t) { return true; };
    // Takes no lock of its own. The wait below reads the counters under lock, so readerLoop must
    // hold sink.lock around this call.
    sink.deliver = [&](const std::vector<vt::Record>& recs) {
        for (const auto& r : recs) {
            samples += std::holds_alternative<vt::Sample>(r);
            acks += std::holds_alternative<vt::AckRecord>(r);
            if (const auto* i = std::get_if<vt::InfoRecord>(&r)) info = i->info;
        }
        changed.notify_all();
    };
    sink.failed = [&](const vt::Error&) { changed.notify_all(); };
    std::thread reader([&] { vt::readerLoop(*port, 1, sink); });

    ASSERT_TRUE(vt::configureReceiver(**port, 10));
    {
        std::unique_lock l(lock);
        // EXPECT, not ASSERT: after a timeout the test must still reach Close() and join().
        EXPECT_TRUE(changed.wait_for(l, std::chrono::seconds(15), [&] { return acks >= 4 && samples >= 10 && !info.empty(); }))
            << "acks " << acks << " samples " << samples;
    }
    (*port)->Close();
    reader.join();
}
