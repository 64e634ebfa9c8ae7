#include "view/stroke_pieces.h"

#include <algorithm>
#include <cmath>

namespace vt::view {

namespace {

double length(const FPoint& a, const FPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Distance of a length from the nearest whole number of periods.
double phaseError(double walked, double period) {
    double phase = std::fmod(walked, period);
    return std::min(phase, period - phase);
}

}  // namespace

std::vector<StrokePiece> strokePieces(std::span<const FPoint> pts, std::size_t maxPoints, double dashPeriod) {
    std::vector<StrokePiece> out;
    const std::size_t n = pts.size();
    if (n < 2) return out;
    maxPoints = std::max<std::size_t>(maxPoints, 2);
    const bool dashed = dashPeriod > 0;
    std::size_t start = 0;
    std::size_t best = 0;  // the candidate end nearest to a whole period, 0 for none yet
    double bestError = 0, walked = 0;  // walked: along the line from start to i
    for (std::size_t i = 1; i + 1 < n; ++i) {
        walked += length(pts[i - 1], pts[i]);
        std::size_t count = i - start + 1;
        std::size_t end = 0;
        if (!dashed) {
            if (count >= maxPoints) end = i;
        } else if (count >= std::max<std::size_t>(maxPoints / 2, 2)) {
            double error = phaseError(walked, dashPeriod);
            if (!best || error < bestError) {
                best = i;
                bestError = error;
            }
            if (error <= 0.5)
                end = i;
            else if (count >= maxPoints)
                end = best;
        }
        if (!end) continue;
        out.push_back({start, end});
        start = end;
        best = 0;
        walked = 0;
        // The points after a piece that ended before i are walked again.
        i = end;
    }
    out.push_back({start, n - 1});
    return out;
}

}  // namespace vt::view
