#include "reports/png_render.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/raster.h"
#include "reports/pdf.h"
#include "reports/png_encode.h"
#include "reports/text_metrics.h"

namespace vt {

// Adds half a pixel and truncates: 10.3 gives 21.1 and so 21. Truncation goes towards zero, so -1
// gives -1.5 and then -1. The negated comparison below also catches NaN, which becomes 0.
int reportPixel(double v) {
    double p = 2 * v + 0.5;
    // A cast of an out-of-range double is undefined; anything this far off
    // the page is clipped away anyway.
    if (!(p > -1e8)) return p != p ? 0 : -100000000;
    if (p > 1e8) return 100000000;
    return static_cast<int>(p);
}

std::uint32_t reportColorRef(const std::string& color) {
    auto c = colorComponents(color);
    auto channel = [](double v) { return static_cast<std::uint32_t>(static_cast<int>(v * 255 + 0.5)) & 0xFF; };
    return channel(c[0]) | (channel(c[1]) << 8) | (channel(c[2]) << 16);
}

// The buffer must hold width * height * 4 bytes with no padding between rows; the fourth byte of
// each pixel is ignored.
Image dibImage(const std::uint8_t* pixels, int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    img.rgba.resize(n * 4);
    std::uint8_t* d = img.rgba.data();
    for (std::size_t i = 0; i < n; ++i, pixels += 4, d += 4) {
        d[0] = pixels[2];
        d[1] = pixels[1];
        d[2] = pixels[0];
        d[3] = 255;
    }
    return img;
}

// Nearest-neighbour scaling of the decoded photo into (x, y, w, h), only
// over the part that lands on the canvas.
static void drawPhoto(Raster& r, const reportOp& op) {
    auto hdr = readImageHeader(bytesView(op.image));
    // The same bound as a vehicle photo: a forged header must not make us
    // allocate gigabytes before the decoder notices.
    if (!hdr || hdr->width < 1 || hdr->height < 1 || hdr->width * hdr->height > 24000000) return;
    auto img = decodeImage(bytesView(op.image));
    if (!img || img->width < 1 || img->height < 1) return;
    int x = reportPixel(op.x), y = reportPixel(op.y), w = reportPixel(op.w), h = reportPixel(op.h);
    if (w < 1 || h < 1) return;
    // j and i count from the photo's own corner, so cutting it to the canvas does not change its
    // scale: at x = -10 the first column drawn is 10. The limit of 100 million in reportPixel
    // keeps these int sums from overflowing.
    int j0 = std::max(0, -x), i0 = std::max(0, -y);
    int j1 = std::min(w, r.width() - x), i1 = std::min(h, r.height() - y);
    if (j1 <= j0 || i1 <= i0) return;
    int vw = j1 - j0, vh = i1 - i0;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(vw) * static_cast<std::size_t>(vh) * 4);
    const std::int64_t sw = img->width, sh = img->height;
    for (int i = i0; i < i1; ++i) {
        // i is below h, so sy is below sh and the read stays inside the picture: with 300 source
        // rows on 200 pixels, row 199 reads source row 298. The product is taken in 64 bits so
        // that it cannot overflow.
        std::int64_t sy = sh * i / h;
        for (int j = j0; j < j1; ++j) {
            std::int64_t sx = sw * j / w;
            const std::uint8_t* s = img->rgba.data() + (sy * sw + sx) * 4;
            std::uint8_t* d = buf.data() + (static_cast<std::size_t>(i - i0) * vw + (j - j0)) * 4;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 0;
        }
    }
    r.drawPicture(x + j0, y + i0, vw, vh, buf.data());
}

