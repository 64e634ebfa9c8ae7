#pragma once
// The report as a one-page PDF 1.4: Helvetica and Helvetica-Bold with a
// custom encoding for the Polish letters, photos as DCT images, no embedded
// fonts, one content stream.
#include <array>
#include <string>
#include <string_view>

#include "model/error.h"
#include "model/json.h"
#include "reports/report_op.h"

namespace vt {

// Lays the record out and writes the PDF whole (owner read/write only); a
// layout error is returned unchanged and nothing is written.
Status writePDF(const std::string& path, const Json& record);

// The complete file for an op list.
std::string pdfDocument(const reportOps& ops);

// The bytes between the parentheses of a PDF string literal: the Polish
// letters as codes 128..145 of the fonts' encoding, everything unknown "?".
std::string ascii(std::string_view text);

// #rrggbb as fractions 0..1; a colour that does not parse is black.
std::array<double, 3> colorComponents(std::string_view color);

}  // namespace vt
