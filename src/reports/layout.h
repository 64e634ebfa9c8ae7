#pragma once
// The report page model: a run record laid out once as a list of drawing ops
// on the 842 x 595 point page, which the PDF, SVG and PNG writers translate.
//
// The report record is a run record (its fields; the raw samples are not
// needed) with these keys added by the export: "report_reference" (the other
// run of a comparison), "report_contact" (footer line), "style" (the
// personalisation options as styleRecord makes them) and "report_photo" (the
// vehicle photo as a JSON binary value holding a JPEG).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/error.h"
#include "model/json.h"
#include "reports/image_info.h"
#include "reports/options.h"
#include "rava/curve_point.h"
#include "reports/report_op.h"

namespace vt {

// Lays out one report. Fails with "Pomiar: " or "Referencja: " and the curve
// check's message when a curve cannot be drawn; no ops are returned then.
Result<reportOps> reportLayout(const Json& record);

struct reportScale {
    double rpmLo = 1000, rpmHi = 5000, hpTop = 300, nmTop = 600;
    bool operator==(const reportScale&) const = default;
};
// Scales over the points of curve a and curve b (either may be empty or null).
reportScale bounds(const Json& a, const Json& b);
// The same over typed curves (the window's chart).
reportScale bounds(const Curve& a, const Curve& b);
// (hpTop, nmTop) for the given peaks.
std::pair<double, double> ravaAxes(double powerPeak, double torquePeak);
// Top of a six-division axis on which v fills at most the given fraction.
double axisTop(double v, double minStep, double fill);

struct labelRect {
    int L = 0, T = 0, R = 0, B = 0;
    bool operator==(const labelRect&) const = default;
};
struct labelBox {
    labelRect rect;
    bool ok = false;
};
// Places a 145 x 16 peak label near (x, y) inside the bounds, at least 3
// points from every placed label and, when possible, clear of the obstacles.
labelBox reportPeakLabelBox(int left, int top, int right, int bottom, int x, int y, bool torque,
                            const std::vector<labelRect>& placed,
                            const std::vector<std::vector<reportPoint>>& obstacles);

// Caption of a run's kind: "SERIA", "MOD", "TEST", "STAGE 1", "—".
std::string reportRunLabel(const Json& run);
// Words joined by single spaces, cut to n code points with "..." when longer.
// (`short` would be the natural name, but C++ keeps that word for itself.)
std::string shortText(std::string_view text, std::size_t n);
// One decimal with a decimal comma: 152.34 -> "152,3".
std::string dec(double value);

// The page under construction.
struct reportPage {
    reportOps ops;

    // The record's "report_photo" JPEG fitted into the box, centred.
    void photo(const Json& record, double x, double y, double w, double h);
    // Stage 0: shop lines and the banner logo; stage 1: the watermark.
    void branding(const Json& record, int stage);
    // The photo op rule for any JPEG: nothing when its header is unusable.
    void photoBytes(std::vector<std::uint8_t> jpeg, double x, double y, double w, double h);
};

// A logo reduced to at most about 1024 px a side and laid with its opacity
// over an opaque background colour (0xRRGGBB); the result is opaque.
Image composite(const Image& img, const logoSetting& setting, std::uint32_t background);

}  // namespace vt
