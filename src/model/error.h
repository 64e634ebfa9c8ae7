#pragma once
// Failures are values. An Error carries the text the user reads (Polish for
// everything the program itself says; system and library texts as they come).
#include <expected>
#include <string>
#include <utility>

namespace vt {

struct Error {
    std::string message;
    // Set when the failure came from a timeout or an HTTP 429, for callers
    // that schedule retries; most code never looks at it.
    int code = 0;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message, int code = 0) {
    return std::unexpected<Error>(Error{std::move(message), code});
}

// "prefix: cause": the prefix names the step that failed, and the cause's
// message and code follow unchanged, so the user still reads what the system
// said and callers still test the code.
inline std::unexpected<Error> wrap(const std::string& prefix, const Error& cause) {
    return std::unexpected<Error>(Error{prefix + cause.message, cause.code});
}

// prefix + text, unless text already begins with the prefix: a reason the
// analysis made may already say "Pomiar odrzucony: ", and the user must not
// read it twice.
inline std::string prefixedOnce(const std::string& prefix, const std::string& text) {
    if (text.compare(0, prefix.size(), prefix) == 0) return text;
    return prefix + text;
}

}  // namespace vt
