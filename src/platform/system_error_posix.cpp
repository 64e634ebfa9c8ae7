#include "platform/system_error.h"

namespace vt {

// The system's own codes are errno values here.
std::string systemErrorText(int code) { return errnoText(code); }

}  // namespace vt
