/*
 * Converts both strings to wide text and blocks the calling thread until the user closes the box.
 */
#include <windows.h>

#include "platform/message_box.h"
#include "platform/wide.h"

namespace vt {

void showErrorBox(const std::string& caption, const std::string& text) {
    MessageBoxW(nullptr, wide(text).c_str(), wide(caption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace vt
