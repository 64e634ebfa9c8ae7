#pragma once
// gnss-sim's command line.
#include <optional>
#include <string>
#include <vector>

namespace gnss_sim {

struct Window {
    double at = -1;   // seconds since the stream started; -1: never
    double length = 0;
};

struct Options {
    std::string device;        // serial device or pseudo-terminal to serve
    bool pty = false;          // make a pseudo-terminal pair and serve its master
    std::string link;          // with pty: also a symbolic link to the port here
    int baud = 115200;
    int hz = 10;
    bool nmea = false;         // start with NMEA RMC instead of UBX NAV-PVT
    bool oldReceiver = false;  // NAK the configuration-key frames, older MON-VER
    double repeat = 10;        // pause after a drive before the next one, s
    bool onDemand = false;     // start each drive on a line from standard input
    bool once = false;         // one drive, then standing still
    bool standingStart = false;  // each drive from standstill (a drag-strip launch) instead of cruising
    double duration = 0;       // stop after this many seconds; 0: run until stopped
    double noise = 0.03;       // speed noise, m/s
    unsigned long long seed = 1;
    // Faults.
    double drop = 0;           // share of epochs never sent
    double invalid = 0;        // share of epochs without a 3D fix
    double badChecksum = 0;    // share of frames sent with a broken checksum
    Window gap;                // no epochs for a while (still answers frames)
    Window stall;              // nothing at all for a while
    double switchNmea = -1;    // from UBX to NMEA at this time
    double unplug = -1;        // close the device at this time and end
    bool quiet = false;
    bool help = false;
};

// The options, or the message for a wrong command line.
struct Parsed {
    Options options;
    std::string error;
};
Parsed parseOptions(const std::vector<std::string>& args);

std::string helpText();

}  // namespace gnss_sim
