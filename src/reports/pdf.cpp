#include "reports/pdf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/files.h"
#include "reports/layout.h"
#include "reports/layout_text.h"

namespace vt {

namespace {

// Code 128 + i of both fonts is letter i; the /Differences array below lists
// the glyph names in the same order.
constexpr char32_t kPolish[18] = {0x0105, 0x0107, 0x0119, 0x0142, 0x0144, 0x00F3, 0x015B, 0x017A, 0x017C,
                                  0x0104, 0x0106, 0x0118, 0x0141, 0x0143, 0x00D3, 0x015A, 0x0179, 0x017B};

const char* kFontDict =
    " /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [128 /aogonek /cacute /eogonek "
    "/lslash /nacute /oacute /sacute /zacute /zdotaccent /Aogonek /Cacute /Eogonek /Lslash /Nacute /Oacute /Sacute "
    "/Zacute /Zdotaccent] >> >>";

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

std::string content(const reportOps& ops) {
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
                color(s, op.color, "rg BT /");
                s += op.bold ? "F2 " : "F1 ";
                number(s, op.size, 2);
                s += " Tf 1 0 0 1 ";
                number(s, op.x, 2);
                s += ' ';
                number(s, kReportPageH - op.y, 2);
                s += " Tm (";
                s += ascii(op.text);
                s += ") Tj ET\n";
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
        char32_t cp = c.cp;
        if (cp == '(' || cp == ')' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp >= 0x20 && cp <= 0x7E) {
            out += static_cast<char>(cp);
        } else if (cp == 0x00B0) {
            octal(out, 0260);
        } else if (cp == 0x00B1) {
            octal(out, 0261);  // WinAnsi's plus-minus
        } else if (cp == 0x00B7 || cp == 0x2022) {
            out += '|';
        } else if (cp == 0x2013 || cp == 0x2014) {
            out += '-';
        } else if (cp == 0x2192) {
            out += "->";
        } else {
            unsigned k = 0;
            while (k < 18 && kPolish[k] != cp) ++k;
            if (k < 18) octal(out, 128 + k);
            else out += '?';
        }
    }
    return out;
}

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
    std::string stream = content(ops);

    std::string page =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> "
        "/Contents 6 0 R >>";
    if (!photos.empty()) {
        std::string xo = "/F2 5 0 R >> /XObject << ";
        for (std::size_t j = 1; j <= photos.size(); ++j)
            xo += "/Im" + std::to_string(j) + " " + std::to_string(6 + j) + " 0 R ";
        xo += ">>";
        const std::string_view key = "/F2 5 0 R >>";
        page.replace(page.find(key), key.size(), xo);
    }
    // Inside the resources, which close just before the contents.
    page.insert(page.rfind(" >> /Contents"), opacityStates(ops));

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
