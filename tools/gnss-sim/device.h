#pragma once
// The line gnss-sim talks on: a serial device, or the master side of a
// pseudo-terminal pair it makes itself (the program then opens the other side).
#include <string>

#include "gnss-sim/options.h"
#include "model/error.h"
#include "platform/serial.h"

namespace gnss_sim {

struct Device {
    vt::SerialPtr port;
    std::string clientPath;  // with --pty: the port the program should open
};

vt::Result<Device> openDevice(const Options& o);

}  // namespace gnss_sim
