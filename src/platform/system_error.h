#pragma once
// The user's words for a failure the operating system reports. A message
// the user reads is Polish alone: the common causes (a full disk, a device
// error, missing rights, a missing file, a device pulled out) get a Polish
// sentence, any other cause "Błąd systemu nr N", and the system's own text
// (English on most systems) goes to the program's log, for whoever has to
// look it up. Every message that shows an errno, a GetLastError code or a
// std::error_code takes its text from here.
#include <functional>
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

// polish, or "Błąd systemu nr code" when there are no Polish words (or
// "Nieznany błąd systemu" without a code); the system's text, when there is
// one, goes to the log sink.
std::string withSystemText(std::string_view polish, std::string_view system, long long code = -1);

// Where the system's own texts go: the crash log once start-up has opened
// it (nowhere before). Called from any thread; a text that arises while the
// sink itself is writing is not passed on again.
using SystemTextSink = std::function<void(std::string_view line)>;
void setSystemTextSink(SystemTextSink sink);

}  // namespace vt
