// libFuzzer target: arbitrary bytes through the stream parser, fed in chunks
// whose sizes come from the input itself. Beyond not crashing, the parser
// must give the same records whatever the chunking and must never let its
// pending bytes grow past one partial frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gnss/parser.h"

namespace {

std::vector<std::string> render(const std::vector<vt::Record>& recs) {
    std::vector<std::string> out;
    out.reserve(recs.size());
    for (const auto& r : recs) {
        std::string s;
        if (!vt::appendRecord(s, r)) s = "<unwritable>";
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the chunking; the rest is the stream.
    unsigned seed = data[0];
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    vt::Parser whole;
    auto expected = render(whole.feed(stream));

    vt::Parser chunked;
    std::vector<vt::Record> got;
    std::size_t i = 0;
    unsigned state = seed * 2654435761u + 1;
    while (i < stream.size()) {
        state = state * 1103515245u + 12345u;
        std::size_t n = seed == 0 ? 4096 : 1 + (state >> 16) % (seed < 128 ? 8u : 600u);
        n = std::min(n, stream.size() - i);
        chunked.feed(stream.substr(i, n), got);
        i += n;
        // Between feeds only one partial frame (under 4104 bytes) or one
        // partial sentence (under 257) may wait.
        if (chunked.pending() > 4104) __builtin_trap();
    }
    if (chunked.pending() != whole.pending()) __builtin_trap();
    if (render(got) != expected) __builtin_trap();
    return 0;
}
