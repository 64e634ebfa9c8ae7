#include "capture/global_lock.h"

namespace vt {

std::mutex& globalLock() {
    // A function-local static so that code running during static
    // initialisation (self-registering commands, tests) finds it constructed.
    static std::mutex m;
    return m;
}

}  // namespace vt
