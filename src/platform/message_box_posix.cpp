/*
 * Prints caption and text to standard error and flushes, without waiting for the user.
 */
#include <cstdio>

#include "platform/message_box.h"

namespace vt {

void showErrorBox(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace vt
