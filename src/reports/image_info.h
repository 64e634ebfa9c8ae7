#pragma once
// Pictures that reach the reports from outside (logos, vehicle photos) and the
// Base64 form in which they travel inside settings files and SVG documents.
//
// Every picture is first judged by its header alone, so that a file claiming
// to be 60000 x 60000 pixels is refused before a byte of pixel memory is
// allocated for it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"

namespace vt {

enum class ImageFormat { kPng, kJpeg };

struct ImageHeader {
    ImageFormat format = ImageFormat::kPng;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int components = 0;  // JPEG: colour components of the frame; PNG: 0
    int sof = -1;        // JPEG: start-of-frame marker type 0..15; PNG: -1
};

// Reads the size from a PNG IHDR or a JPEG start-of-frame without decoding;
// none when the bytes are neither or the header is cut off.
std::optional<ImageHeader> readImageHeader(std::string_view bytes);

// The header of a JPEG that a PDF can carry as a DeviceRGB DCTDecode image:
// three components, a sequential or progressive Huffman frame, both sides at
// least one pixel. None for anything else.
std::optional<ImageHeader> readReportJpeg(std::string_view bytes);

// Decoded pixels, 8-bit RGBA, not premultiplied, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes a PNG or JPEG whose header the caller has already accepted.
Result<Image> decodeImage(std::string_view bytes);

// Baseline JPEG of an image at quality 1..100. Alpha is dropped, so callers
// flatten transparent pictures over their background first.
Result<std::vector<std::uint8_t>> encodeJpeg(const Image& img, int quality);

// Flattens img over an opaque colour (0xRRGGBB), leaving alpha 255 everywhere.
void flattenOver(Image& img, std::uint32_t rgb);

std::string base64Encode(std::string_view bytes);
// Standard alphabet with padding; line breaks are skipped. None on anything else.
std::optional<std::string> base64Decode(std::string_view text);

inline std::string_view bytesView(const std::vector<std::uint8_t>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

}  // namespace vt
