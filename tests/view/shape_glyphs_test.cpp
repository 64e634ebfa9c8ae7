/*
 * Checks how captions are split into text runs and drawn shapes, and the geometry of those shapes
 * at different font sizes. The first test feeds captions to glyphRuns and compares hasShapeGlyph
 * with the same expected runs, so the two functions must agree. The second compares outline
 * points, strokes and advances across font sizes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "view/shape_glyphs.h"

namespace vt::view {
namespace {

TEST(ShapeGlyphs, CaptionsAreCutAroundTheGlyphs) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    } cases[] = {
        {"Wszystkie auta", {{"Wszystkie auta", Glyph::none}}},
        {"★ Ulubione", {{"", Glyph::star}, {" Ulubione", Glyph::none}}},
        {"SERIA → nowy MOD", {{"SERIA ", Glyph::none}, {"", Glyph::arrowRight}, {" nowy MOD", Glyph::none}}},
        {"−", {{"", Glyph::minus}}},
        {"★★", {{"", Glyph::star}, {"", Glyph::star}}},
        // A dash and a bullet are in every face and stay text.
        {"Jakość — ok • 3", {{"Jakość — ok • 3", Glyph::none}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(glyphRuns(c.text), c.runs) << c.text;
        // A lone text run gives false, a lone shape such as "−" gives true, and an empty caption
        // has no runs and gives false.
        EXPECT_EQ(hasShapeGlyph(c.text), c.runs.size() > 1 || (c.runs.size() == 1 && c.runs[0].glyph != Glyph::none))
            << c.text;
    }
}

TEST(ShapeGlyphs, ShapesScaleWithTheFont) {
    auto star = starPoints(50, 40, 10);
    ASSERT_EQ(star.size(), 10u);
    EXPECT_NEAR(star[0].x, 50, 1e-9);
    // The centre is y 40 and the radius 10, so a tip at y 30 means that y grows downwards.
    EXPECT_NEAR(star[0].y, 30, 1e-9) << "top point up";
    // The ten points alternate between the tips at radius 10 and the notches at radius 4, starting
    // with a tip.
    for (std::size_t i = 0; i < star.size(); ++i)
        EXPECT_NEAR(std::hypot(star[i].x - 50, star[i].y - 40), i % 2 ? 4 : 10, 1e-9);
    // Twice the font, twice the glyph.
    EXPECT_NEAR(glyphAdvance(Glyph::star, 32), 2 * glyphAdvance(Glyph::star, 16), 1);
    auto a16 = glyphStrokes(Glyph::arrowRight, 0, 0, 16), a32 = glyphStrokes(Glyph::arrowRight, 0, 0, 32);
    // The sizes must match first, because the loop below indexes both vectors with one counter.
    ASSERT_EQ(a16.size(), a32.size());
    for (std::size_t i = 0; i < a16.size(); ++i) {
        EXPECT_NEAR(a32[i].x, 2 * a16[i].x, 1.01);
        EXPECT_NEAR(a32[i].y, 2 * a16[i].y, 1e-9);
        // The strokes must stay within the advance, or the arrow would run into the text beside
        // it.
        EXPECT_GE(a16[i].x, 0);
        EXPECT_LE(a16[i].x, glyphAdvance(Glyph::arrowRight, 16));
    }
    EXPECT_EQ(glyphStrokes(Glyph::minus, 0, 5, 16).size(), 2u);
    EXPECT_TRUE(glyphStrokes(Glyph::star, 0, 0, 16).empty()) << "the star is a filled outline, not strokes";
}

}  // namespace
}  // namespace vt::view
