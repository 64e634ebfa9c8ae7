/*
 * Checks the colour arithmetic, the stored light or dark choice, the window frame's colours, and
 * the size, scaling and decoding of the splash picture. The theme setting tests run on real files
 * in a temporary folder, where the theme file and a marker file together decide what loadTheme
 * returns, so the order of writes and loads matters there. The remaining tests pass fixed inputs
 * to plain functions, except the last one, which reads the splash picture from the source tree.
 */
#include <gtest/gtest.h>

#include "support/testutil.h"
#include "view/splash_image.h"
#include "view/theme_palette.h"

namespace vt::view {
namespace {

TEST(ThemeColours, BlendTruncatesAndPalettesHoldTheirRoles) {
    // Half of 255 is 127.5 and the blend drops the fraction; rounding would give 128.
    EXPECT_EQ(blendColor(rgb(0, 0, 0), rgb(255, 255, 255), 0.5), rgb(127, 127, 127));
    EXPECT_EQ(blendColor(rgb(10, 20, 30), rgb(200, 100, 0), 0.0), rgb(10, 20, 30));
    EXPECT_EQ(blendColor(rgb(10, 20, 30), rgb(200, 100, 0), 1.0), rgb(200, 100, 0));
    EXPECT_EQ(hexColour("#c21e34"), rgb(0xc2, 0x1e, 0x34));
    // Without the leading '#' the digits are not read and the result is 0.
    EXPECT_EQ(hexColour("c21e34"), 0u);
    Palette l = palette(true), d = palette(false);
    EXPECT_EQ(l.background, rgb(0xef, 0xf2, 0xf6));
    EXPECT_EQ(d.background, rgb(0x0d, 0x10, 0x13));
    EXPECT_EQ(d.accent, rgb(0xff, 0x50, 0x5a));
    EXPECT_EQ(l.accentFill, d.accentFill);
    EXPECT_EQ(l.green, rgb(16, 123, 54));
    EXPECT_EQ(d.green, rgb(100, 224, 97));
}

TEST(ThemeSetting, FirstStartChoosesDarkThenKeepsTheUsersChoice) {
    test::TempDir dir;
    // The folder holds "light" but no marker yet, so this load counts as a first start: it
    // overwrites the file with "dark" and writes the marker.
    test::writeFile(dir.path() / kThemeFile, "light");
    ThemeLoad first = loadTheme(dir.str());
    EXPECT_FALSE(first.light);
    EXPECT_TRUE(first.stored.has_value());
    EXPECT_EQ(test::readFile(dir.path() / kThemeFile), "dark");
    EXPECT_EQ(test::readFile(dir.path() / kThemeChosenMarker), "1");
    // The marker now exists, so later loads respect what was saved instead of choosing dark again.
    ASSERT_TRUE(saveTheme(dir.str(), true));
    EXPECT_TRUE(loadTheme(dir.str()).light);
    EXPECT_EQ(test::readFile(dir.path() / kThemeFile), "light");
    // Anything but exactly "light" is dark.
    test::writeFile(dir.path() / kThemeFile, "light\n");
    EXPECT_FALSE(loadTheme(dir.str()).light);
    // Only the theme file goes, the marker stays; with no text to read the theme is dark.
    std::filesystem::remove(dir.path() / kThemeFile);
    EXPECT_FALSE(loadTheme(dir.str()).light);
}

TEST(ThemeSetting, AnUnwritableFolderReportsTheErrorAndStaysDark) {
    test::TempDir dir;
    // This folder is never created, so the first-start choice cannot be written.
    auto missing = (dir.path() / "nie-ma").string();
    ThemeLoad t = loadTheme(missing);
    EXPECT_FALSE(t.light);
    EXPECT_FALSE(t.stored.has_value());
}

TEST(FrameTheme, ColoursAndOutcome) {
    EXPECT_EQ(frameColours(true).caption, rgb(0xef, 0xf2, 0xf6));
    EXPECT_EQ(frameColours(false).captionText, rgb(0xf0, 0xf2, 0xf5));
    EXPECT_EQ(frameColours(false).darkMode, 1);
    EXPECT_FALSE(frameOutcome(true, true, true, true).applied);
    EXPECT_TRUE(frameOutcome(false, false, true, true).applied);
    // Second argument true and last one false: the frame still counts as applied, but its colours
    // have to be reset.
    FrameOutcome partial = frameOutcome(false, true, true, false);
    EXPECT_TRUE(partial.applied);
    EXPECT_TRUE(partial.resetColours);
    EXPECT_FALSE(frameOutcome(false, false, false, true).applied);
}

TEST(Splash, SizeOnTheScreen) {
    EXPECT_EQ(splashSize(1920, 1080), (SplashSize{600, 240}));
    // The 5:2 shape is kept: a screen 250 high leaves 200 for the picture, so its width drops from
    // 600 to 500.
    EXPECT_EQ(splashSize(800, 250), (SplashSize{500, 200}));
    EXPECT_FALSE(splashSize(60, 20).has_value());
    EXPECT_EQ(splashSize(1280, 800), (SplashSize{600, 240}));
}

TEST(Splash, BilinearResizeWithPixelCentres) {
    Pixels src;
    src.width = 2;
    src.height = 1;
    // Two pixels of four bytes each, the fourth byte being 0.
    src.bgr0 = {0, 0, 0, 0, 200, 100, 50, 0};
    Pixels same = resizeStartupPixels(src, 2, 1);
    EXPECT_EQ(same.bgr0, src.bgr0);
    Pixels wide = resizeStartupPixels(src, 4, 1);
    // Columns at source x -0.25 (clamped 0), 0.25, 0.75, 1.25 (clamped 1).
    ASSERT_EQ(wide.bgr0.size(), 16u);
    EXPECT_EQ(wide.bgr0[0], 0);
    EXPECT_EQ(wide.bgr0[4], 50);   // 200 * 0.25
    EXPECT_EQ(wide.bgr0[8], 150);  // 200 * 0.75
    EXPECT_EQ(wide.bgr0[12], 200);
    EXPECT_EQ(wide.bgr0[6], 13);   // 50 * 0.25 + 0.5
    // The fourth byte of each pixel must stay 0 after scaling.
    for (std::size_t i = 3; i < 16; i += 4) EXPECT_EQ(wide.bgr0[i], 0);
}

TEST(Splash, TheStoredPictureDecodesAndBadOnesFail) {
    std::string jpeg = test::readFile(std::filesystem::path(VT_SOURCE_DIR) / "src/ui/res/splash.jpg");
    auto px = startupPixels(jpeg);
    ASSERT_TRUE(px.has_value()) << px.error().message;
    EXPECT_EQ(px->width, 1000);
    EXPECT_EQ(px->height, 400);
    EXPECT_EQ(px->bgr0[3], 0);
    EXPECT_EQ(startupPixels("").error().message, "invalid splash dimensions");
    EXPECT_EQ(startupPixels("not a picture").error().message, "invalid splash dimensions");
}

}  // namespace
}  // namespace vt::view
