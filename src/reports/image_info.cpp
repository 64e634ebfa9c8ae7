#include "reports/image_info.h"

#include <climits>
#include <cstring>

// Static copies of stb: other parts of the program may embed their own, and
// private symbols keep two copies from colliding at link time.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vt {

namespace {

unsigned u8(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned be16(std::string_view b, size_t i) { return (u8(b, i) << 8) | u8(b, i + 1); }
std::uint32_t be32(std::string_view b, size_t i) {
    return (static_cast<std::uint32_t>(u8(b, i)) << 24) | (u8(b, i + 1) << 16) | (u8(b, i + 2) << 8) | u8(b, i + 3);
}

const char kPngSig[] = "\x89PNG\r\n\x1a\n";

std::optional<ImageHeader> pngHeader(std::string_view b) {
    // Signature, then IHDR must be the first chunk and exactly 13 bytes long.
    if (b.size() < 8 + 8 + 13 || std::memcmp(b.data(), kPngSig, 8) != 0) return std::nullopt;
    if (be32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return std::nullopt;
    ImageHeader h;
    h.format = ImageFormat::kPng;
    h.width = be32(b, 16);
    h.height = be32(b, 20);
    // The format caps both sides at 2^31 - 1; anything above is not a PNG.
    if (h.width > INT32_MAX || h.height > INT32_MAX) return std::nullopt;
    return h;
}

// The same PNG without its empty IDAT chunks, or none when it has none. An
// empty data chunk is legal, but the decoder copies it from a buffer it has
// not allocated yet (a null pointer handed to memcpy), so it never sees one.
std::optional<std::string> withoutEmptyDataChunks(std::string_view b) {
    std::string out;
    bool dropped = false;
    std::size_t kept = 0;  // end of what was copied so far
    for (std::size_t pos = 8; pos + 12 <= b.size();) {
        std::uint32_t len = be32(b, pos);
        if (len > b.size() - pos - 12) break;  // truncated: left to the decoder
        std::size_t next = pos + 12 + len;
        if (len == 0 && b.substr(pos + 4, 4) == "IDAT") {
            out.append(b.substr(kept, pos - kept));
            kept = next;
            dropped = true;
        }
        if (b.substr(pos + 4, 4) == "IEND") break;
        pos = next;
    }
    if (!dropped) return std::nullopt;
    out.append(b.substr(kept));
    return out;
}

bool isSof(unsigned m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Position after the fill bytes and the marker byte, or npos.
size_t nextMarker(std::string_view b, size_t i, unsigned& marker) {
    if (i >= b.size() || u8(b, i) != 0xFF) return std::string_view::npos;
    while (i < b.size() && u8(b, i) == 0xFF) ++i;
    if (i >= b.size()) return std::string_view::npos;
    marker = u8(b, i);
    return i + 1;
}

std::optional<ImageHeader> jpegHeader(std::string_view b) {
    if (b.size() < 4 || u8(b, 0) != 0xFF || u8(b, 1) != 0xD8) return std::nullopt;
    size_t i = 2;
    for (;;) {
        unsigned m = 0;
        i = nextMarker(b, i, m);
        if (i == std::string_view::npos) return std::nullopt;
        if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;
        // Image data or the end before any frame header: no size to read.
        if (m == 0xD8 || m == 0xD9 || m == 0xDA || m == 0x00) return std::nullopt;
        if (i + 2 > b.size()) return std::nullopt;
        unsigned len = be16(b, i);
        if (len < 2 || i + len > b.size()) return std::nullopt;
        if (isSof(m)) {
            if (len < 8) return std::nullopt;
            ImageHeader h;
            h.format = ImageFormat::kJpeg;
            h.height = be16(b, i + 3);
            h.width = be16(b, i + 5);
            h.components = static_cast<int>(u8(b, i + 7));
            h.sof = static_cast<int>(m - 0xC0);
            return h;
        }
        i += len;
    }
}

// A JPEG is complete when its marker walk reaches the end-of-image marker.
// Decoders tend to fill a cut-off scan with grey and call it a success, which
// would let a truncated upload through, so the walk is done here.
bool jpegComplete(std::string_view b) {
    size_t i = 2;
    // A frame header and an end marker with no scan between them is no
    // picture, whatever a decoder makes of it: a file that only claims to be
    // a JPEG.
    bool scanned = false;
    for (;;) {
        unsigned m = 0;
        i = nextMarker(b, i, m);
        if (i == std::string_view::npos) return false;
        if (m == 0xD9) return scanned;
        if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;
        if (i + 2 > b.size()) return false;
        unsigned len = be16(b, i);
        if (len < 2 || i + len > b.size()) return false;
        i += len;
        if (m != 0xDA) continue;
        scanned = true;
        // Entropy-coded data: 0xFF is followed by a stuffed 0x00 or a restart
        // marker; anything else is the next marker.
        for (;;) {
            if (i + 1 >= b.size()) return false;
            if (u8(b, i) == 0xFF) {
                unsigned n = u8(b, i + 1);
                if (n != 0x00 && !(n >= 0xD0 && n <= 0xD7) && n != 0xFF) break;
                i += 2;
                continue;
            }
            ++i;
        }
    }
}

void appendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
    auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

std::optional<ImageHeader> readImageHeader(std::string_view bytes) {
    if (auto h = pngHeader(bytes)) return h;
    return jpegHeader(bytes);
}

std::optional<ImageHeader> readReportJpeg(std::string_view bytes) {
    auto h = jpegHeader(bytes);
    // Baseline, extended sequential or progressive Huffman: what every PDF
    // viewer's DCT decoder takes. Grey or CMYK frames would be misdrawn under
    // the DeviceRGB colour space the writers declare.
    if (!h || (h->sof != 0 && h->sof != 1 && h->sof != 2) || h->components != 3) return std::nullopt;
    if (h->width < 1 || h->height < 1) return std::nullopt;
    return h;
}

Result<Image> decodeImage(std::string_view bytes) {
    auto h = readImageHeader(bytes);
    if (!h) return fail("Nieznany format obrazu (obsługiwane: PNG i JPEG)");
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail("Plik obrazu jest za duży");
    if (h->format == ImageFormat::kJpeg && !jpegComplete(bytes)) return fail("Obraz jest niekompletny: plik się urywa");
    std::optional<std::string> cleaned;
    if (h->format == ImageFormat::kPng && (cleaned = withoutEmptyDataChunks(bytes))) bytes = *cleaned;
    int w = 0, hgt = 0, n = 0;
    auto* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                     &w, &hgt, &n, 4);
    if (!px) {
        // The decoder's own reason ("bad huffman code") is English and
        // means nothing to a workshop; the picture is simply unreadable.
        return fail("Obraz jest uszkodzony lub w nieobsługiwanej odmianie formatu");
    }
    Image img;
    if (w != h->width || hgt != h->height) {
        stbi_image_free(px);
        return fail("Wymiary obrazu nie zgadzają się z nagłówkiem pliku");
    }
    img.width = w;
    img.height = hgt;
    img.rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(hgt) * 4);
    stbi_image_free(px);
    return img;
}

Result<std::vector<std::uint8_t>> encodeJpeg(const Image& img, int quality) {
    if (img.width < 1 || img.height < 1 ||
        img.rgba.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4)
        return fail("Nie można zapisać obrazu JPEG: pusty lub niepełny obraz");
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) / 4 + 1024);
    if (!stbi_write_jpg_to_func(appendBytes, &out, img.width, img.height, 4, img.rgba.data(), quality))
        return fail("Nie można zapisać obrazu JPEG");
    return out;
}

