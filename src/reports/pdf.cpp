#include "reports/pdf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/files.h"
#include "reports/layout.h"
#include "reports/layout_text.h"
#include "reports/text_metrics.h"

namespace vt {

namespace {

// Code 128 + i of F1 and F2 is letter i; the /Differences array below lists
// the glyph names in the same order. These two fonts keep the Windows code
// page's codes 146 ... 255 (Latin-1 and the common marks), so a Polish page
// needs nothing else.
constexpr char32_t kPolish[18] = {0x0105, 0x0107, 0x0119, 0x0142, 0x0144, 0x00F3, 0x015B, 0x017A, 0x017C,
                                  0x0104, 0x0106, 0x0118, 0x0141, 0x0143, 0x00D3, 0x015A, 0x0179, 0x017B};

const char* kFontDict =
    " /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [128 /aogonek /cacute /eogonek "
    "/lslash /nacute /oacute /sacute /zacute /zdotaccent /Aogonek /Cacute /Eogonek /Lslash /Nacute /Oacute /Sacute "
    "/Zacute /Zdotaccent] >> >>";

// The code page's marks and letters at 146 ... 159, which the Polish letters
// leave in place (codes 128 ... 145 are theirs).
struct CodePageMark {
    char32_t cp;
    unsigned code;
};
constexpr CodePageMark kUpperMarks[] = {{0x2019, 146}, {0x201C, 147}, {0x201D, 148}, {0x2022, 149}, {0x2013, 150},
                                        {0x2014, 151}, {0x02DC, 152}, {0x2122, 153}, {0x0161, 154}, {0x203A, 155},
                                        {0x0153, 156}, {0x017E, 158}, {0x0178, 159}};

// The F1/F2 code of a character, or -1 when only the second font pair
// holds it. ASCII and the escapes of a string literal are the caller's.
int baseCode(char32_t cp) {
    if (cp >= 0xA0 && cp <= 0xFF && cp != 0xD3 && cp != 0xF3) return static_cast<int>(cp);
    for (unsigned k = 0; k < 18; ++k)
        if (kPolish[k] == cp) return static_cast<int>(128 + k);
    for (const auto& m : kUpperMarks)
        if (m.cp == cp) return static_cast<int>(m.code);
    return -1;
}

// The second font pair (F3 regular, F4 bold) holds, from code 128 on, every
// other letter and mark the page uses, in the order of first use; it is
// written only when a page needs it. Latin Extended-A and the displaced
// marks come to 120 characters, so its 128 codes always suffice.
struct ExtraFont {
    std::vector<const pdfGlyph*> glyphs;

