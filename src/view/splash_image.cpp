/*
 * Prepares the start-up picture: splashSize picks its size on the screen, startupPixels decodes
 * the JPEG into BGR0 bytes, and resizeStartupPixels scales such pixels bilinearly. The functions
 * share no state.
 */
#include "view/splash_image.h"

#include <algorithm>

#include "reports/image_info.h"
#include "view/dpi_scale.h"

namespace vt::view {

std::optional<SplashSize> splashSize(int SW, int SH, int dpi) {
    int w = std::min(SW * 4 / 5, toDevice(600, dpi));
    int h = 2 * w / 5;
    // Keeps the 5:2 shape when the height is the tighter limit: for SH = 200 a height of 240 drops
    // to 160 and the width becomes 400.
    if (h > SH * 4 / 5) {
        h = SH * 4 / 5;
        w = h * 5 / 2;
    }
    if (w < toDevice(50, dpi) || h < toDevice(20, dpi)) return std::nullopt;
    return SplashSize{w, h};
}

Result<Pixels> startupPixels(std::string_view jpeg) {
    auto header = readImageHeader(jpeg);
    // Judged by the header before any pixel memory is taken.
    if (!header || header->width <= 0 || header->height <= 0 || header->width > 4096 || header->height > 4096)
        return fail("invalid splash dimensions");
    auto img = decodeImage(jpeg);
    if (!img) return std::unexpected(img.error());
    // The decoded size is checked again, because the buffer below is sized from it and not from
    // the header.
    if (img->width <= 0 || img->height <= 0 || img->width > 4096 || img->height > 4096)
        return fail("invalid splash dimensions");
    Pixels p;
    p.width = img->width;
    p.height = img->height;
    p.bgr0.resize(static_cast<std::size_t>(p.width) * p.height * 4);
    for (std::size_t i = 0, n = static_cast<std::size_t>(p.width) * p.height; i < n; ++i) {
        p.bgr0[i * 4 + 0] = img->rgba[i * 4 + 2];
        p.bgr0[i * 4 + 1] = img->rgba[i * 4 + 1];
        p.bgr0[i * 4 + 2] = img->rgba[i * 4 + 0];
        p.bgr0[i * 4 + 3] = 0;
    }
    return p;
}

namespace {

struct Tap {
    int i0, i1;
    double f;
};

Tap tap(int i, int dst, int src) {
    // Maps pixel centres, not corners. From 4 pixels to 2, i = 0 gives s = 0.5, an even mix of
    // pixels 0 and 1. When enlarging, s can fall below 0 or past the last pixel, hence the clamp.
    double s = (i + 0.5) * src / dst - 0.5;
    s = std::clamp(s, 0.0, static_cast<double>(src - 1));
    int i0 = static_cast<int>(s);
    return {i0, std::min(i0 + 1, src - 1), s - i0};
}

}  // namespace

Pixels resizeStartupPixels(const Pixels& src, int w, int h) {
    Pixels out;
    if (w <= 0 || h <= 0 || src.width <= 0 || src.height <= 0) return out;
    out.width = w;
    out.height = h;
    out.bgr0.assign(static_cast<std::size_t>(w) * h * 4, 0);
    auto at = [&src](int x, int y, int ch) {
        return static_cast<double>(src.bgr0[(static_cast<std::size_t>(y) * src.width + x) * 4 + ch]);
    };
    for (int i = 0; i < h; ++i) {
        Tap ty = tap(i, h, src.height);
        for (int j = 0; j < w; ++j) {
            Tap tx = tap(j, w, src.width);
            for (int ch = 0; ch < 3; ++ch) {
                double bottom = at(tx.i0, ty.i1, ch) * (1 - tx.f) + at(tx.i1, ty.i1, ch) * tx.f;
                double top = at(tx.i0, ty.i0, ch) * (1 - tx.f) + at(tx.i1, ty.i0, ch) * tx.f;
                // The added 0.5 makes the cast round to nearest; the largest value, 255.5, still
                // becomes 255.
                double v = bottom * ty.f + top * (1 - ty.f) + 0.5;
                out.bgr0[(static_cast<std::size_t>(i) * w + j) * 4 + ch] = static_cast<std::uint8_t>(v);
            }
        }
    }
    return out;
}

}  // namespace vt::view
