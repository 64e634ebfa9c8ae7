#include <windows.h>
#include <shellapi.h>

#include "platform/shell.h"
#include "platform/wide.h"

namespace vt {

Status openWithDefaultApp(const std::string& path, void* owner) {
    std::wstring w = wide(path);
    auto r = reinterpret_cast<INT_PTR>(
        ShellExecuteW(static_cast<HWND>(owner), L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success as any value above 32; the small values
    // are its own error codes, not GetLastError ones.
    if (r > 32) return {};
    return fail("ShellExecute: " + std::to_string(static_cast<long long>(r)));
}

}  // namespace vt
