#pragma once
// The one application mutex. Everything the UI thread, the periodic driver
// and the GNSS reader task share (the gps object, the database, the driver
// state, the diagnostic log) is touched only while it is held. Never hold it
// across a dialog, a message box, a port read or a network wait: the reader
// task would stall and the capture would see a gap that is not in the stream.
#include <mutex>

namespace vt {

std::mutex& globalLock();

}  // namespace vt
