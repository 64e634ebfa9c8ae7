#include "gnss/link.h"

#include "gnss/parser.h"
#include "gnss/ubx.h"

namespace vt {

bool supportedRate(int hz) { return hz == 5 || hz == 10 || hz == 20 || hz == 25; }

std::vector<std::string> configPackets(int hz) {
    // A rate that is no rate has no measurement period: nothing to send,
    // rather than a division by zero or a negative period read as 65 s.
    if (hz <= 0) return {};
    auto ms = static_cast<std::uint16_t>(1000 / hz);
    std::string valsetHeader;
    putU1(valsetHeader, 0x00);  // version
    putU1(valsetHeader, 0x01);  // layers: RAM only, so a power cycle undoes it
    putU2(valsetHeader, 0);

    std::string rate = valsetHeader;
    putU4(rate, 0x30210001);  // CFG-RATE-MEAS
    putU2(rate, ms);
    putU4(rate, 0x30210002);  // CFG-RATE-NAV
    putU2(rate, 1);

    std::string output = valsetHeader;
    putU4(output, 0x20910009);  // CFG-MSGOUT-UBX_NAV_PVT_USB
    putU1(output, 1);
    putU4(output, 0x20910007);  // CFG-MSGOUT-UBX_NAV_PVT_UART1
    putU1(output, 1);

    // Older receivers do not know the key interface; they get the same
    // through CFG-RATE and CFG-MSG, and NAK the two frames above.
    std::string cfgRate;
    putU2(cfgRate, ms);
    putU2(cfgRate, 1);  // navRate
    putU2(cfgRate, 1);  // timeRef: GPS time

    std::string cfgMsg;
    putU1(cfgMsg, 0x01);
    putU1(cfgMsg, 0x07);
    for (std::uint8_t r : {0, 1, 0, 1, 0, 0}) putU1(cfgMsg, r);  // DDC, UART1, UART2, USB, SPI, reserved

    return {ubxFrame(0x06, 0x8A, rate), ubxFrame(0x06, 0x8A, output), ubxFrame(0x06, 0x08, cfgRate),
            ubxFrame(0x06, 0x01, cfgMsg), ubxFrame(0x0A, 0x04, "")};
}

Status configureReceiver(serialFile& port, int hz) {
    if (!supportedRate(hz)) return fail("Nieobsługiwane Hz");
    for (const auto& frame : configPackets(hz))
        if (auto st = port.Write(frame); !st) return st;
    return {};
}

void readerLoop(const SerialPtr& port, std::uint64_t generation, const ReaderSink& sink) {
    Parser parser;
    std::vector<char> buf(kReadBuffer);
    std::vector<Record> records;
    for (;;) {
        auto got = port->Read(buf.data(), buf.size());
        if (!got) {
            std::lock_guard lock(*sink.lock);
            // A task whose connection was replaced or closed leaves no trace.
            if (sink.current(generation)) sink.failed(got.error());
            return;
        }
        if (*got == 0) {
            if (sink.idle) sink.idle();
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        records.clear();
        parser.feed(std::string_view(buf.data(), *got), records);
        std::lock_guard lock(*sink.lock);
        if (!sink.current(generation)) return;
        if (sink.traffic) sink.traffic(*got, parser.rejected());
        if (!records.empty()) sink.deliver(records);
    }
}

void startReader(SerialPtr port, std::uint64_t generation, ReaderSink sink) {
    std::thread([port = std::move(port), generation, sink = std::move(sink)] { readerLoop(port, generation, sink); })
        .detach();
}

std::optional<AutoTarget> autoGpsTarget(const Json& workspace, bool safeUi, const std::vector<PortRecord>& present) {
    if (safeUi || !isTrue(workspace, "auto_gps")) return std::nullopt;
    std::string port = str(workspace, "gps_port");
    double baud = num(workspace, "gps_baud");
    if (port.empty() || !(baud >= 9600)) return std::nullopt;
    // Past the int range it still must fail as a baud rate in openPort, not
    // wrap around into one that looks fine.
    int b = baud > kMaxBaud ? kMaxBaud + 1 : static_cast<int>(baud);
    for (const auto& p : present)
        if (p.port == port) return AutoTarget{port, b};
    return std::nullopt;
}

}  // namespace vt
