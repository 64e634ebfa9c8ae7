/*
 * Finds a resource by number and returns a view straight into the loaded module's bytes, without a
 * copy; a failed step gives an empty view.
 */
#include "ui/resource_bytes.h"

#include <windows.h>

namespace vt::ui {

std::string_view rcdata(int id) {
    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!r) return {};
    HGLOBAL g = LoadResource(nullptr, r);
    DWORD n = SizeofResource(nullptr, r);
    const void* p = g ? LockResource(g) : nullptr;
    return p ? std::string_view(static_cast<const char*>(p), n) : std::string_view();
}

}  // namespace vt::ui
