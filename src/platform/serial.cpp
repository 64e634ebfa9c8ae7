/*
 * Accepts baud rates from kMinBaud to kMaxBaud, both limits included.
 */
#include "platform/serial.h"

namespace vt {

Status checkBaud(int baud) {
    if (baud < kMinBaud || baud > kMaxBaud) return fail("Nieprawidłowy baudrate");
    return {};
}

}  // namespace vt
