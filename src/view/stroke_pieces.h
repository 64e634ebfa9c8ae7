#pragma once
// How a long stroke is cut into pieces that are drawn as one: each piece
// starts at the point where the last one ended, so with round joins and
// ends the pieces make the same shape as the whole line. The window draws
// the chart's curves this way because Wine strokes a wide line at a cost
// that grows with the square of one piece's points.
#include <cstddef>
#include <span>
#include <vector>

#include "view/chart_draw.h"

namespace vt::view {

struct StrokePiece {
    std::size_t first = 0, last = 0;  // indices of the piece's first and last point
    bool operator==(const StrokePiece&) const = default;
};

// Pieces of at most maxPoints points (at least 2; fewer than two points
// give none). With a dash period above 0 the dash pattern, which starts
// afresh with every piece, must run on: a piece of at least maxPoints / 2
// points ends at the first point whose length along the line from the
// piece's start is within half a pixel of a whole number of periods, or,
// when none comes before maxPoints, at the one nearest to it.
std::vector<StrokePiece> strokePieces(std::span<const FPoint> pts, std::size_t maxPoints, double dashPeriod = 0);

}  // namespace vt::view
