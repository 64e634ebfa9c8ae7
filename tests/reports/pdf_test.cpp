// The PDF writer: the file byte for byte, the text encoding, and real
// viewers' tools reading what it writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "reports/fixtures/report_fixtures.h"
#include "reports/layout.h"
#include "reports/layout_sources.h"
#include "reports/options.h"
#include "reports/pdf.h"
#include "support/testutil.h"

using vt::Json;

namespace {

// Both base fonts end with this same text, so it opens with a space and its last two ">>" close
// the encoding and then the font. The 18 names take codes 128 to 145, octal 200 to 221: sacute is
// the seventh, 134, which is why "ś" shows up as \206 in the expected streams.
const char* kFont =
    " /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [128 /aogonek /cacute /eogonek "
    "/lslash /nacute /oacute /sacute /zacute /zdotaccent /Aogonek /Cacute /Eogonek /Lslash /Nacute /Oacute /Sacute "
    "/Zacute /Zdotaccent] >> >>";

// Everything except the kind keeps its default, so a test sets only the fields it is about.
vt::reportOp op(vt::reportKind kind) {
    vt::reportOp o;
    o.kind = kind;
    return o;
}

// The file assembled from its parts the way a reader of the format expects:
// header, objects in order with their offsets, cross-reference table, trailer.
std::string assemble(const std::vector<std::string>& bodies) {
    // Offsets count from the first byte of the file, header included: the header line is 9 bytes
    // long, so object 1 starts at offset 9.
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> off;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Taken before the object is appended, because an entry must point at the first digit of
        // "N 0 obj".
        off.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    std::size_t xref = out.size();
    // The table has one entry more than there are objects, since number 0 is the head of the free
    // list: six bodies give "0 7".
    out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : off) {
        // A reader finds an entry by multiplication, so each has to be exactly 20 bytes: ten
        // digits, five digits, the letter, three spaces and the newline. The 21st byte is for the
        // terminating NUL.
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The position in this list is the object number, and the texts refer to each other by it: 1
// catalog, 2 page tree, 3 page, 4 and 5 the fonts, 6 the content. Image objects are appended after
// these, from 7 on. The stream must end in a newline, because "endstream" follows it without a
// separator.
std::vector<std::string> fixedObjects(const std::string& page, const std::string& stream) {
    return {"<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            page,
            std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica") + kFont,
            std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold") + kFont,
            "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream"};
}

// Layout measures y downwards from the top of a 595 point page and PDF upwards from the bottom, so
// expected heights are mirrored: the box at y 20 with height 5 lands at 595 - 20 - 5 = 570, and
// the path's 157.125 becomes 437.875, printed as 437.88.
TEST(Pdf, DocumentWithoutPhotosByteForByte) {
    vt::reportOps ops;
    auto box = op(vt::reportKind::box);
    box.color = "#d21d37";
    box.x = 10;
    box.y = 20;
    box.w = 30.5;
    box.h = 5;
    ops.push_back(box);
    auto path = op(vt::reportKind::path);
    path.color = "#2056bd";
    path.w = 1.1;
    path.pts = {{52, 531}, {796.004, 157.125}};
    ops.push_back(path);
    auto text = op(vt::reportKind::text);
    text.color = "#17202b";
    text.text = "Ciśn.: 1013 hPa (model)";
    text.x = 704;
    text.y = 88;
    text.size = 9;
    ops.push_back(text);
    // The op is reused, so the second text keeps the first one's colour and position; only the
    // font, the size and the string may differ in the stream.
    text.bold = true;
    text.text = "Temp: 21,5 °C";
    text.size = 12.5;
    ops.push_back(text);
    ops.push_back(op(vt::reportKind::path));  // a path without vertices still strokes nothing

    std::string stream =
        "0.8235 0.1137 0.2157 rg 10.00 570.00 30.50 5.00 re f\n"
        "0.1255 0.3373 0.7412 RG 1.10 w 1 J 1 j\n52.00 64.00 m\n796.00 437.88 l\nS\n"
        "0.0902 0.1255 0.1686 rg BT /F1 9.00 Tf 1 0 0 1 704.00 507.00 Tm (Ci\\206n.: 1013 hPa \\(model\\)) Tj ET\n"
        "0.0902 0.1255 0.1686 rg BT /F2 12.50 Tf 1 0 0 1 704.00 507.00 Tm (Temp: 21,5 \\260C) Tj ET\n"
        "0.0000 0.0000 0.0000 RG 0.00 w 1 J 1 j\nS\n";
    std::string page =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
        "/Contents 6 0 R >>";
    std::string pdf = vt::pdfDocument(ops);
    EXPECT_EQ(pdf, assemble(fixedObjects(page, stream)));
    // Six objects plus entry 0.
    EXPECT_NE(pdf.find("/Size 7 "), std::string::npos);
    EXPECT_EQ(pdf.find("/XObject"), std::string::npos);
}

TEST(Pdf, PhotosBecomeImageObjectsInLayoutOrder) {
    // Different shapes and colours, so swapped images or swapped dimensions would change the
    // bytes.
    auto a = vt::test::jpegOf(4, 2, 0xff0000), b = vt::test::jpegOf(3, 3, 0x00ff00);
    vt::reportOps ops;
    auto p = op(vt::reportKind::photo);
    p.x = 730;
    p.y = 12;
    p.w = 88;
    p.h = 44;
    p.iw = 4;
    p.ih = 2;
    p.image = a;
    ops.push_back(p);
    // y stays 12 from the first photo; with height 40 the lower edge is at 595 - 12 - 40 = 543,
    // against 539 for the photo of height 44.
    p.x = 24;
    p.w = p.h = 40;
    p.iw = p.ih = 3;
    p.image = b;
    ops.push_back(p);
    std::string stream = "q 88.00 0 0 44.00 730.00 539.00 cm /Im1 Do Q\nq 40.00 0 0 40.00 24.00 543.00 cm /Im2 Do Q\n";
    std::string page =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> "
        "/XObject << /Im1 7 0 R /Im2 8 0 R >> >> /Contents 6 0 R >>";
    auto objs = fixedObjects(page, stream);
    // The JPEG goes in unchanged, as its own DCTDecode stream. Its data need not end in a newline,
    // so one is put before "endstream" and is not counted in /Length, unlike in the page content,
    // where the final newline belongs to the stream.
    for (const auto* img : {&a, &b}) {
        int side = img == &a ? 4 : 3;
        objs.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                       std::to_string(img == &a ? 2 : 3) +
                       " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                       std::to_string(img->size()) + " >>\nstream\n" + vt::test::asString(*img) + "\nendstream");
    }
    EXPECT_EQ(vt::pdfDocument(ops), assemble(objs));
}

// Areas fill through a graphics state of the page, one per opacity; a page
// without areas has none, byte for byte as before.
TEST(Pdf, AreasUseOneGraphicsStatePerOpacity) {
    // The state is named after the opacity in percent. Two areas at 0.2 share GS20, and GS12 is
    // listed first although the fainter area comes second in the ops.
    auto area = op(vt::reportKind::area);
    area.color = "#d21d37";
    area.opacity = 0.2;
    area.pts = {{52, 400}, {100, 380}, {100, 420}};
    auto faint = area;
    faint.opacity = 0.12;
    auto again = area;
    std::string doc = vt::pdfDocument({area, faint, again});
    EXPECT_NE(doc.find("/Resources << /Font << /F1 4 0 R /F2 5 0 R >> /ExtGState << /GS12 << /ca 0.12 >> /GS20 << "
                       "/ca 0.20 >> >> >> /Contents"),
              std::string::npos)
        << doc.substr(0, 600);
    // The q and Q around each area confine the opacity to it; without them whatever is drawn next
    // would be transparent too. The heights are mirrored as elsewhere: 595 - 400 = 195.
    EXPECT_NE(doc.find("q /GS20 gs 0.8235 0.1137 0.2157 rg\n52.00 195.00 m\n100.00 215.00 l\n100.00 175.00 l\nh f Q\n"),
              std::string::npos);
    EXPECT_NE(doc.find("q /GS12 gs "), std::string::npos);
    EXPECT_EQ(vt::pdfDocument({op(vt::reportKind::box)}).find("ExtGState"), std::string::npos);
    // The plus-minus of a peak with its uncertainty is WinAnsi's own.
    EXPECT_EQ(vt::ascii("146,1 ± 3,2 KM"), "146,1 \\261 3,2 KM");
}

// The result is the inside of a PDF string: brackets and backslashes are escaped and codes above
// 127 are written in octal, so "é", 233, is \351. The Polish letters occupy 128 to 145 and hide
// what WinAnsi has there, such as "…" at 133, while "•" at 149 survives. A well-formed character
// without a code gives one question mark however many bytes it has; malformed input gives one for
// each bad byte.
TEST(Pdf, TextEncoding) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Obroty silnika [rpm]", "Obroty silnika [rpm]"},
        {"ąćęłńóśźż", "\\200\\201\\202\\203\\204\\205\\206\\207\\210"},
        {"ĄĆĘŁŃÓŚŹŻ", "\\211\\212\\213\\214\\215\\216\\217\\220\\221"},
        {"(a) \\ b", "\\(a\\) \\\\ b"},
        {"21 °C · 5 • 6 – 7 — 8 → 9", "21 \\260C \\267 5 \\225 6 \\226 7 \\227 8 -> 9"},
        {"± … „x” é ß Æ ÿ", "\\261 ? ?x\\224 \\351 \\337 \\306 \\377"},  // … and „ live in the second pair
        {"Škoda Citroën", "?koda Citro\\353n"},
        {"Café \xF0\x9F\x9A\x97", "Caf\\351 ?"},
        {"a\tb\nc\x01\x7f", "a?b?c??"},
        {"\xC5", "?"},           // cut-off sequence
        {"\xED\xA0\x80", "???"},  // an encoded surrogate is three bad bytes
        {"~ \x7E", "~ ~"},
    };
    // The input is printed on failure, as the table rows carry no other name.
    for (const auto& c : cases) EXPECT_EQ(vt::ascii(c.in), c.out) << c.in;
}

