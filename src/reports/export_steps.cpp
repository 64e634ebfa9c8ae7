/*
 * Binds the report export's four steps to the real layout, PNG, PDF and SVG writers, each through
 * a lambda that captures nothing.
 */
#include "platform/files.h"
#include "reports/export_report.h"
#include "reports/layout.h"
#include "reports/pdf.h"
#include "reports/png_render.h"
#include "reports/svg.h"

namespace vt {

ReportSteps defaultReportSteps() {
    ReportSteps s;
    s.layout = [](const Json& record) { return reportLayout(record); };
    s.png = [](const reportOps& ops, int w, int h, const std::string& path) { return renderPNG(ops, w, h, path); };
    // The document is built whole in memory first, then written atomically.
    s.pdf = [](const std::string& path, const reportOps& ops) { return writeFileAtomic(path, pdfDocument(ops)); };
    s.svg = [](const std::string& path, const Json& record) { return writeSVG(path, record); };
    return s;
}

}  // namespace vt
