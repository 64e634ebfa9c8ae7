#pragma once
// The user's words for a failure the operating system reports. A message
// the user reads is Polish, so the common causes (a full disk, a device
// error, missing rights, a missing file, a device pulled out) get a Polish
// sentence alone: "Brak miejsca na dysku". Only a cause without Polish words
// shows the system's own text, after "Błąd systemu: ". Every message that
// shows an errno, a GetLastError code or a std::error_code takes its text
// from here.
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

// polish when there is one, else the system's text after "Błąd systemu: ".
std::string withSystemText(std::string_view polish, std::string_view system);

}  // namespace vt
