#include "store/record_end.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vt {

namespace {

struct Matcher {
    int depth = 0;
    bool inString = false;
    int maxDepth;

    // One byte; true when it closed the record (p is then past it), false
    // with p at the next byte to look at. A fault sets p to null.
    bool step(const char*& p, const char* end) {
        char c = *p++;
        if (inString) {
            if (c == '\\') {
                // The escaped byte, whatever it is; none left is the end.
                if (p < end) ++p;
                else p = nullptr;
            } else if (c == '"') {
                inString = false;
            }
            return false;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) p = nullptr;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) return true;
        }
        return false;
    }
};

}  // namespace

const char* recordEnd(const char* p, const char* end, int maxDepth) {
    Matcher m{0, false, maxDepth};
#if defined(__SSE2__)
    // A block's bytes of interest as bit masks, then its events in order.
    // Outside strings a backslash means nothing; inside, brackets do not.
    bool skipFirst = false;  // a backslash ended the previous block
    while (end - p >= 64) {
        std::uint64_t quote = 0, slash = 0, open = 0, close = 0;
        for (int k = 0; k < 4; ++k) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            auto bits = [&](char c) {
                unsigned m16 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
                return static_cast<std::uint64_t>(m16) << (16 * k);
            };
            quote |= bits('"');
            slash |= bits('\\');
            open |= bits('{') | bits('[');
            close |= bits('}') | bits(']');
        }
        if (!slash && !skipFirst) {
            // No escape in the block: which bytes lie inside strings follows
            // from the quotes alone, as the running parity of the quotes
            // seen (a quote opens or closes, the closing one counts as out).
            std::uint64_t in = quote;
            in ^= in << 1;
            in ^= in << 2;
            in ^= in << 4;
            in ^= in << 8;
            in ^= in << 16;
            in ^= in << 32;
            if (m.inString) in = ~in;
            m.inString = (in >> 63) != 0;
            std::uint64_t opens = open & ~in, closes = close & ~in;
            std::uint64_t events = opens | closes;
            while (events) {
                int i = __builtin_ctzll(events);
                std::uint64_t bit = std::uint64_t{1} << i;
                events &= events - 1;
                if (opens & bit) {
                    if (++m.depth > maxDepth) return nullptr;
                } else if (--m.depth == 0) {
                    return p + i + 1;
                }
            }
            p += 64;
            continue;
        }
        std::uint64_t events = quote | slash | open | close;
        if (skipFirst) {
            events &= ~std::uint64_t{1};
            skipFirst = false;
        }
        while (events) {
            int i = __builtin_ctzll(events);
            std::uint64_t bit = std::uint64_t{1} << i;
            events &= events - 1;
            if (m.inString) {
                if (slash & bit) {
                    if (i == 63) skipFirst = true;
                    else events &= ~(bit << 1);
                } else if (quote & bit) {
                    m.inString = false;
                }
            } else if (quote & bit) {
                m.inString = true;
            } else if (open & bit) {
                if (++m.depth > maxDepth) return nullptr;
            } else if (close & bit) {
                if (--m.depth == 0) return p + i + 1;
            }
        }
        p += 64;
    }
    if (skipFirst) {
        if (p >= end) return nullptr;
        ++p;
    }
#endif
    while (p && p < end)
        if (m.step(p, end)) return p;
    return nullptr;
}

}  // namespace vt
