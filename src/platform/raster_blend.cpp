// The one drawing operation both canvases share in software: a polygon
// seen through. GDI has no blended fill and Cairo's would anti-alias where
// GDI could not, so both fill the same pixels the same way here.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/raster.h"

namespace vt {

void Raster::blendPolygon(const std::vector<RasterPoint>& pts, std::uint32_t color, double opacity) {
    if (pts.size() < 3 || !(opacity > 0)) return;
    const double a = std::min(1.0, opacity);
    double top = pts[0].y, bottom = pts[0].y;
    for (const RasterPoint& p : pts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int y0 = std::max(0, static_cast<int>(std::ceil(top - 0.5)));
    const int y1 = std::min(height() - 1, static_cast<int>(std::floor(bottom - 0.5)));
    if (y0 > y1) return;
    std::uint8_t* px = pixelsForWrite();
    if (!px) return;
    const double src[3] = {static_cast<double>((color >> 16) & 0xFF), static_cast<double>((color >> 8) & 0xFF),
                           static_cast<double>(color & 0xFF)};  // blue, green, red as the pixels hold them
    std::vector<double> xs;
    for (int y = y0; y <= y1; ++y) {
        // Even-odd rule at the row's centre; an edge owns its upper end and
        // not its lower one, so a vertex shared by two edges counts once.
        const double yc = y + 0.5;
        xs.clear();
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const RasterPoint &p = pts[i], &q = pts[j];
            if ((p.y <= yc) == (q.y <= yc)) continue;
            xs.push_back(p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y));
        }
        std::sort(xs.begin(), xs.end());
        std::uint8_t* row = px + static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) * 4;
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const int xa = std::max(0, static_cast<int>(std::ceil(xs[k] - 0.5)));
            const int xb = std::min(width() - 1, static_cast<int>(std::floor(xs[k + 1] - 0.5)));
            for (int x = xa; x <= xb; ++x) {
                std::uint8_t* d = row + static_cast<std::size_t>(x) * 4;
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<std::uint8_t>(std::lround(d[c] + (src[c] - d[c]) * a));
            }
        }
    }
    pixelsWritten();
}

}  // namespace vt
