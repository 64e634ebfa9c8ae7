#include <algorithm>

#include "ui/everyday.h"
#include "ui/program.h"
#include "ui/registry.h"

namespace vt::ui {

ArchiveLink& archiveLink() {
    static ArchiveLink l = [] {
        ArchiveLink d;
        d.selection = [] { return std::vector<std::int64_t>{}; };
        d.current = []() -> const Run* {
            Program& p = program();
            return p.driver.currentRunId > 0 ? find(p.db.db.runs, p.driver.currentRunId) : nullptr;
        };
        d.retake = [] {
            CaptureDriver& dr = program().driver;
            const auto& runs = program().db.db.runs;
            if (dr.currentRunId > 0) {
                if (const Run* r = find(runs, dr.currentRunId)) dr.currentRun = *r;
            }
            if (dr.refId > 0) {
                if (const Run* r = find(runs, dr.refId)) dr.refRun = *r;
            }
        };
        d.open = [](std::int64_t id) {
            CaptureDriver& dr = program().driver;
            dr.currentRunId = id;
            if (const Run* r = find(program().db.db.runs, id)) dr.currentRun = *r;
            else dr.currentRun.reset();
        };
        // Without the archive's own rules 88 is usable again once an export is over.
        d.summary = [] { enable(88, true); };
        return d;
    }();
    return l;
}

}  // namespace vt::ui
