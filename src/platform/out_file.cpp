/*
 * Moves an open file between objects, leaving kNone in the source so that just one destructor
 * closes the handle. Assignment first releases the target's own file, losing any close error.
 */
#include "platform/out_file.h"

#include <utility>

namespace vt {

OutFile::OutFile(OutFile&& o) noexcept
    : handle_(std::exchange(o.handle_, kNone)), path_(std::move(o.path_)), written_(o.written_), hinted_(o.hinted_) {}

OutFile& OutFile::operator=(OutFile&& o) noexcept {
    if (this != &o) {
        release(handle_);
        handle_ = std::exchange(o.handle_, kNone);
        path_ = std::move(o.path_);
        written_ = o.written_;
        hinted_ = o.hinted_;
    }
    return *this;
}

}  // namespace vt
