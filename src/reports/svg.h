#pragma once
// The report as one SVG document: the op list element by element in page
// points through a view box, shown at twice the page size.
#include <string>

#include "model/error.h"
#include "model/json.h"
#include "reports/report_op.h"

namespace vt {

// Lays the record out and writes the document whole (owner read/write only);
// a layout error is returned unchanged and nothing is written.
Status writeSVG(const std::string& path, const Json& record);

// The complete document for an op list: one line of UTF-8.
std::string svgDocument(const reportOps& ops);

}  // namespace vt
