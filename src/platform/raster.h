#pragma once
// An off-screen 32-bit canvas with the five operations the report renderer
// needs: GDI (a DIB section in a memory DC) on Windows, Cairo elsewhere.
//
// Coordinates are whole pixels, origin top-left. Colours are COLORREF values
// (red + green*256 + blue*65536). Pixels start as zero; the caller paints
// the background itself.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "model/error.h"

namespace vt {

struct RasterPoint {
    double x = 0, y = 0;
};

class Raster {
public:
    virtual ~Raster() = default;
    int width() const { return w_; }
    int height() const { return h_; }

    // Fills left <= x < right, top <= y < bottom with one opaque colour.
    virtual void fillRect(int left, int top, int right, int bottom, std::uint32_t color) = 0;
    // A straight segment of the given pixel width with round ends.
    virtual void strokeSegment(int x1, int y1, int x2, int y2, int width, std::uint32_t color) = 0;
    // One line of UTF-8 text, baseline starting at (x, y), em height in
    // pixels, no background, anti-aliased. A line the face sets wider than
    // maxWidth pixels (when above 0) is condensed to that width, so that it
    // ends where the page's layout measured it to end. Fails when no font
    // can be made.
    virtual Status drawText(int x, int y, std::string_view text, int pixelHeight, bool bold, std::uint32_t color,
                            int maxWidth) = 0;
    // Copies a top-down w x h buffer of 32-bit pixels (blue, green, red, unused)
    // 1:1 with its top-left corner at (x, y).
    virtual void drawPicture(int x, int y, int w, int h, const std::uint8_t* bgrx) = 0;
    // Finishes pending drawing and returns the pixels: rows top-down,
    // width*4 bytes each, bytes blue, green, red and one to ignore.
    virtual const std::uint8_t* readBack() = 0;
    // Fills a polygon (even-odd, no anti-aliasing) with a colour at the
    // given opacity over what is there: the same pixels on both canvases.
    void blendPolygon(const std::vector<RasterPoint>& pts, std::uint32_t color, double opacity);

protected:
    Raster(int w, int h) : w_(w), h_(h) {}
    // The pixels for writing, pending drawing finished; pixelsWritten tells
    // the canvas they changed behind its back.
    virtual std::uint8_t* pixelsForWrite() = 0;
    virtual void pixelsWritten() {}

private:
    int w_, h_;
};

// A canvas of w x h pixels. Failures carry the renderer's own texts
// ("Nie można utworzyć raportu", "CreateDIBSection: ...",
// "Nie można wybrać bitmapy raportu").
Result<std::unique_ptr<Raster>> createRaster(int w, int h);

// Frees the process-wide font caches the rasteriser builds on first use
// (fontconfig's configuration, Cairo's font faces). They are meant to live
// until exit; a leak checker counts them anyway. Only at the very end, with
// no canvas alive and no other thread drawing. Nothing to do on Windows.
void releaseRasterCaches();

}  // namespace vt
