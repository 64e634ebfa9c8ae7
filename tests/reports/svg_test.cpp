// The SVG writer: the document element by element, escaping of hostile
// texts, and the rendered page matching the PDF's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/files.h"
#include "reports/fixtures/report_fixtures.h"
#include "reports/image_info.h"
#include "reports/layout.h"
#include "reports/layout_sources.h"
#include "reports/options.h"
#include "reports/pdf.h"
#include "reports/svg.h"
#include "support/testutil.h"

using vt::Json;

namespace {

// Sets only the kind and colour; the position, size, points and text stay at the struct's
// defaults, so each caller fills in what its kind of element uses. A photo needs no colour and
// leaves it empty.
vt::reportOp op(vt::reportKind kind, std::string color = "") {
    vt::reportOp o;
    o.kind = kind;
    o.color = std::move(color);
    return o;
}

// Numbers are printed with two decimals, so an opacity of 0.2 must come out as 0.20, and each
// point is followed by a space, the last one included. Only the polygon is looked for, so the
// wrapper around it may change without failing here.
TEST(Svg, AreasAreSeenThrough) {
    auto area = op(vt::reportKind::area, "#2056bd");
    area.opacity = 0.2;
    area.pts = {{52, 400}, {100, 380}, {100, 420}};
    std::string doc = vt::svgDocument({area});
    EXPECT_NE(doc.find("<polygon stroke=\"none\" fill=\"#2056bd\" fill-opacity=\"0.20\" points=\"52.00,400.00 100.00,380.00 100.00,420.00 \"/>"),
              std::string::npos)
        << doc;
}

// The whole document is compared as one string, so a change in attribute order, spacing or
// rounding fails here even if the picture would look the same. The ops must come out in the order
// they were pushed, because SVG paints later elements over earlier ones.
TEST(Svg, DocumentElementByElement) {
    vt::reportOps ops;
    // The box covers the whole page of 842 x 595 units. The svg element's own width and height are
    // twice that, 1684 x 1190, while the viewBox keeps the layout's units, so the coordinates
    // below are written unscaled.
    auto box = op(vt::reportKind::box, "#ffffff");
    box.w = 842;
    box.h = 595;
    ops.push_back(box);
    auto path = op(vt::reportKind::path, "#d21d37");
    path.w = 2.5;
    // Chosen to round both ways: 406.333333 becomes 406.33 and 281.666667 becomes 281.67.
    path.pts = {{52, 406.333333}, {275.2, 281.666667}};
    ops.push_back(path);
    auto text = op(vt::reportKind::text, "#17202b");
    text.x = 244;
    text.y = 29;
    text.size = 17;
    text.bold = true;
    text.text = "Kowalski & Syn";
    ops.push_back(text);
    // push_back stored a copy, so the first text stays bold. Position and colour carry over to the
    // second one, and only the weight (700 against 400), the size and the words differ.
    text.bold = false;
    text.size = 9.5;
    text.text = "Ciśn.: 1013 hPa";
    ops.push_back(text);
    auto photo = op(vt::reportKind::photo);
    photo.x = 741.333;
    photo.y = 12;
    photo.w = 65.333;
    photo.h = 49;
    // Not a complete picture, only a JPEG start marker and a few more bytes: they have to pass
    // through as they are. Base64 takes three bytes at a time, so FF D8 FF gives "/9j/", and the
    // two left over, D9 and 'x', give "2Xg=" with one padding sign.
    photo.image = {0xFF, 0xD8, 0xFF, 0xD9, 'x'};
    ops.push_back(photo);
    EXPECT_EQ(vt::svgDocument(ops),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1684\" height=\"1190\" viewBox=\"0 0 842 595\">"
              "<g font-family=\"Arial, sans-serif\">"
              "<rect x=\"0.00\" y=\"0.00\" width=\"842.00\" height=\"595.00\" fill=\"#ffffff\"/>"
              "<polyline fill=\"none\" stroke=\"#d21d37\" stroke-width=\"2.50\" stroke-linecap=\"round\" "
              "stroke-linejoin=\"round\" points=\"52.00,406.33 275.20,281.67 \"/>"
              "<text x=\"244.00\" y=\"29.00\" font-size=\"17.00\" font-weight=\"700\" fill=\"#17202b\">Kowalski &amp; "
              "Syn</text>"
              "<text x=\"244.00\" y=\"29.00\" font-size=\"9.50\" font-weight=\"400\" fill=\"#17202b\">Ciśn.: 1013 "
              "hPa</text>"
              "<image x=\"741.33\" y=\"12.00\" width=\"65.33\" height=\"49.00\" href=\"data:image/jpeg;base64,/9j/2Xg=\"/>"
              "</g></svg>");
}

TEST(Svg, HostileTextsCannotBreakTheMarkup) {
    // The control character literal is written in two pieces because a hex escape takes every hex
    // digit that follows, and "\x01b" would be read as one escape. A single quote stays as it is,
    // which is enough for element content and for attributes in double quotes.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Kowalski & Syn", "Kowalski &amp; Syn"},
        {"</text><script>alert(1)</script>", "&lt;/text&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"GT\" 'RS'", "&quot;GT&quot; 'RS'"},
        {"a\x01" "b\x1f", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},  // not allowed in XML at all
        {"a\nb\tc\r", "a b c "},                          // the document stays one line
        {"\xC3(", "\xEF\xBF\xBD("},                       // broken UTF-8
        {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},                 // U+FFFE
        {"Zażółć \xF0\x9F\x9A\x97", "Zażółć \xF0\x9F\x9A\x97"},
    };
    for (const auto& c : cases) {
        auto t = op(vt::reportKind::text, "#17202b");
        t.text = c.in;
        std::string doc = vt::svgDocument({t});
        // The fill attribute closes the opening tag, and its 15 characters are skipped to reach
        // the content. The end is the first "</text>", so if the markup in the second case came
        // through unescaped, the piece cut out would be empty and the comparison would fail.
        auto a = doc.find("fill=\"#17202b\">") + 15;
        EXPECT_EQ(doc.substr(a, doc.find("</text>") - a), c.out) << c.in;
    }
}

