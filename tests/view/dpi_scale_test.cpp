#include <gtest/gtest.h>

#include "view/dpi_scale.h"
#include "view/layout_pages.h"

namespace vt::view {
namespace {

TEST(DpiScale, LengthsAndEdges) {
    struct Case {
        int dpi;
        int v, device;
    } cases[] = {
        {96, 37, 37}, {192, 37, 74}, {144, 37, 56}, {144, 38, 57}, {120, 10, 13}, {192, -5, -10}, {144, -3, -5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toDevice(c.v, c.dpi), c.device) << c.v << " at " << c.dpi;
        EXPECT_NEAR(toLogical(c.device, c.dpi), c.v, 1) << c.device << " at " << c.dpi;
    }
    EXPECT_EQ(toLogical(2880, 192), 1440);
    EXPECT_EQ(fontHeight(16, 192), 32);
    EXPECT_EQ(fontHeight(13, 144), 20);
    // A device rectangle of odd pixels is covered by the logical one.
    Rect cover = coverLogical({3, 3, 45, 31}, 144);
    EXPECT_LE(toDevice(cover.left, 144), 3);
    EXPECT_GE(toDevice(cover.right, 144), 45);
    EXPECT_GE(toDevice(cover.bottom, 144), 31);
}

// Every control of the measurement, archive, save and GPS pages is twice
// its 96-DPI size at 192 DPI, within one pixel per rounding at 144 DPI, and
// controls that do not overlap at 96 DPI do not overlap after scaling.
TEST(DpiScale, PlacementsScaleEdgeByEdge) {
    std::vector<Placement> pages{runPlacement(1100, 740), savePlacement(1100, 740), dbPlacement(1100, 740),
                                 gpsPlacement(1100, 740, true)};
    for (const Placement& p : pages) {
        for (const auto& [id, s] : p) {
            Rect r = rectOf(s);
            for (int dpi : {120, 144, 192}) {
                Rect d = toDevice(r, dpi);
                double k = dpi / 96.0;
                EXPECT_NEAR(d.width(), r.width() * k, 1.0) << id << " at " << dpi;
                EXPECT_NEAR(d.height(), r.height() * k, 1.0) << id << " at " << dpi;
                if (dpi == 192) {
                    EXPECT_EQ(d.width(), 2 * r.width()) << id;
                }
            }
        }
        for (const auto& [a, sa] : p)
            for (const auto& [b, sb] : p) {
                if (a >= b) continue;
                Rect ra = rectOf(sa), rb = rectOf(sb);
                bool apart = ra.right <= rb.left || rb.right <= ra.left || ra.bottom <= rb.top || rb.bottom <= ra.top;
                if (!apart) continue;
                for (int dpi : {120, 144, 192}) {
                    Rect da = toDevice(ra, dpi), db = toDevice(rb, dpi);
                    EXPECT_TRUE(da.right <= db.left || db.right <= da.left || da.bottom <= db.top || db.bottom <= da.top)
                        << a << " and " << b << " at " << dpi;
                }
            }
    }
}

}  // namespace
}  // namespace vt::view
