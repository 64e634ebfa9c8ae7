#include "view/performance_export.h"

#include "capture/recovery.h"
#include "model/json_io.h"
#include "platform/files.h"
#include "reports/layout_text.h"
#include "store/database.h"

namespace vt::view {

std::string perfCsvText(const performanceSession& s) {
    std::string out = "tryb;pomiar;czas_s;status\n";
    const char* mode = s.demo ? "DEMO" : "GPS";
    for (int i = 0; i < kPerfResultCount; ++i) {
        double v = s.results[static_cast<std::size_t>(i)];
        // The negated comparison also skips NaN, which a plain v <= 0 test would let through.
        if (!(v > 0)) continue;
        out += mode;
        out += ';';
        out += perfLabels()[static_cast<std::size_t>(i)];
        out += ';';
        // Three decimals here, one more than perfValueText shows on the page.
        out += text::fixed(v, 3);
        out += ';';
        out += s.note;
        out += '\n';
    }
    return out;
}

Result<std::string> writePerformanceCSV(const std::string& folder, const performanceSession& s) {
    std::string text = perfCsvText(s);
    return uniqueFile(folder, kPerfCsvPattern, [&](OutFile& f) { return f.write(text); });
}

Result<std::string> exportRecovery(const std::string& dataDir, const ExportContext& ctx) {
    // Nothing to recover is the common case, not a file fault: said in the
    // user's words, without the data folder's path.
    if (!exists(recoveryPath(dataDir))) return fail(kNoRecoveryData);
    auto bytes = readFile(recoveryPath(dataDir));
    if (!bytes) return std::unexpected(bytes.error());
    // The recovery file is a run: the frame of its profile and samples.
    auto doc = parseJson(*bytes, 1);
    if (!doc) return wrap("Plik odzyskiwania " + recoveryPath(dataDir) + ": ", doc.error());
    if (!doc->is_object()) return fail("Plik odzyskiwania nie zawiera obiektu JSON");
    auto folder = ensureReports(ctx);
    if (!folder) return std::unexpected(folder.error());
    return uniqueFile(*folder, kRecoveredPattern, [&](OutFile& f) { return f.write(*bytes); });
}

}  // namespace vt::view