// Builds a run with a reference to compare it to. The curve has 91 points from 1500 to 6000 rpm:
// power climbs in a straight line from 20 to 155, and torque is a parabola with its top of 260 at
// 3500 rpm, falling to 185 at the end. The name carries markup, quotes, a control character and an
// emoji, so each test that draws this record also passes through the escaping.
Json comparison() {
    Json c = Json::array();
    for (int r = 1500; r <= 6000; r += 50)
        c.push_back(Json{{"rpm", r}, {"hp", 20 + 0.03 * (r - 1500)}, {"nm", 260 - 0.000012 * (r - 3500.0) * (r - 3500.0)}});
    Json mod = vt::test::run(12, 3, "MOD", c,
                             Json{{"name", "Kowalski & Syn <GT> \"R\" \x01 \xF0\x9F\x9A\x97"}, {"engine", "2.0 TFSI"}});
    Json stock = mod;
    stock["id"] = 9;
    stock["label"] = "BASE";
    // Changes the copy in place: the reference has four fifths of the power at each point, and its
    // torque is left equal to the main run's.
    for (auto& p : stock["result"]["curve"]) p["hp"] = vt::num(p, "hp") * 0.8;
    return vt::reportWithReference(mod, stock);
}

TEST(Svg, WellFormedWithPhotosInLayoutOrder) {
    vt::test::TempDir dir;
    Json rec = comparison();
    auto path = vt::utf8(dir.path() / "raport.svg");
    ASSERT_TRUE(vt::writeSVG(path, rec));
    std::string doc = vt::test::readFile(path);
    EXPECT_EQ(doc.find("<image"), std::string::npos);
    EXPECT_EQ(doc.find('\n'), std::string::npos);
    EXPECT_NE(doc.find("Kowalski &amp; Syn &lt;GT&gt; &quot;R&quot; \xEF\xBF\xBD \xF0\x9F\x9A\x97"), std::string::npos);

    vt::options o;
    // From here on the same path is written again, so the second write also has to replace a file
    // that is already there.
    o.Logos[0] = {true, 80, 100, vt::test::pngOf(200, 80, 0x2040a0)};
    o.Logos[1] = {true, 65, 20, vt::test::pngOf(100, 100, 0xd21d37)};
    rec["style"] = vt::styleRecord(o);
    auto photo = vt::test::jpegOf(120, 80, 0x808080);
    rec["report_photo"] = Json::binary(photo);
    ASSERT_TRUE(vt::writeSVG(path, rec));
    doc = vt::test::readFile(path);
    // The banner (200 x 80 into 152 x 40, centred: x 50), then the vehicle
    // photo with its bytes unchanged, then the watermark.
    std::vector<std::size_t> at;
    // Collects where each image starts, in document order, which is also the order in which they
    // are painted.
    for (auto p = doc.find("<image x=\""); p != std::string::npos; p = doc.find("<image x=\"", p + 1)) at.push_back(p);
    // An assertion that stops the test, since at[0] and at[2] are read below.
    ASSERT_EQ(at.size(), 3u);
    // The banner is scaled by the smaller of 152/200 and 40/80, that is 0.5, to 100 x 40. Centring
    // leaves (152 - 100) / 2 = 26 on either side, so x 50 means a box starting at 24.
    EXPECT_EQ(doc.compare(at[0], 16, "<image x=\"50.00\""), 0);
    EXPECT_NE(doc.find("base64," + vt::base64Encode(vt::test::asString(photo)) + "\"/>"), std::string::npos);
    // The photo's data begins before the third image does, and the first image is the banner by
    // its x, so the photo can only be the second.
    EXPECT_LT(doc.find("base64," + vt::base64Encode(vt::test::asString(photo))), at[2]);

    // A real XML parser judges the file where one is installed; elsewhere this step is passed
    // over. With --noout it prints only its complaints, which 2>&1 puts into the failure message.
    if (vt::test::haveTool("xmllint")) {
        bool ok = false;
        std::string out = vt::test::runCommand("xmllint --noout '" + path + "' 2>&1", ok);
        EXPECT_TRUE(ok) << out;
    }
#ifndef _WIN32
    // The report must be readable and writable by its owner and by nobody else. These are POSIX
    // permission bits, hence the guard for Windows.
    EXPECT_EQ(std::filesystem::status(vt::fsPath(path)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
}

TEST(Svg, LayoutErrorWritesNothing) {
    vt::test::TempDir dir;
    Json rec = comparison();
    // The fourth point would be at 1650 rpm, after 1600; a value of 1 breaks the rising order.
    // Only the reference is spoiled, so the message has to start with its name, and the empty
    // directory shows that no partial or temporary file stays behind.
    rec["report_reference"]["result"]["curve"][3]["rpm"] = 1;
    auto s = vt::writeSVG(vt::utf8(dir.path() / "raport.svg"), rec);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, "Referencja: Nieprawidłowa kolejność RPM");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Both renderings at 1684 x 1190 (the SVG's own size, the PDF at 144 dpi)
// must put the same things in the same places.
TEST(Svg, RendersWithThePdfGeometry) {
    if (!vt::test::haveTool("rsvg-convert") || !vt::test::haveTool("pdftoppm"))
        GTEST_SKIP() << "rsvg-convert and pdftoppm are needed (native build only)";
    vt::test::TempDir dir;
    Json rec = comparison();
    auto base = dir.path() / "r";
    ASSERT_TRUE(vt::writeSVG(base.string() + ".svg", rec));
    ASSERT_TRUE(vt::writePDF(base.string() + ".pdf", rec));
    bool ok = false;
    std::string out = vt::test::runCommand("rsvg-convert -o '" + base.string() + "-svg.png' '" + base.string() + ".svg' 2>&1", ok);
    ASSERT_TRUE(ok) << out;
    // With -singlefile pdftoppm adds ".png" but no page number, so the output name is given
    // without an ending. A page of 842 points at 144 dpi is 842 * 2 = 1684 pixels wide.
    out = vt::test::runCommand("pdftoppm -r 144 -png -singlefile '" + base.string() + ".pdf' '" + base.string() + "-pdf' 2>&1", ok);
    ASSERT_TRUE(ok) << out;
    auto svg = vt::decodeImage(vt::test::readFile(base.string() + "-svg.png"));
    auto pdf = vt::decodeImage(vt::test::readFile(base.string() + "-pdf.png"));
    ASSERT_TRUE(svg && pdf);
    // The sizes are asserted before any pixel is read, because px below counts on exactly two
    // pixels per layout unit and does not check its bounds.
    ASSERT_EQ(svg->width, 1684);
    ASSERT_EQ(svg->height, 1190);
    ASSERT_EQ(pdf->width, 1684);
    ASSERT_EQ(pdf->height, 1190);

    // Over a transparent SVG background the page box is what makes it white.
    auto px = [](const vt::Image& im, double x, double y) {
        // Turns layout units into a pixel of a row-by-row RGBA buffer: the point (52, 406.33) is
        // column 104, row 813. Callers must stay inside the page.
        int ix = static_cast<int>(std::lround(x * 2)), iy = static_cast<int>(std::lround(y * 2));
        const auto* p = &im.rgba[(static_cast<std::size_t>(iy) * static_cast<std::size_t>(im.width) + static_cast<std::size_t>(ix)) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Sorts a pixel into a rough class, with wide limits so that blended edges still count.
    // Transparency is tested first, because the colour of a see-through pixel says nothing. 'g' is
    // whatever is left over, the grey grid among it. For example #2056bd is (32, 86, 189) and
    // falls under 'b'.
    auto kind = [](std::array<int, 4> c) {
        if (c[3] < 128) return 't';
        if (c[0] > 150 && c[1] < 110 && c[2] < 120) return 'r';  // power red
        if (c[2] > 140 && c[0] < 110) return 'b';                // torque blue
        if (c[0] > 245 && c[1] > 245 && c[2] > 245) return 'w';
        if (c[0] < 90 && c[1] < 90 && c[2] < 90) return 'k';      // ink
        return 'g';
    };
    // The expected places come from the layout of the same record, so the test follows the layout
    // when it moves and compares only what the two renderers made of it.
    auto ops = vt::reportLayout(rec);
    ASSERT_TRUE(ops);
    int probes = 0;
    for (const auto& o : *ops) {
        // Curve vertices and axes: both renderings carry their colour there.
        if (o.kind == vt::reportKind::path && o.w >= 1.1 && o.pts.size() >= 2) {
            // A path in another colour gives 0 and is passed over, since kind has no letter for
            // it.
            char want = o.color == "#d21d37" ? 'r' : o.color == "#2056bd" ? 'b' : o.color == "#17202b" ? 'k' : 0;
            if (!want) continue;
            // Every seventh vertex is enough: a path of 91 points is probed at 0, 7 and so on up
            // to 84, which makes 13 probes, and a straight line of two points is probed at its
            // start.
            for (std::size_t i = 0; i < o.pts.size(); i += 7) {
                double x = o.pts[i].x, y = o.pts[i].y;
                // Anti-aliasing differs at the edges of a line, so each
                // picture must show the colour within a pixel of the vertex.
                auto near = [&](const vt::Image& im) {
                    // Half a unit is one pixel, so this looks at the nine pixels around the
                    // vertex.
                    for (double dx = -0.5; dx <= 0.5; dx += 0.5)
                        for (double dy = -0.5; dy <= 0.5; dy += 0.5)
                            if (kind(px(im, x + dx, y + dy)) == want) return true;
                    return false;
                };
                EXPECT_TRUE(near(*svg)) << "svg " << o.color << " at " << x << "," << y;
                EXPECT_TRUE(near(*pdf)) << "pdf " << o.color << " at " << x << "," << y;
                ++probes;
            }
        }
    }
    // Guards against passing without testing: if the colours or line widths in the layout changed,
    // the filters above could let nothing through and no expectation would have run.
    EXPECT_GT(probes, 30);
    // The chart background between grid lines is white in both, the grid is grey.
    for (auto [x, y] : std::vector<std::pair<double, double>>{{60, 170}, {780, 520}, {400, 5}}) {
        EXPECT_EQ(kind(px(*svg, x, y)), 'w') << x << "," << y;
        EXPECT_EQ(kind(px(*pdf, x, y)), 'w') << x << "," << y;
    }
    for (auto [x, y] : std::vector<std::pair<double, double>>{{70, 344}, {500, 344}}) {
        // As 'g' is the remainder, this says that the spot is opaque and neither white, ink nor a
        // curve colour.
        EXPECT_EQ(kind(px(*svg, x, y)), 'g') << x << "," << y;
        EXPECT_EQ(kind(px(*pdf, x, y)), 'g') << x << "," << y;
    }
    // Text lands on the same spot: the ink of the title's first letters.
    auto inked = [&](const vt::Image& im) {
        // Half-unit steps visit each pixel once, 112 columns by 26 rows. A minimum is asked for
        // instead of equal counts, since the two renderers smooth the letters differently.
        int dark = 0;
        for (double x = 244; x < 300; x += 0.5)
            for (double y = 17; y < 30; y += 0.5)
                if (kind(px(im, x, y)) == 'k') ++dark;
        return dark;
    };
    EXPECT_GT(inked(*svg), 40);
    EXPECT_GT(inked(*pdf), 40);
    // Nothing of the title spills into the empty band below it.
    auto blankBand = [&](const vt::Image& im) {
        // Looks along a single row, y 35, and only for ink; a grey pixel would not count as a
        // spill.
        for (double x = 244; x < 600; x += 0.5)
            if (kind(px(im, x, 35)) == 'k') return false;
        return true;
    };
    EXPECT_TRUE(blankBand(*svg));
    EXPECT_TRUE(blankBand(*pdf));
}

// Outside input of every kind: either the layout refuses it with its message
// and no file appears, or both writers produce files their readers accept.
TEST(ReportFiles, BadInputTable) {
    auto png = vt::test::pngOf(64, 32, 0x204080);
    std::vector<std::uint8_t> truncatedPng(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    // A PNG signature and header with nothing after them, not even the header's checksum. The
    // bytes 0x13 0x88 are 5000 and 0x03 0xe8 are 1000.
    std::vector<std::uint8_t> hugeHeader{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0, 0, 0x13, 0x88, 0, 0, 0x03, 0xe8, 8, 6, 0, 0, 0};  // 5000 x 1000
    // Each case changes a good record in one place. The control character case gives its length,
    // 11, because the text has a zero byte inside and would otherwise end after the first letter.
    // Some lambdas capture the pictures above by reference, so those have to outlive the table.
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        const char* error;  // nullptr: the report is written
    } cases[] = {
        {"markup in the name", [](Json& r) { r["profile"]["name"] = "<svg onload=\"x\">&amp;</svg>"; }, nullptr},
        {"parentheses and backslashes", [](Json& r) { r["profile"]["name"] = ") Tj ET (\\) BT ((("; }, nullptr},
        {"control characters", [](Json& r) { r["profile"]["name"] = std::string("a\0b\x1b[31m\x7f\r\n", 11); }, nullptr},
        {"emoji and broken UTF-8", [](Json& r) { r["report_contact"] = "\xF0\x9F\x98\x80 \xC3\x28 \xFF"; }, nullptr},
        {"photo that is a PNG", [&](Json& r) { r["report_photo"] = Json::binary(png); }, nullptr},
        {"logo that is not a picture",
         [](Json& r) {
             // A logo that cannot be used does not stop the report: this case and the next two
             // expect both files to be written.
             vt::options o;
             o.Logos[0] = {true, 80, 100, {'<', 's', 'v', 'g', '>'}};
             r["style"] = vt::styleRecord(o);
         },
         nullptr},
        {"truncated logo",
         [&](Json& r) {
             vt::options o;
             o.Logos[1] = {true, 65, 20, truncatedPng};
             r["style"] = vt::styleRecord(o);
         },
         nullptr},
        {"logo too large",
         [&](Json& r) {
             vt::options o;
             o.Logos[0] = {true, 80, 100, hugeHeader};
             r["style"] = vt::styleRecord(o);
         },
         nullptr},
        {"style of the wrong shape", [](Json& r) { r["style"] = Json{{"Shop", "x"}, {"Logos", 5}}; }, nullptr},
        {"NaN in the curve", [](Json& r) { r["result"]["curve"][5]["nm"] = NAN; }, "Pomiar: Nieprawidłowe dane wykresu"},
        {"RPM out of order",
         [](Json& r) { r["result"]["curve"][5]["rpm"] = 1000; },
         "Pomiar: Nieprawidłowa kolejność RPM"},
        {"curve that is not a list", [](Json& r) { r["result"]["curve"] = "many"; }, "Pomiar: Brak wykresu"},
        {"reference with a broken curve",
         [](Json& r) { r["report_reference"]["result"]["curve"][0]["hp"] = -1; },
         "Referencja: Nieprawidłowe dane wykresu"},
    };
    for (const auto& c : cases) {
        // A fresh directory and a fresh record for each case, so that no earlier file upsets the
        // check for emptiness and no earlier damage adds to this one.
        vt::test::TempDir dir;
        Json rec = comparison();
        c.spoil(rec);
        auto pdf = vt::utf8(dir.path() / "r.pdf"), svg = vt::utf8(dir.path() / "r.svg");
        auto a = vt::writePDF(pdf, rec);
        auto b = vt::writeSVG(svg, rec);
        if (c.error) {
            // Both writers must refuse, and with the same message, before error() is read below.
            ASSERT_FALSE(a) << c.what;
            ASSERT_FALSE(b) << c.what;
            EXPECT_EQ(a.error().message, c.error) << c.what;
            EXPECT_EQ(b.error().message, c.error) << c.what;
            EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.what;
            continue;
        }
        // The streamed part is evaluated only when the assertion fails, so error() is not called
        // on a success.
        ASSERT_TRUE(a) << c.what << ": " << a.error().message;
        ASSERT_TRUE(b) << c.what << ": " << b.error().message;
        std::string doc = vt::test::readFile(svg);
        EXPECT_EQ(doc.find("<svg onload"), std::string::npos) << c.what;
        EXPECT_EQ(doc.find('\n'), std::string::npos) << c.what;
        bool ok = false;
        if (vt::test::haveTool("xmllint")) {
            std::string out = vt::test::runCommand("xmllint --noout '" + svg + "' 2>&1", ok);
            EXPECT_TRUE(ok) << c.what << ": " << out;
        }
        if (vt::test::haveTool("qpdf")) {
            std::string out = vt::test::runCommand("qpdf --check '" + pdf + "' 2>&1", ok);
            EXPECT_TRUE(ok) << c.what << ": " << out;
        }
        if (vt::test::haveTool("pdftotext")) {
            // The dash sends the text to standard output, and 2>&1 joins the complaints to it, so
            // one search covers both. The words are searched as well as the status, since a reader
            // may report a syntax error and still carry on.
            std::string out = vt::test::runCommand("pdftotext -enc UTF-8 '" + pdf + "' - 2>&1", ok);
            EXPECT_TRUE(ok && out.find("Syntax Error") == std::string::npos) << c.what << ": " << out;
            // The axis label has to come out readable, which shows that the spoiled text did not
            // damage the rest of the page.
            EXPECT_NE(out.find("Obroty silnika [rpm]"), std::string::npos) << c.what;
        }
    }
}

}  // namespace
