#pragma once
// The start-up picture: its size on the screen, decoding the stored JPEG to
// 32-bit pixels (blue, green, red, 0) and the bilinear resize to that size.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/error.h"

namespace vt::view {

struct SplashSize {
    int w = 0, h = 0;
    bool operator==(const SplashSize&) const = default;
};
// From the primary screen's size; none when the picture would be too small.
// The screen in device pixels; the 600-unit width and the smallest splash
// scale with the DPI.
std::optional<SplashSize> splashSize(int screenW, int screenH, int dpi = 96);

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgr0;  // 4 bytes per pixel, rows top to bottom
};
// Decodes the stored picture; a picture wider or higher than 4096 pixels, or
// an empty one, fails with "invalid splash dimensions".
Result<Pixels> startupPixels(std::string_view jpeg);
// Bilinear with pixel-centre alignment; the fourth byte stays 0.
Pixels resizeStartupPixels(const Pixels& src, int w, int h);

}  // namespace vt::view
