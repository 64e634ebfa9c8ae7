/*
 * Quotes an argument only when it is empty or holds whitespace or a quote, escaping backslashes by
 * what follows them.
 */
#include "platform/process.h"

namespace vt {

std::string quoteWindowsArg(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Two backslashes before a quote become five: four read back as two, the fifth escapes
            // the quote.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Doubled so that a trailing backslash does not escape the closing quote.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

}  // namespace vt