// The text is read as one hexadecimal number after an optional "#", and the low three bytes are
// red, green and blue. The arrays are compared with ==, so a component has to be exactly its byte
// divided by 255.0. Text that does not parse gives black.
TEST(Pdf, ColourComponents) {
    struct Case {
        const char* in;
        std::array<double, 3> rgb;
    } cases[] = {
        {"#ffffff", {1, 1, 1}},
        {"#d21d37", {210 / 255.0, 29 / 255.0, 55 / 255.0}},
        {"2056BD", {32 / 255.0, 86 / 255.0, 189 / 255.0}},
        {"#fff", {0, 15 / 255.0, 1}},    // a number, not a CSS shorthand
        {"#ffffffff", {1, 1, 1}},        // 32 bits: the top byte is ignored
        {"#1ffffffff", {0, 0, 0}},       // over 32 bits does not parse
        {"red", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"#", {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(vt::colorComponents(c.in), c.rgb) << c.in;
}

// A complete record with a reference run, shared by the tests that need a real report. Power
// climbs in a straight line from 20 to 155 and torque is a parabola with its top of 260 at 3500
// rpm, over 91 points.
Json reportRecord() {
    Json c = Json::array();
    for (int r = 1500; r <= 6000; r += 50)
        c.push_back(Json{{"rpm", r}, {"hp", 20 + 0.03 * (r - 1500)}, {"nm", 260 - 0.000012 * (r - 3500.0) * (r - 3500.0)}});
    Json mod = vt::test::run(12, 3, "MOD", c,
                             Json{{"name", "Łada Żółta (Kowalski & Syn) <GT>"}, {"engine", "1.6 ŚĆŹ"},
                                  {"weather_source", "Ręczne"}, {"temp", 21.5}, {"pressure", 1013}});
    // A copy by value, so scaling the reference's curve below leaves the main run as it was.
    Json stock = mod;
    stock["id"] = 9;
    stock["label"] = "BASE";
    for (auto& p : stock["result"]["curve"]) p["hp"] = vt::num(p, "hp") * 0.85;
    // Scaled by the same factor as the curve, so the stated peak keeps its relation to the points.
    stock["result"]["peak_hp"] = vt::num(mod["result"], "peak_hp") * 0.85;
    Json rec = vt::reportWithReference(mod, stock);
    // Holds all nine accented Polish letters in both cases, so one search in the extracted text
    // covers all 18 remapped codes.
    rec["report_contact"] = "Zażółć gęślą jaźń: ĄĆĘŁŃÓŚŹŻ";
    return rec;
}

TEST(Pdf, ViewersReadTheReport) {
    // Missing tools skip the test rather than fail it, since the checks are made by outside
    // programs.
    if (!vt::test::haveTool("qpdf") || !vt::test::haveTool("pdftotext") || !vt::test::haveTool("pdftoppm"))
        GTEST_SKIP() << "qpdf and poppler-utils are needed (native build only)";
    vt::test::TempDir dir;
    Json rec = reportRecord();
    vt::options o;
    o.Shop = {"Serwis Łódź", "", "", ""};
    // Both pictures and the vehicle photo below have different pixel sizes, which is how the image
    // listing further down tells them apart.
    o.Logos[0].Enabled = o.Logos[1].Enabled = true;
    o.Logos[0].Data = vt::test::pngOf(200, 80, 0x2040a0);
    o.Logos[1].Data = vt::test::jpegOf(100, 100, 0xd21d37);
    rec["style"] = vt::styleRecord(o);
    rec["report_photo"] = Json::binary(vt::test::jpegOf(120, 80, 0x808080));
    auto path = dir.path() / "raport.pdf";
    ASSERT_TRUE(vt::writePDF(vt::utf8(path), rec));
#ifndef _WIN32
    // Owner read and write only, as the report holds customer data. Masking with perms::all leaves
    // the special bits out of the comparison.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    bool ok = false;
    // The quotes keep a temporary path with spaces in one argument, and 2>&1 puts the tool's
    // complaints into the failure message.
    std::string check = vt::test::runCommand("qpdf --check '" + path.string() + "' 2>&1", ok);
    EXPECT_TRUE(ok) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;

    // The "-" sends the text to standard output, so no second file is made.
    std::string text = vt::test::runCommand("pdftotext -enc UTF-8 '" + path.string() + "' - 2>&1", ok);
    ASSERT_TRUE(ok) << text;
    // These went in as UTF-8 and were stored as single-byte codes, so finding them shows that the
    // encoding leads back to the right letters. The temperature is 21.5 in the record and is
    // printed with a decimal comma.
    for (const char* want : {"Łada Żółta (Kowalski & Syn) <GT>", "1.6 ŚĆŹ", "Ciśn.: 1013 hPa", "Temp: 21,5 °C",
                             "Zażółć gęślą jaźń: ĄĆĘŁŃÓŚŹŻ", "Serwis Łódź", "SERIA / MOD", "Obroty silnika [rpm]"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;

    std::string images = vt::test::runCommand("pdfimages -list '" + path.string() + "' 2>&1", ok);
    EXPECT_TRUE(ok);
    // Banner, vehicle photo, watermark: three images, each listed with its size.
    EXPECT_NE(images.find(" 200    80 "), std::string::npos) << images;
    EXPECT_NE(images.find(" 120    80 "), std::string::npos) << images;
    EXPECT_NE(images.find(" 100   100 "), std::string::npos) << images;

    // At 72 dpi one pixel is one point. The tool adds the page number to the prefix, hence
    // "page-1.png".
    std::string out = vt::test::runCommand("pdftoppm -r 72 -png '" + path.string() + "' '" +
                                               (dir.path() / "page").string() + "' 2>&1",
                                           ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "page-1.png"));
}

// Names as customers have them, through the writer and back out of a
// viewer's text layer: every Latin letter as typed, and what the fonts do
// not hold (an emoji) as a question mark.
TEST(Pdf, NamesComeBackAsTyped) {
    if (!vt::test::haveTool("pdftotext") || !vt::test::haveTool("qpdf"))
        GTEST_SKIP() << "qpdf and poppler-utils are needed (native build only)";
    struct Case {
        const char* name;
        const char* back;
    } cases[] = {
        {"Škoda Octavia III 2.0 TDI", "Škoda Octavia III 2.0 TDI"},
        {"Citroën C4 Picasso", "Citroën C4 Picasso"},
        {"Renault Mégane RS", "Renault Mégane RS"},
        {"Łódź Żółć", "Łódź Żółć"},
        {"Ærø Ğİş Čćř Ŵŷ ŉ", "Ærø Ğİş Čćř Ŵŷ ŉ"},
        {"Straße – „Klaus” … 100 € ±2 °C", "Straße – „Klaus” … 100 € ±2 °C"},
        {"Auto \xF0\x9F\x9A\x97 Ж 車", "Auto ? ? ?"},
    };
    vt::test::TempDir dir;
    for (const auto& c : cases) {
        Json rec = reportRecord();
        // The name is replaced in the run and in its reference, so both carry the name under test.
        rec["profile"]["name"] = c.name;
        rec["report_reference"]["profile"]["name"] = c.name;
        // The same path in each round, so from the second case on the write also replaces an
        // earlier report.
        auto path = dir.path() / "raport.pdf";
        ASSERT_TRUE(vt::writePDF(vt::utf8(path), rec));
        bool ok = false;
        std::string check = vt::test::runCommand("qpdf --check '" + path.string() + "' 2>&1", ok);
        EXPECT_TRUE(ok) << c.name << "\n" << check;
        std::string text = vt::test::runCommand("pdftotext -enc UTF-8 '" + path.string() + "' - 2>&1", ok);
        ASSERT_TRUE(ok) << text;
        EXPECT_NE(text.find(c.back), std::string::npos) << c.name << "\n" << text;
    }
}

// What a customer's card can hold still makes a file every viewer reads:
// long texts shortened with "…", nothing the fonts lack left unreplaced.
TEST(Pdf, BadInputStillMakesAValidFile) {
    if (!vt::test::haveTool("pdftotext") || !vt::test::haveTool("qpdf"))
        GTEST_SKIP() << "qpdf and poppler-utils are needed (native build only)";
    // The name is 500 characters but 650 bytes, 13 for each repeat, so shortening it must not cut
    // through a two-byte letter.
    std::string longName, emoji;
    for (int i = 0; i < 50; ++i) longName += "Škoda Čáp ";  // 500 characters
    for (int i = 0; i < 30; ++i) emoji += "\xF0\x9F\x9A\x97";
    // The last plate is built with an explicit length of 17: sixteen characters plus the literal's
    // own NUL, which becomes part of the string. In the extracted text a run of control characters
    // reads as a single space, and the printable "[0m" after the escape byte stays.
    struct Case {
        const char* what;
        std::string name, plate, customer;
        std::vector<std::string> want;
    } cases[] = {
        {"500-character name", longName, "WX 1", "Nowak", {"Škoda Čáp Škoda Čáp", "…", "Nr rej.: WX 1"}},
        {"emoji-only name", emoji, "", "", {"??????????"}},
        {"control characters in the plate", "Golf", std::string("WX\x01\x02 12\t34\r\n\x1b[0m", 17), longName,
         {"Nr rej.: WX 12 34 [0m", "Klient: Škoda Čáp", "…"}},
    };
    vt::test::TempDir dir;
    for (const auto& c : cases) {
        Json rec = reportRecord();
        rec["profile"]["name"] = c.name;
        rec["report_vehicle"] = Json{{"plate", c.plate}, {"customer", c.customer}};
        auto path = dir.path() / "raport.pdf";
        ASSERT_TRUE(vt::writePDF(vt::utf8(path), rec)) << c.what;
        bool ok = false;
        std::string check = vt::test::runCommand("qpdf --check '" + path.string() + "' 2>&1", ok);
        EXPECT_TRUE(ok) << c.what << "\n" << check;
        std::string text = vt::test::runCommand("pdftotext -enc UTF-8 '" + path.string() + "' - 2>&1", ok);
        ASSERT_TRUE(ok) << text;
        // Fragments are searched for, not whole texts, because the exact place of the cut depends
        // on the room in the layout.
        for (const auto& w : c.want) EXPECT_NE(text.find(w), std::string::npos) << c.what << ": " << w << "\n" << text;
    }
}

// The second font pair exists only on a page that needs it, carries the
// glyph names in the order of first use and the widths the layout measures.
TEST(Pdf, SecondFontPairOnlyWhenNeeded) {
    // The same string in regular and in bold, so each pair has both of its fonts in use. The
    // position is left at the default 0, which is why the text matrix below ends in 595.00.
    auto pdfOf = [](const char* name) {
        vt::reportOp t = op(vt::reportKind::text);
        t.text = name;
        t.size = 10;
        t.color = "#000000";
        vt::reportOp b = t;
        b.bold = true;
        return vt::pdfDocument({t, b});
    };
    // Polish letters, the degree sign, the dash and the bullet all have codes in the first pair,
    // so the file keeps its six objects.
    std::string polish = pdfOf("Łódź Ciśn. 21 °C – •");
    EXPECT_EQ(polish.find("/F3"), std::string::npos);
    EXPECT_NE(polish.find("/Size 7 "), std::string::npos);

    // "Š" is 138 in WinAnsi, inside the range the Polish letters take over, and so needs the
    // second pair; "š" is 154, above that range, and does not.
    std::string czech = pdfOf("Škoda Čapek ěš");
    EXPECT_NE(czech.find("/Font << /F1 4 0 R /F2 5 0 R /F3 7 0 R /F4 8 0 R >>"), std::string::npos) << czech;
    // Three glyphs numbered from 128 end at 130, which has to agree with /LastChar.
    EXPECT_NE(czech.find("/Differences [128 /Scaron /Ccaron /ecaron] >> /FirstChar 32 /LastChar 130"),
              std::string::npos);
    // Helvetica's S and Helvetica-Bold's C: the accented letters keep the
    // advance of their base letter.
    EXPECT_NE(czech.find("/BaseFont /Helvetica /Encoding"), std::string::npos);
    EXPECT_NE(czech.find(" 667 722 556] >>"), std::string::npos) << czech;   // Š Č ě, regular
    EXPECT_NE(czech.find(" 667 722 556] >>\nendobj\nxref"), std::string::npos);  // bold: same widths here
    // ASCII stays with the current pair, so "Škoda" is one run; "š" goes
    // back to the first pair, where it has its code page code.
    EXPECT_NE(czech.find("/F3 10.00 Tf 1 0 0 1 0.00 595.00 Tm (\\200koda \\201apek \\202) Tj /F1 10.00 Tf (\\232) Tj ET"),
              std::string::npos)
        << czech;
    EXPECT_NE(czech.find("/F4 10.00 Tf"), std::string::npos);
}

// A failed write must leave the folder as it was: no report and no temporary file either, which is
// why the whole folder is checked and not just the target.
TEST(Pdf, ErrorsWriteNothing) {
    vt::test::TempDir dir;
    Json rec = reportRecord();
    rec["result"]["curve"] = Json::array();
    auto path = vt::utf8(dir.path() / "raport.pdf");
    auto s = vt::writePDF(path, rec);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, "Pomiar: Brak wykresu");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // The writer reports the missing folder and does not create it.
    s = vt::writePDF(vt::utf8(dir.path() / "brak" / "raport.pdf"), reportRecord());
    ASSERT_FALSE(s);
    EXPECT_FALSE(s.error().message.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // An existing report of the same name is replaced whole.
    vt::test::writeFile(path, "old");
    ASSERT_TRUE(vt::writePDF(path, reportRecord()));
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" test.
    EXPECT_EQ(vt::test::readFile(path).rfind("%PDF-1.4\n", 0), 0u);
}

// Checks the pointers inside a laid-out report, where the content is too long to compare with a
// literal.
TEST(Pdf, OffsetsAndLengthsOfARealReport) {
    auto ops = vt::reportLayout(reportRecord());
    ASSERT_TRUE(ops);
    std::string pdf = vt::pdfDocument(*ops);
    // Searched from the end, so bytes within a stream cannot be taken for the table. The 1 steps
    // over the newline, because startxref must give the position of the "x".
    std::size_t xref = pdf.rfind("\nxref\n") + 1;
    std::size_t sx = pdf.rfind("startxref\n");
    EXPECT_EQ(std::stoul(pdf.substr(sx + 10)), xref);
    for (int n = 1; n <= 6; ++n) {
        // The 9 is "xref\n" plus "0 N\n" with a one-digit count, so it holds only while the table
        // has fewer than ten entries. Entry 0 comes first, hence 20 bytes for each n.
        std::size_t off = std::stoul(pdf.substr(xref + 9 + 20 * static_cast<std::size_t>(n), 10));
        EXPECT_EQ(pdf.compare(off, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
    }
    // The first /Length is that of the page content, as neither the page nor the fonts before it
    // have one; the first "stream" belongs to the same object.
    std::size_t len = std::stoul(pdf.substr(pdf.find("/Length ") + 8));
    std::size_t start = pdf.find("stream\n") + 7;
    EXPECT_EQ(pdf.find("endstream", start), start + len);
    // Nothing may follow the end marker and its newline.
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

}  // namespace
