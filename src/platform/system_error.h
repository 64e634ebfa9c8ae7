#pragma once
// The user's words for a failure the operating system reports. A message
// the user reads is Polish, so the common causes (a full disk, a device
// error, missing rights, a missing file, a device pulled out) get a Polish
// sentence, and the system's own text follows in brackets for whoever has
// to look it up: "Brak miejsca na dysku (No space left on device)". Every
// message that shows an errno, a GetLastError code or a std::error_code
// takes its text from here.
#include <string>
#include <string_view>
#include <system_error>

namespace vt {

// A code of the platform's own kind: errno on POSIX, GetLastError on Windows.
std::string systemErrorText(int code);
// A C library errno (fopen, streams, std::errc), on every platform.
std::string errnoText(int e);
// A std::error_code of the generic or the system category.
std::string systemErrorText(const std::error_code& ec);

// polish followed by the system's text in brackets; either may be empty.
std::string withSystemText(std::string_view polish, std::string_view system);

}  // namespace vt