static Status drawOps(Raster& r, const reportOps& ops) {
    for (const reportOp& op : ops) {
        switch (op.kind) {
            case reportKind::box: {
                r.fillRect(reportPixel(op.x), reportPixel(op.y), reportPixel(op.x + op.w), reportPixel(op.y + op.h),
                           reportColorRef(op.color));
                break;
            }
            case reportKind::path: {
                int width = reportPixel(op.w);
                std::uint32_t c = reportColorRef(op.color);
                for (std::size_t i = 1; i < op.pts.size(); ++i)
                    r.strokeSegment(reportPixel(op.pts[i - 1].x), reportPixel(op.pts[i - 1].y), reportPixel(op.pts[i].x),
                                    reportPixel(op.pts[i].y), width, c);
                break;
            }
            case reportKind::text: {
                std::string t;
                t.reserve(op.text.size());
                for (char c : op.text)
                    if (c != '\0') t += c;
                // No wider than the PDF sets it: the layout places and
                // shortens its lines by the PDF fonts' widths, and a wider
                // face would run one line into the next.
                int maxWidth = std::max(1, reportPixel(textWidth(t, op.size, op.bold)));
                if (auto s = r.drawText(reportPixel(op.x), reportPixel(op.y), t, reportPixel(op.size), op.bold,
                                        reportColorRef(op.color), maxWidth);
                    !s)
                    return s;
                break;
            }
            case reportKind::photo: {
                drawPhoto(r, op);
                break;
            }
            case reportKind::area: {
                // The polygon at the pixel scale of the other ops, unrounded.
                const double scale = reportPixel(1000) / 1000.0;
                std::vector<RasterPoint> pts;
                pts.reserve(op.pts.size());
                for (const reportPoint& p : op.pts) pts.push_back({p.x * scale, p.y * scale});
                r.blendPolygon(pts, reportColorRef(op.color), op.opacity);
                break;
            }
        }
    }
    return {};
}

static std::string tempName(const std::string& target) {
    // The file lies in the target's folder, so the later rename stays on one file system; 64
    // random bits make a clash between two runs unlikely.
    std::random_device rd;
    std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    char part[24];
    std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(v));
    auto dir = fsPath(target).parent_path();
    return utf8(dir / fsPath(std::string(".veltrack-") + part + ".png"));
}

// The temporary file is made owner-only before the picture goes in, and is
// removed on every way out except the successful rename.
static Status writeThroughTemp(const std::string& target, const std::string& bytes) {
    std::string tmp = tempName(target);
    auto p = fsPath(tmp);
    struct Cleanup {
        std::string path;
        ~Cleanup() {
            if (!path.empty()) (void)removeFile(path);
        }
    } cleanup;
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    if (!f) return fail("Nie można otworzyć " + tmp + ": " + errnoText(errno));
    // Set only once the file is open, so a failed open leaves nothing to remove. f is declared
    // after cleanup and therefore destroyed first, which closes the file before it is removed.
    cleanup.path = tmp;
    std::error_code ec;
    std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.flush();
    if (!f) return fail("Nie można zapisać " + tmp + ": " + errnoText(errno));
    f.close();
    if (f.fail()) return fail("Nie można zamknąć " + tmp + ": " + errnoText(errno));
    if (auto s = replaceFile(tmp, target, false); !s) return s;
    cleanup.path.clear();
    return {};
}

Status renderPNG(const reportOps& ops, int pageW, int pageH, const std::string& target) {
    // The size is checked before the canvas is made: 2000 points a side give at most 4000 x 4000
    // pixels, or 64 million bytes at four bytes each.
    if (pageW < 1 || pageH < 1 || pageW > 2000 || pageH > 2000) return fail("Nieprawidłowy rozmiar raportu");
    std::string png;
    {
        auto raster = createRaster(2 * pageW, 2 * pageH);
        if (!raster) return std::unexpected(raster.error());
        Raster& r = **raster;
        if (auto s = drawOps(r, ops); !s) return s;
        const std::uint8_t* px = r.readBack();
        auto encoded = encodePNG(dibImage(px, r.width(), r.height()));
        if (!encoded) return std::unexpected(encoded.error());
        png = std::move(*encoded);
    }  // the canvas goes before the file work: its pixel memory is not needed there
    return writeThroughTemp(target, png);
}

}  // namespace vt
