/*
 * Checks the drawn form of a report: the conversion of points and colours, the PNG encoder, and
 * whole pages that renderPNG writes to disk. The rendering tests hand a list of ops to renderPNG,
 * which writes into the fixture's temporary folder, then decode that file and look at single
 * pixels. Ops and page sizes are in points and the image has two pixels to a point, so point 100
 * is looked for at pixel 200. Ops are painted in list order, so the hand-made pages probed for
 * white start with a white box over the full page.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>

#include "platform/files.h"
#include "platform/raster.h"
#include "reports/image_info.h"
#include "reports/layout.h"
#include "reports/png_encode.h"
#include "reports/png_render.h"
#include "support/testutil.h"

namespace vt {
namespace {

// The rasteriser's font caches outlive every test by design; released once
// at the end so the sanitizer build reports only leaks of our own.
class RasterCaches : public ::testing::Environment {
public:
    void TearDown() override { vt::releaseRasterCaches(); }
};
// The initialiser of this global is what registers the environment, before the tests are run.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kRasterCaches = ::testing::AddGlobalTestEnvironment(new RasterCaches);

reportOp box(double x, double y, double w, double h, std::string color) {
    reportOp op;
    op.kind = reportKind::box;
    op.x = x, op.y = y, op.w = w, op.h = h;
    op.color = std::move(color);
    return op;
}

// Here w is the width of the pen, not of a rectangle as in box.
reportOp path(std::vector<reportPoint> pts, double w, std::string color) {
    reportOp op;
    op.kind = reportKind::path;
    op.pts = std::move(pts);
    op.w = w;
    op.color = std::move(color);
    return op;
}

// The y is the baseline, so the ink of capital letters lies above it.
reportOp text(double x, double y, double size, bool bold, std::string s, std::string color = "#17202b") {
    reportOp op;
    op.kind = reportKind::text;
    op.x = x, op.y = y, op.size = size, op.bold = bold;
    op.text = std::move(s);
    op.color = std::move(color);
    return op;
}

struct Rgb {
    int r, g, b;
};

// Rows are stored one after another with four bytes to a pixel, and alpha is dropped. There is no
// range check: x and y must lie inside the image.
Rgb at(const Image& img, int x, int y) {
    const auto* p = img.rgba.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {p[0], p[1], p[2]};
}

bool isWhite(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }
// The threshold also admits edge pixels that are only partly covered: black over white falls below
// 140 once it covers about 46 percent of the pixel.
bool isDark(Rgb c) { return c.r < 140 && c.g < 140 && c.b < 140; }

// Files in dir whose name starts with ".veltrack-": what a failed or
// interrupted render would leave behind.
int strayTemps(const std::filesystem::path& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind(".veltrack-", 0) == 0) ++n;
    return n;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A file that does
// not decode is reported here and comes back as an empty image.
Image readPng(const std::filesystem::path& p) {
    auto bytes = test::readFile(p);
    auto img = decodeImage(bytes);
    EXPECT_TRUE(img) << (img ? "" : img.error().message);
    return img ? *img : Image{};
}

// The rule is 2 * pt + 0.5 with the fraction cut off: 0.55 gives 1.6 and so 1, 0.75 gives 2.0 and
// so 2. The cut is towards zero, which shows only below it: -1 gives -1.5 and so -1, not -2.
TEST(ReportPixels, PointsBecomeDoubledPixelsRoundedHalfUp) {
    struct Case {
        double pt;
        int px;
    } cases[] = {
        {0.25, 1}, {0, 0},     {12.5, 25}, {9.5, 19}, {0.55, 1}, {0.75, 2}, {0.8, 2},
        {1.1, 2},  {1.4, 3},   {2.5, 5},   {842, 1684}, {-0.2, 0}, {-1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(reportPixel(c.pt), c.px) << c.pt;
    // Garbage coordinates clip instead of invoking an undefined cast.
    EXPECT_EQ(reportPixel(1e300), 100000000);
    // Not a number compares false with any limit, so clamping alone would not catch it.
    EXPECT_EQ(reportPixel(std::nan("")), 0);
}

// Red is in the lowest byte and blue in the third, the reverse of the written order. "#abc" is the
// number 0x000abc, so red is 0, green 0x0a and blue 0xbc. Text that is not hexadecimal or needs
// more than 32 bits gives 0, black.
TEST(ReportPixels, ColoursBecomeColorRefs) {
    struct Case {
        const char* text;
        std::uint32_t ref;
    } cases[] = {
        {"#d21d37", 0x371dd2}, {"#ffffff", 0xffffff}, {"#2056bd", 0xbd5620}, {"d21d37", 0x371dd2},
        {"#D21D37", 0x371dd2}, {"", 0},               {"#", 0},              {"#zz0000", 0},
        {"#123456789", 0},     {"#abc", 0xbc0a00},
    };
    for (const auto& c : cases) EXPECT_EQ(reportColorRef(c.text), c.ref) << c.text;
}

TEST(ReportPixels, DibImageSwapsBlueAndRedAndIsOpaque) {
    // The fourth bytes differ, 0 and 99, to show that the value is ignored and 255 is written for
    // both.
    const std::uint8_t bgrx[] = {1, 2, 3, 0, 10, 20, 30, 99};
    Image img = dibImage(bgrx, 2, 1);
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 1);
    EXPECT_EQ(img.rgba, (std::vector<std::uint8_t>{3, 2, 1, 255, 30, 20, 10, 255}));
}

// Walks the chunks with their CRCs and inflates the IDAT data with zlib,
// which checks the Adler-32 trailer that lenient decoders skip.
std::string strictInflate(const std::string& png) {
    std::string idat;
    // Skips the eight-byte PNG signature.
    std::size_t i = 8;
    // PNG numbers are big-endian. The step through unsigned char matters where plain char is
    // signed: a byte of 0x80 or more would otherwise fill the upper bits with ones.
    auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    // A chunk is 12 bytes plus its data: length, type and CRC take four each.
    while (i + 12 <= png.size()) {
        std::uint32_t n = be32(i);
        std::string type = png.substr(i + 4, 4);
        // The CRC covers the type and the data but not the length field, hence the start at i + 4
        // and the n + 4 bytes.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + i + 4), n + 4);
        EXPECT_EQ(crc, be32(i + 8 + n)) << type;
        // The data of all IDAT chunks forms a single zlib stream, so it has to be joined before it
        // is inflated.
        if (type == "IDAT") idat += png.substr(i + 8, n);
        i += 12 + n;
    }
    // Ending exactly at the file size means there is neither a cut-off chunk nor anything after
    // the last one.
    EXPECT_EQ(i, png.size());
    // One MiB is ample: the largest image in the test, 64 by 61, inflates to 61 * 193 = 11773
    // bytes. A buffer that is too small would make uncompress fail.
    std::string raw(1 << 20, '\0');
    uLongf len = raw.size();
    int rc = uncompress(reinterpret_cast<Bytef*>(raw.data()), &len, reinterpret_cast<const Bytef*>(idat.data()),
                        static_cast<uLong>(idat.size()));
    EXPECT_EQ(rc, Z_OK);
    // A failed stream comes back empty, so the caller's size check fails as well.
    raw.resize(rc == Z_OK ? len : 0);
    return raw;
}

TEST(PngEncode, RoundTripsAndIsAValidZlibStream) {
    // Taller than the encoder's band count, with rows that repeat and rows
    // that do not, so every filter path and every band join is used.
    for (auto [w, h] : {std::pair{7, 5}, {1, 1}, {3, 2}, {64, 61}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Image img;
        img.width = w;
        img.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows 2, 7, 12 and so on are one colour throughout and equal to each other; the
                // rest vary in both directions, with values wrapping at 256.
                bool flat = y % 5 == 2;
                img.rgba.push_back(static_cast<std::uint8_t>(flat ? 200 : x * 7 + y));
                img.rgba.push_back(static_cast<std::uint8_t>(flat ? 200 : 255 - x * y));
                img.rgba.push_back(static_cast<std::uint8_t>(flat ? 10 : (x * x) ^ y));
                img.rgba.push_back(255);
            }
        auto png = encodePNG(img);
        ASSERT_TRUE(png);
        // Each row is one filter byte plus three bytes a pixel, so 7 by 5 gives 5 * 22 = 110.
        EXPECT_EQ(strictInflate(*png).size(), static_cast<std::size_t>(h) * (3 * w + 1));
        auto back = decodeImage(*png);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, h);
        // The file holds no alpha, so the comparison works only because each source pixel was
        // given 255, the value the decoder fills in.
        EXPECT_EQ(back->rgba, img.rgba);
        // Truecolour without alpha: colour type 2 in IHDR.
        EXPECT_EQ(static_cast<unsigned char>((*png)[25]), 2);
    }
}

// GoogleTest builds a new fixture for each test, so each begins with an empty folder and the
// counts of stray files are not affected by other tests.
class RenderTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string target() const { return utf8(dir.path() / "raport.png"); }
};

TEST_F(RenderTest, RefusesPageSizesOutsideTheRange) {
    // Each side is tried alone, too large and then zero, with the other one valid, so a check that
    // looks at only one of them would be noticed.
    for (auto [w, h] : {std::pair{2001, 595}, {842, 2001}, {0, 595}, {842, 0}}) {
        auto s = renderPNG({box(0, 0, 10, 10, "#ffffff")}, w, h, target());
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().message, "Nieprawidłowy rozmiar raportu");
    }
    EXPECT_FALSE(exists(target()));
    EXPECT_EQ(strayTemps(dir.path()), 0);
}

TEST_F(RenderTest, BoxesLinesAndTextLandOnTheirPixels) {
    // The comments give pixels after rounding; for the red box the left edge is 0.25 * 2 + 0.5 = 1
    // and the right one 20.25 * 2 + 0.5 = 41.
    reportOps ops = {
        box(0, 0, 842, 595, "#ffffff"),
        box(0.25, 10, 20, 10, "#d21d37"),                           // pixels x 1..41, y 20..40
        path({{52, 100}, {796, 100}}, 0.55, "#000000"),            // grid: one pixel row
        path({{100, 200}, {300, 200}, {300, 260}}, 2.5, "#2056bd"),  // curve: 5 pixels wide, two segments
        text(400, 300, 12.5, true, "Moc 152,3 KM ąęłóśźż", "#17202b"),
    };
    ASSERT_TRUE(renderPNG(ops, 842, 595, target()));
    Image img = readPng(target());
    ASSERT_EQ(img.width, 1684);
    ASSERT_EQ(img.height, 1190);

    // The box starts at pixel 1 (int(0.5 + 0.5)), not 0.
    EXPECT_TRUE(isWhite(at(img, 0, 30)));
    Rgb red = at(img, 1, 30);
    EXPECT_EQ(red.r, 0xd2);
    EXPECT_EQ(red.g, 0x1d);
    EXPECT_EQ(red.b, 0x37);
    // The right and lower edges are exclusive: column 41 and row 40 are already white, while row
    // 39 is still red.
    EXPECT_TRUE(isWhite(at(img, 41, 30)));
    EXPECT_TRUE(isWhite(at(img, 20, 40)));
    EXPECT_FALSE(isWhite(at(img, 20, 39)));

    // The 0.55 grid line is one pixel thick at row 200.
    int gridRows = 0;
    for (int y = 190; y < 210; ++y)
        if (!isWhite(at(img, 800, y))) ++gridRows;
    EXPECT_EQ(gridRows, 1);
    EXPECT_TRUE(isDark(at(img, 800, 200)));

    // The 2.5 curve is a five-pixel pen on both segments.
    auto thickness = [&](bool vertical) {
        int n = 0;
        for (int k = -10; k <= 10; ++k) {
            Rgb c = vertical ? at(img, 600 + k, 460) : at(img, 400, 400 + k);
            if (c.b > 150 && c.r < 120) ++n;
        }
        return n;
    };
    EXPECT_EQ(thickness(false), 5);
    EXPECT_EQ(thickness(true), 5);

    // Text: ink above the baseline (y 600) to the right of x 800, none below
    // the descenders or before the start.
    int inkAbove = 0, inkFar = 0;
    for (int y = 560; y < 600; ++y)
        for (int x = 800; x < 1300; ++x)
            if (isDark(at(img, x, y))) ++inkAbove;
    for (int y = 620; y < 700; ++y)
        for (int x = 700; x < 1400; ++x)
            if (!isWhite(at(img, x, y))) ++inkFar;
    for (int y = 560; y < 620; ++y)
        for (int x = 700; x < 795; ++x)
            if (!isWhite(at(img, x, y))) ++inkFar;
    EXPECT_GT(inkAbove, 200);
    EXPECT_EQ(inkFar, 0);
    EXPECT_EQ(strayTemps(dir.path()), 0);
}

// A band is the colour at its opacity over what is under it, on exactly
// the pixels whose centres lie inside, the same on both canvases.
TEST_F(RenderTest, AreasBlendOverWhatIsUnderThem) {
    reportOp band;
    band.kind = reportKind::area;
    band.color = "#d21d37";
    band.opacity = 0.25;
    band.pts = {{100, 100}, {200, 100}, {200, 150}, {100, 150}};  // pixels 200..399 x 200..299
    // Shifted by half its size, pixels 300..499 x 250..349, so there are spots covered by the
    // first band alone, by both and by the second alone.
    reportOp over = band;
    over.color = "#2056bd";
    over.pts = {{150, 125}, {250, 125}, {250, 175}, {150, 175}};
    ASSERT_TRUE(renderPNG({box(0, 0, 842, 595, "#ffffff"), band, over}, 842, 595, target()));
    Image img = readPng(target());
    // Rounds after each layer, as a canvas with whole-number pixels does. Red goes from 255 to
    // 243.75, stored as 244, and under the second band to 244 - 53 = 191.
    auto mix = [](int under, int c, double a) { return static_cast<int>(std::lround(under + (c - under) * a)); };
    Rgb red = at(img, 250, 220);
    EXPECT_EQ(red.r, mix(255, 0xd2, 0.25));
    EXPECT_EQ(red.g, mix(255, 0x1d, 0.25));
    EXPECT_EQ(red.b, mix(255, 0x37, 0.25));
    // Where both lie, the second over the first: neither hides the other.
    Rgb both = at(img, 350, 280);
    EXPECT_EQ(both.r, mix(mix(255, 0xd2, 0.25), 0x20, 0.25));
    EXPECT_EQ(both.b, mix(mix(255, 0x37, 0.25), 0xbd, 0.25));
    // Probes both sides of the edges: 199 is out, 200 and 399 are in, so the band is exactly 200
    // pixels wide.
    EXPECT_TRUE(isWhite(at(img, 199, 220)));
    EXPECT_FALSE(isWhite(at(img, 200, 220)));
    EXPECT_FALSE(isWhite(at(img, 399, 220)));
    EXPECT_TRUE(isWhite(at(img, 250, 199)));
    EXPECT_TRUE(isWhite(at(img, 520, 330)));
    EXPECT_FALSE(isWhite(at(img, 450, 330)));
}

TEST_F(RenderTest, PenWidthsAndFontHeightsFollowThePixelRule) {
    // The pixel widths follow the same rounding as positions: 1.1 gives 2.7 and so 2, 1.4 gives
    // 3.3 and so 3.
    struct Pen {
        double w;
        int px;
    } pens[] = {{0.55, 1}, {0.75, 2}, {0.8, 2}, {1.1, 2}, {1.4, 3}, {2.5, 5}};
    reportOps ops = {box(0, 0, 842, 595, "#ffffff")};
    for (std::size_t i = 0; i < std::size(pens); ++i) {
        // Lines are 30 points or 60 pixels apart, so the search of 10 rows either way below meets
        // only its own line.
        double y = 40 + 30.0 * i;
        ops.push_back(path({{100, y}, {400, y}}, pens[i].w, "#000000"));
    }
    // Capital letters: their ink height is the cap height, about 0.7 of the
    // em, so a 25 px font (12.5 pt) and a 19 px one (9.5 pt) differ visibly.
    ops.push_back(text(500, 100, 12.5, false, "HHHH", "#000000"));
    ops.push_back(text(500, 200, 9.5, false, "HHHH", "#000000"));
    ASSERT_TRUE(renderPNG(ops, 842, 595, target()));
    Image img = readPng(target());
    for (std::size_t i = 0; i < std::size(pens); ++i) {
        // The row of the line comes from reportPixel, the rule checked on its own above; dark rows
        // are then counted at column 500, the middle of the line.
        int y0 = reportPixel(40 + 30.0 * i), rows = 0;
        for (int y = y0 - 10; y <= y0 + 10; ++y)
            if (isDark(at(img, 500, y))) ++rows;
        EXPECT_EQ(rows, pens[i].px) << pens[i].w;
    }
    // Measures from the first dark row to the last. "H" has no descender, so this is the cap
    // height. With no ink at all the result is negative, 0 - 200 + 1 for the first text, and the
    // lower bounds below fail.
    auto inkRows = [&](int baseline) {
        int top = baseline, bottom = 0;
        for (int y = baseline - 40; y <= baseline + 10; ++y)
            for (int x = 1000; x < 1150; ++x)
                if (isDark(at(img, x, y))) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    // At 0.7 of the em, 25 pixels give 17.5 and 19 give 13.3. The two accepted ranges do not
    // overlap, so drawing both texts in one size cannot pass.
    int big = inkRows(200), small = inkRows(400);
    EXPECT_GE(big, 16);
    EXPECT_LE(big, 20);
    EXPECT_GE(small, 12);
    EXPECT_LE(small, 15);
}

TEST_F(RenderTest, TextWithNulAndBrokenUtf8DoesNotBlankLaterOps) {
    // The length of 3 keeps the NUL in the string, which would otherwise end at it. "C" is a
    // separate literal because the hexadecimal escape before it would take it as another digit.
    std::string bad = std::string("A\0B", 3) + "\xff\xfe" + "C";
    reportOps ops = {box(0, 0, 842, 595, "#ffffff"), text(10, 20, 10, false, bad), box(100, 100, 10, 10, "#000000")};
    ASSERT_TRUE(renderPNG(ops, 842, 595, target()));
    Image img = readPng(target());
    // The box drawn after the bad text covers pixels 200 to 219, so this is its middle.
    EXPECT_TRUE(isDark(at(img, 210, 210)));
}

TEST_F(RenderTest, PhotoIsScaledIntoItsBoxAndABrokenOneIsSkipped) {
    Image src;
    src.width = 4;
    src.height = 2;
    // Left half green, right half blue.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            bool left = x < 2;
            src.rgba.insert(src.rgba.end(), {0, static_cast<std::uint8_t>(left ? 200 : 0),
                                             static_cast<std::uint8_t>(left ? 0 : 200), 255});
        }
    // JPEG is lossy even at this quality, so the colours below are tested with wide limits, not
    // for equality.
    auto jpeg = encodeJpeg(src, 95);
    ASSERT_TRUE(jpeg) << jpeg.error().message;
    reportOp photo;
    photo.kind = reportKind::photo;
    photo.x = 100, photo.y = 50, photo.w = 80, photo.h = 40;  // pixels 200..360 x 100..180
    photo.image = *jpeg;
    photo.iw = 4, photo.ih = 2;
    reportOp broken = photo;
    // Begins with the bytes of a JPEG but holds no picture, so it gets past a look at the
    // signature and fails only when decoded.
    broken.image = {0xff, 0xd8, 0xff, 0x00, 0x01};
    broken.x = 300;
    // The broken photo does not fail the page: the call succeeds and the good photo is there.
    ASSERT_TRUE(renderPNG({box(0, 0, 842, 595, "#ffffff"), photo, broken}, 842, 595, target()));
    Image img = readPng(target());
    // Taken 60 pixels either side of the centre at 280, because enlarging four columns to 160 may
    // blend the colours where they meet.
    Rgb l = at(img, 220, 140), r = at(img, 340, 140);
    EXPECT_GT(l.g, 150);
    EXPECT_LT(l.b, 60);
    EXPECT_GT(r.b, 150);
    EXPECT_LT(r.g, 60);
    EXPECT_TRUE(isWhite(at(img, 199, 140)));
    EXPECT_TRUE(isWhite(at(img, 280, 180)));
    EXPECT_TRUE(isWhite(at(img, 650, 140)));  // where the broken photo would be
}

TEST_F(RenderTest, ReplacesAnExistingFileAndFailsCleanlyWithoutAFolder) {
    test::writeFile(dir.path() / "raport.png", "old contents");
    // The page is 10 points wide, so finding a width of 20 shows that the old contents are gone.
    ASSERT_TRUE(renderPNG({box(0, 0, 10, 10, "#ffffff")}, 10, 10, target()));
    Image img = readPng(target());
    EXPECT_EQ(img.width, 20);
    EXPECT_EQ(strayTemps(dir.path()), 0);

    // The parent folder does not exist and is not created; the error has to come back in the
    // result.
    std::string missing = utf8(dir.path() / "brak" / "raport.png");
    auto s = renderPNG({box(0, 0, 10, 10, "#ffffff")}, 10, 10, missing);
    ASSERT_FALSE(s);
    EXPECT_FALSE(s.error().message.empty());
    EXPECT_FALSE(exists(missing));
    EXPECT_EQ(strayTemps(dir.path()), 0);
}

TEST_F(RenderTest, LaidOutReportHasCurvesGridAndTextsWhereTheOpsSay) {
    Json curve = Json::array();
    // 81 points, with x running from 0 to 1 so that torque is a smooth hump with its top a third
    // of the way along.
    for (int rpm = 2000; rpm <= 6000; rpm += 50) {
        double x = (rpm - 2000) / 4000.0, nm = 250 + 80 * x - 120 * x * x;
        curve.push_back({{"rpm", rpm}, {"nm", nm}, {"hp", nm * rpm / 7023.5}});
    }
    Json rec = {{"id", 7},
                {"label", "BASE"},
                {"created", "2025-03-05 14:07:09"},
                {"profile", {{"name", "Škoda Octavia 2.0 TDI"}}},
                {"result", {{"curve", curve}, {"peak_hp", 150}, {"hp_rpm", 4100}, {"peak_nm", 290}, {"nm_rpm", 3300}}}};
    auto ops = reportLayout(rec);
    ASSERT_TRUE(ops) << ops.error().message;
    ASSERT_TRUE(renderPNG(*ops, 842, 595, target()));
    Image img = readPng(target());
    ASSERT_EQ(img.width, 1684);

    // The reference colour has red in its low byte, as reportColorRef returns it. The tolerance of
    // 40 a channel allows for smoothed edges.
    auto near = [&](Rgb c, std::uint32_t ref) {
        int r = ref & 0xFF, g = (ref >> 8) & 0xFF, b = (ref >> 16) & 0xFF;
        return std::abs(c.r - r) < 40 && std::abs(c.g - g) < 40 && std::abs(c.b - b) < 40;
    };
    // Midpoints of curve and grid segments carry the op's colour (later ops,
    // such as label boxes, may cover a few of them).
    int curveHits = 0, curveChecks = 0, gridHits = 0, gridChecks = 0, texts = 0, inked = 0;
    for (const auto& op : *ops) {
        // Sorts the ops by form: paths of more than two points count as curves, two-point ones in
        // the grid colour as grid lines.
        if (op.kind == reportKind::path && op.pts.size() > 2) {
            for (std::size_t i = 1; i < op.pts.size(); ++i) {
                // The middle of a segment is tested rather than its ends.
                int x = reportPixel((op.pts[i - 1].x + op.pts[i].x) / 2), y = reportPixel((op.pts[i - 1].y + op.pts[i].y) / 2);
                ++curveChecks;
                if (near(at(img, x, y), reportColorRef(op.color))) ++curveHits;
            }
        } else if (op.kind == reportKind::path && op.color == "#d2d2d2") {
            // This first position is for slanted lines only. The next two statements replace it
            // for vertical and horizontal ones with a spot 20 points from the first end, on the
            // line itself.
            int x = reportPixel((op.pts[0].x + op.pts[1].x) / 2 + 3), y = reportPixel((op.pts[0].y + op.pts[1].y) / 2 + 3);
            if (op.pts[0].x == op.pts[1].x) y = reportPixel(op.pts[0].y + 20), x = reportPixel(op.pts[0].x);
            if (op.pts[0].y == op.pts[1].y) x = reportPixel(op.pts[0].x + 20), y = reportPixel(op.pts[0].y);
            ++gridChecks;
            // The three bytes are equal, so the literal reads the same in either byte order.
            if (near(at(img, x, y), 0xd2d2d2)) ++gridHits;
        } else if (op.kind == reportKind::text && !op.text.empty()) {
            // Ink in the band above the baseline, as wide as a narrow font
            // would make the text.
            ++texts;
            int x0 = reportPixel(op.x), y0 = reportPixel(op.y), h = reportPixel(op.size);
            // The width is a third of the font height for each byte, at least 4 pixels: ten bytes
            // at 9 points give 10 * 18 / 3 = 60. Accented letters count twice, which only widens
            // the search.
            int w = std::max(4, static_cast<int>(op.text.size()) * h / 3);
            int ink = 0;
            // Clamped to the image, because a text near an edge would make at() read outside it.
            for (int y = std::max(0, y0 - h); y <= y0 && y < img.height; ++y)
                for (int x = x0; x < std::min(img.width, x0 + w); ++x)
                    if (!isWhite(at(img, x, y))) ++ink;
            if (ink >= 5) ++inked;
        }
    }
    // A minimum number of samples, so that a layout with hardly any curves cannot pass on the
    // ratio alone.
    ASSERT_GT(curveChecks, 100);
    // Ninety percent in whole numbers, without a division. The grid has a lower limit of eighty,
    // as curves and labels are drawn across it.
    EXPECT_GE(curveHits * 10, curveChecks * 9) << curveHits << " of " << curveChecks;
    ASSERT_GE(gridChecks, 10);
    EXPECT_GE(gridHits * 10, gridChecks * 8) << gridHits << " of " << gridChecks;
    ASSERT_GT(texts, 20);
    // No allowance here: each text that is not empty must have left ink.
    EXPECT_EQ(inked, texts);
    // Outside the page's ops nothing is drawn: the top-left margin is white.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_TRUE(isWhite(at(img, x, y)));
}

}  // namespace
}  // namespace vt
