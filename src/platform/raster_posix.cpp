#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "platform/wide.h"

namespace vt {

namespace {

// The report face on systems without Segoe UI: metrically close, and
// installed wherever the build is (fonts-dejavu-core).
constexpr const char* kFace = "DejaVu Sans";

class CairoRaster final : public Raster {
public:
    CairoRaster(int w, int h, std::vector<std::uint8_t> buf, cairo_surface_t* s, cairo_t* cr)
        : Raster(w, h), buf_(std::move(buf)), surface_(s), cr_(cr) {}
    ~CairoRaster() override {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }

    void fillRect(int left, int top, int right, int bottom, std::uint32_t color) override {
        if (right <= left || bottom <= top) return;
        setColor(color);
        cairo_rectangle(cr_, left, top, right - left, bottom - top);
        cairo_fill(cr_);
    }

    void strokeSegment(int x1, int y1, int x2, int y2, int width, std::uint32_t color) override {
        if (width < 1) width = 1;  // GDI draws a zero-width pen as one pixel
        // Odd widths centred on pixel centres and even ones on pixel edges
        // cover whole pixel rows, as a GDI pen does, instead of smearing a
        // grid line over two half-grey rows.
        double off = (width % 2) ? 0.5 : 0.0;
        setColor(color);
        cairo_set_line_width(cr_, width);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr_, x1 + off, y1 + off);
        cairo_line_to(cr_, x2 + off, y2 + off);
        cairo_stroke(cr_);
    }

    Status drawText(int x, int y, std::string_view text, int pixelHeight, bool bold, std::uint32_t color,
                    int maxWidth) override {
        cairo_select_font_face(cr_, kFace, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, pixelHeight);
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) return fail("Nie można utworzyć czcionki raportu");
        // Cairo puts the whole context into an error state on invalid
        // UTF-8, which would silently blank every later op; the round trip
        // through UTF-32 replaces bad bytes with U+FFFD.
        std::string clean = narrow(wide(text));
        setColor(color);
        double scale = 1;
        if (maxWidth > 0) {
            cairo_text_extents_t e;
            cairo_text_extents(cr_, clean.c_str(), &e);
            if (e.x_advance > maxWidth) scale = maxWidth / e.x_advance;
        }
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        cairo_scale(cr_, scale, 1);
        cairo_move_to(cr_, 0, 0);
        cairo_show_text(cr_, clean.c_str());
        cairo_restore(cr_);
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) return fail("Nie można utworzyć czcionki raportu");
        return {};
    }

    void drawPicture(int x, int y, int w, int h, const std::uint8_t* bgrx) override {
        cairo_surface_flush(surface_);
        const int cw = width(), ch = height();
        int x0 = x < 0 ? -x : 0, y0 = y < 0 ? -y : 0;
        int x1 = x + w > cw ? cw - x : w, y1 = y + h > ch ? ch - y : h;
        if (x1 > x0) {
            for (int r = y0; r < y1; ++r)
                std::memcpy(buf_.data() + (static_cast<std::size_t>(y + r) * cw + (x + x0)) * 4,
                            bgrx + (static_cast<std::size_t>(r) * w + x0) * 4, static_cast<std::size_t>(x1 - x0) * 4);
        }
        cairo_surface_mark_dirty(surface_);
    }

    const std::uint8_t* readBack() override {
        cairo_surface_flush(surface_);
        return buf_.data();
    }

protected:
    std::uint8_t* pixelsForWrite() override {
        cairo_surface_flush(surface_);
        return buf_.data();
    }
    void pixelsWritten() override { cairo_surface_mark_dirty(surface_); }

private:
    void setColor(std::uint32_t c) {
        cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    }

    std::vector<std::uint8_t> buf_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace

Result<std::unique_ptr<Raster>> createRaster(int w, int h) {
    if (w < 1 || h < 1) return fail("Nie można utworzyć raportu");
    // RGB24 keeps the GDI byte order (blue, green, red, unused) in memory on
    // little-endian machines, and its stride is exactly width*4.
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    if (stride != w * 4) return fail("Nie można utworzyć raportu");
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
    cairo_surface_t* s = cairo_image_surface_create_for_data(buf.data(), CAIRO_FORMAT_RGB24, w, h, stride);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return fail("Nie można utworzyć raportu");
    }
    cairo_t* cr = cairo_create(s);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        return fail("Nie można utworzyć raportu");
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The vector's heap block does not move when the vector itself is moved
    // into the raster, so the surface keeps pointing at the right memory.
    return std::unique_ptr<Raster>(new CairoRaster(w, h, std::move(buf), s, cr));
}

void releaseRasterCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace vt
