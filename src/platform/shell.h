#pragma once
// Opening a folder (or a document) with the user's default application.
//
// The target is handed to the system as one argument, never through a
// command interpreter, so a folder name with quotes, semicolons or dollar
// signs is just a name.
#include <string>

#include "model/error.h"

namespace vt {

// owner: the window that asks (an HWND on Windows), or nullptr.
Status openWithDefaultApp(const std::string& path, void* owner = nullptr);

}  // namespace vt
