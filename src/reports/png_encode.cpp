#include "reports/png_encode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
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

// Filters rows [y0, y1) of img into dst, one filter byte and rowLen bytes
// per row.
static void filterRows(const Image& img, std::size_t y0, std::size_t y1, std::uint8_t* dst) {
    const std::size_t w = static_cast<std::size_t>(img.width), rowLen = w * 3;
    std::vector<std::uint8_t> rows[2] = {std::vector<std::uint8_t>(rowLen), std::vector<std::uint8_t>(rowLen)};
    std::vector<std::uint8_t> cand[5];
    std::uint8_t* cp[5];
    for (int f = 0; f < 5; ++f) {
        cand[f].resize(rowLen);
        cp[f] = cand[f].data();
    }
    auto rgb = [&](std::size_t y, std::uint8_t* out) {
        const std::uint8_t* src = img.rgba.data() + y * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            out[3 * x] = src[4 * x];
            out[3 * x + 1] = src[4 * x + 1];
            out[3 * x + 2] = src[4 * x + 2];
        }
    };
    if (y0 > 0) rgb(y0 - 1, rows[(y0 - 1) & 1].data());
    for (std::size_t y = y0; y < y1; ++y) {
        std::uint8_t* cur = rows[y & 1].data();
        rgb(y, cur);
        const std::uint8_t* prev = y ? rows[(y - 1) & 1].data() : nullptr;
        std::uint8_t* out = dst + (y - y0) * (rowLen + 1);
        // A row equal to the one above (most of a report page: white margins,
        // the plot between grid lines) filters to zeros under Up, which no
        // other filter beats; skipping the trial filters halves the time.
        if (prev && std::memcmp(cur, prev, rowLen) == 0) {
            out[0] = 2;
            std::memset(out + 1, 0, rowLen);
            continue;
        }
        filterRow(cur, prev, rowLen, cp);
        int best = pickFilter(cp, rowLen);
        out[0] = static_cast<std::uint8_t>(best);
        std::memcpy(out + 1, cp[best], rowLen);
    }
}

// The image is cut into a fixed number of bands of rows, filtered and
// deflated on a thread each, and the raw deflate streams are joined the way
// pigz joins them: every band but the last ends on a byte boundary (a sync
// flush) and starts with the 32 KiB before it as its dictionary, so the
// joined stream is one valid zlib stream that compresses almost as well as
// a single pass. The band count is fixed, never taken from the machine, so
// the same picture gives the same bytes everywhere.
static constexpr std::size_t kBands = 4;

Result<std::string> encodePNG(const Image& img) {
    if (img.width < 1 || img.height < 1 ||
        img.rgba.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
        return fail("png: nieprawidłowy obraz");
    const std::size_t w = static_cast<std::size_t>(img.width), h = static_cast<std::size_t>(img.height);
    const std::size_t rowLen = w * 3, stride = rowLen + 1;
    const std::size_t bands = std::min(kBands, h);

    std::vector<std::uint8_t> filtered(stride * h);
    std::vector<std::string> parts(bands);
    std::vector<int> ok(bands, 0);
    auto band = [&](std::size_t i) {
        std::size_t y0 = h * i / bands, y1 = h * (i + 1) / bands;
        filterRows(img, y0, y1, filtered.data() + y0 * stride);
    };
    auto squeeze = [&](std::size_t i) {
        std::size_t b0 = h * i / bands * stride, b1 = h * (i + 1) / bands * stride;
        z_stream zs{};
        if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        if (b0 > 0) {
            std::size_t d = std::min<std::size_t>(b0, 32768);
            deflateSetDictionary(&zs, filtered.data() + b0 - d, static_cast<uInt>(d));
        }
        std::string& out = parts[i];
        out.resize(deflateBound(&zs, static_cast<uLong>(b1 - b0)) + 16);
        zs.next_in = filtered.data() + b0;
        zs.avail_in = static_cast<uInt>(b1 - b0);
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        bool last = i + 1 == bands;
        int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok[i] = (last ? rc == Z_STREAM_END : rc == Z_OK) && zs.avail_in == 0;
        out.resize(zs.total_out);
        deflateEnd(&zs);
    };
    auto inParallel = [&](const auto& fn) {
        std::vector<std::thread> threads;
        std::size_t i = 1;
        // A system out of threads gets the same bytes, just later.
        try {
            for (; i < bands; ++i) threads.emplace_back(fn, i);
        } catch (const std::system_error&) {
            for (; i < bands; ++i) fn(i);
        }
        fn(0);
        for (auto& t : threads) t.join();
    };
    // Filtering is finished everywhere before any band reads its dictionary
    // from the band above.
    inParallel(band);
    inParallel(squeeze);
    for (int v : ok)
        if (!v) return fail("png: deflate");

    std::string idat("\x78\x9c", 2);  // zlib header: deflate, 32 KiB window, default level
    for (const auto& p : parts) idat += p;
    uLong adler = adler32(adler32(0, Z_NULL, 0), filtered.data(), static_cast<uInt>(filtered.size()));
    put32(idat, static_cast<std::uint32_t>(adler));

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
