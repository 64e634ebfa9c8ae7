#include "reports/png_encode.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vt {

static void put32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

static void chunk(std::string& out, const char type[4], const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

static int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// One filtered row (filter byte first) into out; cur and prev are raw RGB.
static void filterRow(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, std::uint8_t* out[5]) {
    constexpr int bpp = 3;
    for (std::size_t i = 0; i < n; ++i) {
        int a = i >= bpp ? cur[i - bpp] : 0;
        int b = prev ? prev[i] : 0;
        int c = (prev && i >= bpp) ? prev[i - bpp] : 0;
        int x = cur[i];
        out[0][i] = static_cast<std::uint8_t>(x);
        out[1][i] = static_cast<std::uint8_t>(x - a);
        out[2][i] = static_cast<std::uint8_t>(x - b);
        out[3][i] = static_cast<std::uint8_t>(x - ((a + b) >> 1));
        out[4][i] = static_cast<std::uint8_t>(x - paeth(a, b, c));
    }
}

// The usual heuristic: the filter whose bytes, read as signed, sum to the
// least magnitude compresses best on photographic and on flat content alike.
static int pickFilter(std::uint8_t* const cp[5], std::size_t n) {
    int best = 0;
    long bestSum = -1;
    for (int f = 0; f < 5; ++f) {
        long sum = 0;
        const std::int8_t* b = reinterpret_cast<const std::int8_t*>(cp[f]);
        for (std::size_t i = 0; i < n; ++i) sum += b[i] < 0 ? -b[i] : b[i];
        if (bestSum < 0 || sum < bestSum) {
            bestSum = sum;
            best = f;
        }
    }
    return best;
}

Result<std::string> encodePNG(const Image& img) {
    if (img.width < 1 || img.height < 1 ||
        img.rgba.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
        return fail("png: nieprawidłowy obraz");
    const std::size_t w = static_cast<std::size_t>(img.width), h = static_cast<std::size_t>(img.height);
    const std::size_t rowLen = w * 3;

    z_stream zs{};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return fail("png: deflateInit");
    std::string idat;
    idat.resize(deflateBound(&zs, static_cast<uLong>((rowLen + 1) * h)));
    zs.next_out = reinterpret_cast<Bytef*>(idat.data());
    zs.avail_out = static_cast<uInt>(idat.size());

    std::vector<std::uint8_t> rows[2] = {std::vector<std::uint8_t>(rowLen), std::vector<std::uint8_t>(rowLen)};
    std::vector<std::uint8_t> cand[5];
    std::uint8_t* cp[5];
    for (int f = 0; f < 5; ++f) {
        cand[f].resize(rowLen + 1);
        cand[f][0] = static_cast<std::uint8_t>(f);
        cp[f] = cand[f].data() + 1;
    }
    for (std::size_t y = 0; y < h; ++y) {
        std::uint8_t* cur = rows[y & 1].data();
        const std::uint8_t* src = img.rgba.data() + y * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            cur[3 * x] = src[4 * x];
            cur[3 * x + 1] = src[4 * x + 1];
            cur[3 * x + 2] = src[4 * x + 2];
        }
        const std::uint8_t* prev = y ? rows[(y - 1) & 1].data() : nullptr;
        int best = 2;
        // A row equal to the one above (most of a report page: white margins,
        // the plot between grid lines) filters to zeros under Up, which no
        // other filter beats; skipping the trial filters halves the time.
        if (prev && std::memcmp(cur, prev, rowLen) == 0) {
            std::memset(cp[2], 0, rowLen);
        } else {
            filterRow(cur, prev, rowLen, cp);
            best = pickFilter(cp, rowLen);
        }
        zs.next_in = cand[best].data();
        zs.avail_in = static_cast<uInt>(rowLen + 1);
        int rc = deflate(&zs, y + 1 == h ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR || (y + 1 == h && rc != Z_STREAM_END) || zs.avail_in != 0) {
            deflateEnd(&zs);
            return fail("png: deflate");
        }
    }
    idat.resize(zs.total_out);
    deflateEnd(&zs);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, static_cast<std::uint32_t>(w));
    put32(ihdr, static_cast<std::uint32_t>(h));
    ihdr += '\x08';  // bit depth
    ihdr += '\x02';  // truecolour
    ihdr += '\0';    // deflate
    ihdr += '\0';    // adaptive filtering
    ihdr += '\0';    // no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", idat);
    chunk(out, "IEND", std::string());
    return out;
}

}  // namespace vt
