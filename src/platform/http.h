#pragma once
// One HTTP GET through the system's client: WinHTTP on Windows, libcurl
// elsewhere. Redirects are followed; the whole exchange (connect, request,
// body) has one time limit; the body is read through a size limit and the
// connection is always closed.
#include <chrono>
#include <map>
#include <string>

#include "model/error.h"

namespace vt {

struct HttpRequest {
    std::string url;
    std::string userAgent;
    std::map<std::string, std::string> headers;  // extra request headers
    std::chrono::milliseconds timeout{10000};
    std::size_t maxBody = 8u << 20;
};

struct HttpResponse {
    int status = 0;
    std::string body;
};

// Error codes set on Error::code for callers that need to tell them apart.
inline constexpr int kHttpTimeout = 1001;
inline constexpr int kHttpTooLarge = 1002;

// A transport failure (no connection, time limit, oversized body) is an
// error; any HTTP status, 404 or 500 included, is a response.
Result<HttpResponse> httpGet(const HttpRequest& req);

}  // namespace vt
