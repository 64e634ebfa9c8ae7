/*
 * Checks a request's address, User-Agent and extra headers, returning the first problem as an
 * error, and words the error for an oversized body.
 */
#include "platform/http_check.h"

namespace vt {

// The explicit length 3 keeps the zero character in the set. A line break would end the header
// line and start another.
static bool clean(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }

static bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

Status checkHttpRequest(const HttpRequest& req) {
    if (!startsWithNoCase(req.url, "http://") && !startsWithNoCase(req.url, "https://"))
        return fail("HTTP: nieobsługiwany adres " + req.url);
    if (!clean(req.url)) return fail("HTTP: nieprawidłowy adres");
    if (!clean(req.userAgent)) return fail("HTTP: nieprawidłowy nagłówek User-Agent");
    for (const auto& [k, v] : req.headers) {
        // A colon ends a header's name, so the name may not hold one; the value may.
        if (k.empty() || !clean(k) || !clean(v) || k.find(':') != std::string::npos)
            return fail("HTTP: nieprawidłowy nagłówek " + k);
    }
    return {};
}

std::string tooLargeText(std::size_t limit) {
    return "HTTP: odpowiedź przekracza limit " + std::to_string(limit) + " bajtów";
}

}  // namespace vt