    int code(char32_t cp) const {
        for (std::size_t k = 0; k < glyphs.size(); ++k)
            if (glyphs[k]->cp == cp) return static_cast<int>(128 + k);
        return -1;
    }
    void add(char32_t cp) {
        if (code(cp) >= 0 || glyphs.size() >= 128) return;
        if (const pdfGlyph* g = pdfGlyphOf(cp)) glyphs.push_back(g);
    }
};

bool asciiChar(char32_t cp) { return cp >= 0x20 && cp <= 0x7E; }

// Whether a character needs the second font pair.
bool extraChar(char32_t cp) { return !asciiChar(cp) && baseCode(cp) < 0 && pdfGlyphOf(cp); }

ExtraFont extraFontOf(const reportOps& ops) {
    ExtraFont f;
    for (const reportOp& op : ops) {
        if (op.kind != reportKind::text) continue;
        for (std::size_t i = 0; i < op.text.size();) {
            auto c = text::decode(op.text, i);
            i += c.len;
            if (extraChar(c.cp)) f.add(c.cp);
        }
    }
    return f;
}

// Three digits are written even for small codes, so a digit that follows in the text cannot be
// read as part of the escape.
void octal(std::string& out, unsigned code) {
    out += '\\';
    out += static_cast<char>('0' + ((code >> 6) & 7));
    out += static_cast<char>('0' + ((code >> 3) & 7));
    out += static_cast<char>('0' + (code & 7));
}

// A number operand. A NaN or an infinity has no PDF syntax at all and would
// make the whole content stream unreadable, so it is drawn as 0.
void number(std::string& out, double v, int prec) {
    text::appendFixed(out, std::isfinite(v) ? v : 0, prec);
}

void color(std::string& out, const std::string& c, const char* op) {
    auto rgb = colorComponents(c);
    for (double x : rgb) {
        number(out, x, 4);
        out += ' ';
    }
    out += op;
}

// Opacities as the page's graphics states name them: in hundredths, so
// that the content stream and the resources agree on one rounding.
int opacityIndex(double opacity) {
    const double o = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    return static_cast<int>(std::lround(o * 100));
}

// "/ExtGState << /GS20 << /ca 0.20 >> … >>" for the areas of the page, or "".
std::string opacityStates(const reportOps& ops) {
    std::vector<int> used;
    for (const reportOp& op : ops)
        if (op.kind == reportKind::area && op.pts.size() >= 3) used.push_back(opacityIndex(op.opacity));
    if (used.empty()) return "";
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::string out = " /ExtGState << ";
    for (int k : used) {
        out += "/GS" + std::to_string(k) + " << /ca ";
        number(out, k / 100.0, 2);
        out += " >> ";
    }
    return out + ">>";
}

// One character of a string literal in the font pair it was given to.
void literalChar(std::string& out, char32_t cp, const ExtraFont* extra) {
    if (cp == '(' || cp == ')' || cp == '\\') {
        out += '\\';
        out += static_cast<char>(cp);
    } else if (asciiChar(cp)) {
        out += static_cast<char>(cp);
    } else if (int code = baseCode(cp); code >= 0) {
        octal(out, static_cast<unsigned>(code));
    } else if (int code2 = extra ? extra->code(cp) : -1; code2 >= 0) {
        octal(out, static_cast<unsigned>(code2));
    } else {
        std::string_view f = pdfFallback(cp);
        out += f.empty() ? std::string_view("?") : f;
    }
}

// The text as runs of one font pair each. ASCII and the fallbacks go with
// whichever pair is current, so a name switches fonts only around the
// letters that need the second pair.
void showText(std::string& s, const reportOp& op, const ExtraFont& extra) {
    bool started = false, inExtra = false;
    std::string run;
    auto flush = [&] {
        if (started) s += ' ';
        s += inExtra ? (op.bold ? "/F4 " : "/F3 ") : (op.bold ? "/F2 " : "/F1 ");
        number(s, op.size, 2);
        if (!started) {
            s += " Tf 1 0 0 1 ";
            number(s, op.x, 2);
            s += ' ';
            number(s, kReportPageH - op.y, 2);
            s += " Tm (";
        } else {
            s += " Tf (";
        }
        s += run;
        s += ") Tj";
        run.clear();
        started = true;
    };
    bool decided = false;
    for (std::size_t i = 0; i < op.text.size();) {
        auto c = text::decode(op.text, i);
        i += c.len;
        bool neutral = asciiChar(c.cp) || !pdfGlyphOf(c.cp);
        if (!neutral) {
            bool wants = extraChar(c.cp) && extra.code(c.cp) >= 0;
            if (!decided) {
                inExtra = wants;
                decided = true;
            } else if (wants != inExtra) {
                flush();
                inExtra = wants;
            }
        }
        literalChar(run, c.cp, inExtra ? &extra : nullptr);
    }
    flush();
}

std::string content(const reportOps& ops, const ExtraFont& extra) {
    std::string s;
    s.reserve(ops.size() * 64);
    int photo = 0;
    for (const reportOp& op : ops) {
        switch (op.kind) {
            case reportKind::box: {
                color(s, op.color, "rg ");
                number(s, op.x, 2);
                s += ' ';
                number(s, kReportPageH - op.y - op.h, 2);
                s += ' ';
                number(s, op.w, 2);
                s += ' ';
                number(s, op.h, 2);
                s += " re f\n";
                break;
            }
            case reportKind::path: {
                color(s, op.color, "RG ");
                number(s, op.w, 2);
                s += " w 1 J 1 j\n";
                for (std::size_t i = 0; i < op.pts.size(); ++i) {
                    number(s, op.pts[i].x, 2);
                    s += ' ';
                    number(s, kReportPageH - op.pts[i].y, 2);
                    s += i == 0 ? " m\n" : " l\n";
                }
                s += "S\n";
                break;
            }
            case reportKind::text: {
                color(s, op.color, "rg BT ");
                showText(s, op, extra);
                s += " ET\n";
                break;
            }
            case reportKind::area: {
                if (op.pts.size() < 3) break;
                // The opacity is a graphics state of the page's resources,
                // one per distinct value (see opacityStates).
                s += "q /GS";
                s += std::to_string(opacityIndex(op.opacity));
                s += " gs ";
                color(s, op.color, "rg\n");
                for (std::size_t i = 0; i < op.pts.size(); ++i) {
                    number(s, op.pts[i].x, 2);
                    s += ' ';
                    number(s, kReportPageH - op.pts[i].y, 2);
                    s += i == 0 ? " m\n" : " l\n";
                }
                s += "h f Q\n";
                break;
            }
            case reportKind::photo: {
                ++photo;
                s += "q ";
                number(s, op.w, 2);
                s += " 0 0 ";
                number(s, op.h, 2);
                s += ' ';
                number(s, op.x, 2);
                s += ' ';
                number(s, kReportPageH - op.y - op.h, 2);
                s += " cm /Im" + std::to_string(photo) + " Do Q\n";
                break;
            }
        }
    }
    return s;
}

// Cross-reference entries have a fixed length of 20 bytes, which lets a reader jump straight to
// one, so offsets are padded with zeros: 1234 becomes 0000001234.
void pad10(std::string& out, std::size_t v) {
    std::string d = std::to_string(v);
    out.append(d.size() < 10 ? 10 - d.size() : 0, '0');
    out += d;
}

}  // namespace

std::string ascii(std::string_view in) {
    std::string out;
    out.reserve(in.size() + 8);
    for (std::size_t i = 0; i < in.size();) {
        auto c = text::decode(in, i);
        // An invalid byte decodes as U+FFFD and so falls through to "?".
        i += c.len;
        literalChar(out, c.cp, nullptr);
    }
    return out;
}

// The # is optional and only the low 24 bits are used: "#ff8000" gives 1, 128/255 and 0.
std::array<double, 3> colorComponents(std::string_view c) {
    if (!c.empty() && c[0] == '#') c.remove_prefix(1);
    std::uint64_t v = 0;
    bool ok = !c.empty();
    for (char ch : c) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else {
            ok = false;
            break;
        }
        v = v * 16 + static_cast<unsigned>(d);
        // Checking after each digit keeps v far below the 64-bit limit, however long the text is.
        if (v > 0xFFFFFFFFull) {
            ok = false;
            break;
        }
    }
    if (!ok) v = 0;
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

std::string pdfDocument(const reportOps& ops) {
    std::vector<const reportOp*> photos;
    std::size_t imageBytes = 0;
    for (const reportOp& op : ops)
        if (op.kind == reportKind::photo) {
            photos.push_back(&op);
            imageBytes += op.image.size();
        }
    ExtraFont extra = extraFontOf(ops);
    std::string stream = content(ops, extra);

    // The second font pair, when the page needs it, follows the images so
    // that the objects of a page without it keep their numbers.
    const std::size_t extraObject = 7 + photos.size();
    std::string resources = "/Font << /F1 4 0 R /F2 5 0 R";
    if (!extra.glyphs.empty())
        resources += " /F3 " + std::to_string(extraObject) + " 0 R /F4 " + std::to_string(extraObject + 1) + " 0 R";
    resources += " >>";
    if (!photos.empty()) {
        resources += " /XObject << ";
        for (std::size_t j = 1; j <= photos.size(); ++j)
            resources += "/Im" + std::to_string(j) + " " + std::to_string(6 + j) + " 0 R ";
        resources += ">>";
    }
    // The graphics states of the areas' opacities, when the page has any.
    resources += opacityStates(ops);
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Resources << " + resources +
                       " >> /Contents 6 0 R >>";

    std::string out;
    out.reserve(stream.size() + imageBytes + 2048 + photos.size() * 200);
    out += "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    auto object = [&](auto&& writeBody) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n";
        writeBody();
        out += "\nendobj\n";
    };
    object([&] { out += "<< /Type /Catalog /Pages 2 0 R >>"; });
    object([&] { out += "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"; });
    object([&] { out += page; });
    object([&] { out += std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica") + kFontDict; });
    object([&] { out += std::string("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold") + kFontDict; });
    object([&] {
        out += "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n";
        out += stream;
        out += "endstream";
    });
    for (const reportOp* p : photos) {
        object([&] {
            out += "<< /Type /XObject /Subtype /Image /Width " + std::to_string(p->iw) + " /Height " +
                   std::to_string(p->ih) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                   std::to_string(p->image.size()) + " >>\nstream\n";
            out.append(reinterpret_cast<const char*>(p->image.data()), p->image.size());
            out += "\nendstream";
        });
    }
    if (!extra.glyphs.empty()) {
        for (bool bold : {false, true}) {
            object([&] {
                out += bold ? "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold"
                            : "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica";
                out += " /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [128";
                for (const pdfGlyph* g : extra.glyphs) {
                    out += " /";
                    out += g->name;
                }
                // The widths are given, not left to the viewer's built-in
                // metrics: those know only the fonts' original glyph set,
                // and a letter they lack would be set with no width at all.
                std::size_t last = 127 + extra.glyphs.size();
                out += "] >> /FirstChar 32 /LastChar " + std::to_string(last) + " /Widths [";
                for (std::size_t code = 32; code <= last; ++code) {
                    const pdfGlyph* g = code >= 128 ? extra.glyphs[code - 128] : pdfGlyphOf(static_cast<char32_t>(code));
                    if (code > 32) out += ' ';
                    out += std::to_string(g ? (bold ? g->bold : g->regular) : 0);
                }
                out += "] >>";
            });
        }
    }
    std::size_t xref = out.size();
    std::size_t count = offsets.size() + 1;
    out += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        pad10(out, off);
        out += " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return out;
}

Status writePDF(const std::string& path, const Json& record) {
    auto ops = reportLayout(record);
    if (!ops) return std::unexpected(ops.error());
    return writeFileAtomic(path, pdfDocument(*ops));
}

}  // namespace vt
