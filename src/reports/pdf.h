#pragma once
// The report as a one-page PDF 1.4: Helvetica and Helvetica-Bold, unembedded,
// with the Polish letters in their encoding and, when the page needs them, a
// second pair of the same fonts encoded for the other Latin letters it uses;
// photos as DCT images, one content stream.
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

// The bytes between the parentheses of a PDF string literal set in the first
// font pair: the Polish letters as codes 128..145, Latin-1 and the code
// page's marks at their own codes; anything else "?" (letters the second
// pair would hold included, since this literal has no second pair).
std::string ascii(std::string_view text);

// #rrggbb as fractions 0..1; a colour that does not parse is black.
std::array<double, 3> colorComponents(std::string_view color);

}  // namespace vt
