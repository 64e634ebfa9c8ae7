#pragma once
// Checks shared by both HTTP clients: what a request may hold before any
// byte goes out.
#include <string>

#include "model/error.h"
#include "platform/http.h"

namespace vt {

// Refuses addresses other than http:// and https:// and any header name or
// value (the User-Agent included) holding CR, LF or NUL: such a text could
// add header lines of its own to the request.
Status checkHttpRequest(const HttpRequest& req);

std::string tooLargeText(std::size_t limit);

}  // namespace vt
