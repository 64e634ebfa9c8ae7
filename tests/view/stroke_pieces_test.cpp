#include <gtest/gtest.h>

#include <cmath>

#include "view/stroke_pieces.h"

namespace vt::view {
namespace {

std::vector<FPoint> straight(std::size_t n, double step) {
    std::vector<FPoint> p;
    for (std::size_t i = 0; i < n; ++i) p.push_back({10 + step * static_cast<double>(i), 50});
    return p;
}

// A chart-like curve: rising, bending, with jitter.
std::vector<FPoint> curve(std::size_t n) {
    std::vector<FPoint> p;
    for (std::size_t i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / static_cast<double>(n);
        p.push_back({400 + 4.7 * static_cast<double>(i), 900 - 600 * (0.3 + 0.7 * x - 0.2 * x * x) + (i % 3)});
    }
    return p;
}

double along(const std::vector<FPoint>& p, StrokePiece s) {
    double l = 0;
    for (std::size_t k = s.first + 1; k <= s.last; ++k) l += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
    return l;
}

// Every point drawn, in order, each piece starting where the last ended.
void expectChain(const std::vector<StrokePiece>& pieces, std::size_t n, std::size_t maxPoints) {
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front().first, 0u);
    EXPECT_EQ(pieces.back().last, n - 1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_LT(pieces[i].first, pieces[i].last) << "piece " << i;
        EXPECT_LE(pieces[i].last - pieces[i].first + 1, maxPoints) << "piece " << i;
        if (i > 0) {
            EXPECT_EQ(pieces[i].first, pieces[i - 1].last) << "piece " << i;
        }
    }
}

TEST(StrokePieces, SolidLinesAreCutEveryMaxPoints) {
    struct Case {
        std::size_t n;
        std::vector<StrokePiece> pieces;
    } cases[] = {
        {0, {}},
        {1, {}},
        {2, {{0, 1}}},
        {60, {{0, 59}}},
        {61, {{0, 59}, {59, 60}}},
        {300, {{0, 59}, {59, 118}, {118, 177}, {177, 236}, {236, 295}, {295, 299}}},
    };
    for (const Case& c : cases) {
        auto p = curve(c.n);
        EXPECT_EQ(strokePieces(p, 60), c.pieces) << c.n << " points";
    }
    auto p = curve(1000);
    expectChain(strokePieces(p, 60), p.size(), 60);
    // A piece needs two points, whatever the caller asks.
    expectChain(strokePieces(p, 1), p.size(), 2);
}

TEST(StrokePieces, DashedLinesEndOnAWholeNumberOfPeriods) {
    // 3 px apart, period 8: only every eighth point is a whole number of
    // periods from a start; the first at or after 30 points is the 33rd.
    auto p = straight(200, 3);
    auto pieces = strokePieces(p, 60, 8);
    EXPECT_EQ(pieces, (std::vector<StrokePiece>{{0, 32}, {32, 64}, {64, 96}, {96, 128}, {128, 160}, {160, 192}, {192, 199}}));
    // On a bent curve: within half a pixel of a period wherever the line
    // offers such a point, never more than 60 points.
    auto c = curve(300);
    pieces = strokePieces(c, 60, 8);
    expectChain(pieces, c.size(), 60);
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        double l = along(c, pieces[i]);
        EXPECT_LE(std::min(std::fmod(l, 8.0), 8 - std::fmod(l, 8.0)), 0.5) << "piece " << i << ", " << l << " px";
        EXPECT_GE(pieces[i].last - pieces[i].first + 1, 30u) << "piece " << i;
    }
}

TEST(StrokePieces, DashedWithoutAWholePeriodTakesTheNearest) {
    // 8.25 px apart, period 8: k steps miss a whole period by 0.25 k. With
    // pieces of 4 to 8 points (3 to 7 steps) none comes within half a pixel
    // (0.75 .. 1.75), so each piece ends where the miss is least: 3 steps.
    // The last piece runs to the end (8 points).
    auto p = straight(20, 8.25);
    EXPECT_EQ(strokePieces(p, 8, 8), (std::vector<StrokePiece>{{0, 3}, {3, 6}, {6, 9}, {9, 12}, {12, 19}}));
}

}  // namespace
}  // namespace vt::view
