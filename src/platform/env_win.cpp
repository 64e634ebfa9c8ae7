/*
 * Reads variables and the temporary folder through the wide system calls and converts the results
 * with narrow.
 */
#include <windows.h>

#include "platform/env.h"
#include "platform/wide.h"

namespace vt {

std::string envVar(const char* name) {
    std::wstring wname = wide(name);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring buf(n, L'\0');
    DWORD got = GetEnvironmentVariableW(wname.c_str(), buf.data(), n);
    // The first call counted the terminator, the second does not, so this drops it.
    buf.resize(got);
    return narrow(buf);
}

std::string tempFolder() {
    wchar_t buf[MAX_PATH + 2];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH + 1) return "C:\\Windows\\Temp";
    // Trailing separators go, but three characters stay so that "C:\" remains a root.
    std::wstring s(buf, n);
    while (s.size() > 3 && (s.back() == L'\\' || s.back() == L'/')) s.pop_back();
    return narrow(s);
}

}  // namespace vt
