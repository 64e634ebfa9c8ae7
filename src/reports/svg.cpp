/*
 * Builds the SVG report as one string: writeSVG takes the op list from the layout, svgDocument
 * appends one element per op in list order, and the finished text goes to disk in a single atomic
 * write. The helpers append to the same output string, so the order of the calls is the order of
 * the markup. Texts and colours pass through escaped and numbers through number; the photo's
 * base64 goes in directly, since its alphabet holds nothing that needs escaping.
 */
#include "reports/svg.h"

#include <cmath>

#include "platform/files.h"
#include "reports/image_info.h"
#include "reports/layout.h"
#include "reports/layout_text.h"

namespace vt {

namespace {

// NaN and the infinities become 0, since SVG has no way to write them as numbers. Two decimals of
// a point are a fiftieth of a pixel at the doubled size.
void number(std::string& out, double v) { text::appendFixed(out, std::isfinite(v) ? v : 0, 2); }

// Character data and attribute values. Besides the four entities, whatever
// XML 1.0 cannot carry at all (C0 controls, U+FFFE, U+FFFF, broken UTF-8) is
// replaced, and line breaks become spaces so the document stays one line;
// otherwise one odd vehicle name would make the whole report unreadable.
void escaped(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = text::decode(s, i);
        switch (c.cp) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\t': case '\n': case '\r': out += ' '; break;
            default:
                // Tab, line feed and carriage return are below 0x20 too, but the case above has
                // already taken them. A U+FFFD that was really in the text also comes here and
                // leaves unchanged.
                if (c.cp < 0x20 || c.cp == 0xFFFE || c.cp == 0xFFFF || c.cp == 0xFFFD) text::append(out, 0xFFFD);
                else out.append(s.substr(i, c.len));
        }
        i += c.len;
    }
}

void attr(std::string& out, const char* name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    number(out, v);
    out += '"';
}

// The value is escaped because a bare quote in it would end the attribute; the name is written as
// it stands.
void attr(std::string& out, const char* name, std::string_view v) {
    out += ' ';
    out += name;
    out += "=\"";
    escaped(out, v);
    out += '"';
}

// The points of a polyline or polygon, and the attribute's end.
template <class Points>
void points(std::string& out, const Points& pts) {
    for (const auto& p : pts) {
        number(out, p.x);
        out += ',';
        number(out, p.y);
        out += ' ';
    }
    // Closes an element the caller has left open inside its points attribute, so the caller must
    // not close it again.
    out += "\"/>";
}

}  // namespace

std::string svgDocument(const reportOps& ops) {
    std::string out;
    out.reserve(ops.size() * 120);
    // The view box restates kReportPageW and kReportPageH as literals, and width and height are
    // their doubles; a new page size has to be entered here as well.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1684\" height=\"1190\" viewBox=\"0 0 842 595\">";
    out += "<g font-family=\"Arial, sans-serif\">";
    for (const reportOp& op : ops) {
        switch (op.kind) {
            case reportKind::box: {
                out += "<rect";
                attr(out, "x", op.x);
                attr(out, "y", op.y);
                attr(out, "width", op.w);
                attr(out, "height", op.h);
                attr(out, "fill", op.color);
                out += "/>";
                break;
            }
            case reportKind::path: {
                out += "<polyline fill=\"none\"";
                attr(out, "stroke", op.color);
                attr(out, "stroke-width", op.w);
                out += " stroke-linecap=\"round\" stroke-linejoin=\"round\" points=\"";
                points(out, op.pts);
                break;
            }
            case reportKind::text: {
                out += "<text";
                // Both the op and SVG place a text by the left end of its baseline, so the
                // coordinates need no shift.
                attr(out, "x", op.x);
                attr(out, "y", op.y);
                attr(out, "font-size", op.size);
                out += op.bold ? " font-weight=\"700\"" : " font-weight=\"400\"";
                attr(out, "fill", op.color);
                out += '>';
                escaped(out, op.text);
                out += "</text>";
                break;
            }
            case reportKind::area: {
                out += "<polygon stroke=\"none\"";
                attr(out, "fill", op.color);
                attr(out, "fill-opacity", op.opacity);
                out += " points=\"";
                points(out, op.pts);
                break;
            }
            case reportKind::photo: {
                out += "<image";
                attr(out, "x", op.x);
                attr(out, "y", op.y);
                attr(out, "width", op.w);
                attr(out, "height", op.h);
                // With no preserveAspectRatio given, a viewer keeps the JPEG's own proportions; it
                // fills the box because the layout has sized the box to match.
                out += " href=\"data:image/jpeg;base64,";
                out += base64Encode(bytesView(op.image));
                out += "\"/>";
                break;
            }
        }
    }
    out += "</g></svg>";
    return out;
}

Status writeSVG(const std::string& path, const Json& record) {
    auto ops = reportLayout(record);
    if (!ops) return std::unexpected(ops.error());
    return writeFileAtomic(path, svgDocument(*ops));
}

}  // namespace vt
