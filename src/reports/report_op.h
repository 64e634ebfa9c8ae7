#pragma once
// One drawing operation of the report page, and the page as a list of them.
//
// The page is 842 x 595 points (A4 landscape), origin top-left, y downwards.
// Every report format (PDF, SVG, PNG) is a translation of the same list, op by
// op and in order; later ops paint over earlier ones. The writers know nothing
// about charts, so whatever the page must look like is decided by the layout.
#include <cstdint>
#include <string>
#include <vector>

namespace vt {

inline constexpr double kReportPageW = 842;
inline constexpr double kReportPageH = 595;

struct reportPoint {
    double x = 0;
    double y = 0;
    bool operator==(const reportPoint&) const = default;
};

// What an operation draws. The list lives only in memory between the layout
// and the writers, so a kind is never read from anywhere; every writer
// switches over all of them without a default, and the compiler names a kind
// one of them forgot. The names are for the text dumps of tests and tools.
enum class reportKind { box, path, text, photo, area };

struct reportOp {
    reportKind kind = reportKind::box;
    // #rrggbb: fill of a box, stroke of a path, fill of a text; unused by photo.
    std::string color;
    std::string text;  // UTF-8, one line
    // box and photo: top-left corner; text: left end of the baseline.
    double x = 0;
    double y = 0;
    // box and photo: width and height; path: w is the stroke width.
    double w = 0;
    double h = 0;
    double size = 0;  // text: font size in points
    bool bold = false;
    // path: an open polyline, stroked with round caps and joins, never filled.
    // area: a closed polygon, filled without an outline.
    std::vector<reportPoint> pts;
    // area: how much of the colour covers what is under it, 0–1.
    double opacity = 1;
    // photo: a complete baseline JPEG, scaled to fill (x, y, w, h) exactly; the
    // layout has already kept its aspect ratio.
    std::vector<std::uint8_t> image;
    int iw = 0;  // photo: pixel size of the JPEG
    int ih = 0;

    bool operator==(const reportOp&) const = default;
};

using reportOps = std::vector<reportOp>;

inline const char* reportKindName(reportKind k) {
    switch (k) {
        case reportKind::box: return "box";
        case reportKind::path: return "path";
        case reportKind::text: return "text";
        case reportKind::photo: return "photo";
        case reportKind::area: return "area";
    }
    return "";
}

}  // namespace vt