void flattenOver(Image& img, std::uint32_t rgb) {
    const unsigned bg[3] = {(rgb >> 16) & 255u, (rgb >> 8) & 255u, rgb & 255u};
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        unsigned a = img.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            img.rgba[i + c] = static_cast<std::uint8_t>((img.rgba[i + c] * a + bg[c] * (255 - a) + 127) / 255);
        img.rgba[i + 3] = 255;
    }
}

static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(std::string_view in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        std::uint32_t v = (u8(in, i) << 16) | (u8(in, i + 1) << 8) | u8(in, i + 2);
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    if (size_t rest = in.size() - i) {
        std::uint32_t v = u8(in, i) << 16;
        if (rest == 2) v |= u8(in, i + 1) << 8;
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += rest == 2 ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int have = 0;     // sextets in the current quantum
    int data = -1;    // sextets before the padding, once padding has begun
    for (char ch : text) {
        if (ch == '\r' || ch == '\n') continue;
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=') {
            // Padding only completes the last quantum of two or three sextets.
            if (data < 0) {
                if (have < 2) return std::nullopt;
                data = have;
            }
            if (++have > 4) return std::nullopt;
            continue;
        } else return std::nullopt;
        if (data >= 0) return std::nullopt;  // data after the padding
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        if (++have == 4) {
            out += static_cast<char>((acc >> 16) & 255);
            out += static_cast<char>((acc >> 8) & 255);
            out += static_cast<char>(acc & 255);
            acc = 0;
            have = 0;
        }
    }
    if (data < 0) return have == 0 ? std::optional<std::string>(out) : std::nullopt;
    if (have != 4) return std::nullopt;
    if (data == 2) {
        out += static_cast<char>((acc >> 4) & 255);
    } else {
        out += static_cast<char>((acc >> 10) & 255);
        out += static_cast<char>((acc >> 2) & 255);
    }
    return out;
}

}  // namespace vt
