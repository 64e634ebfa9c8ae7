#include "view/archive_runs.h"

#include "store/database.h"

namespace vt::view {

namespace {

SharedCurve curveOf(const Run& r) {
    // A result without a curve array gives an empty curve, not an error.
    const Json& c = get(r.result(), "curve");
    return c.is_array() ? SharedCurve(c) : SharedCurve();
}

}  // namespace

void openRun(CaptureDriver& d, const Database& db, std::int64_t id) {
    const Run* r = find(db.runs, id);
    d.currentRunId = id;
    if (r) {
        // The shown run is a copy: what it builds of the file stays with it,
        // not with the database, which keeps its runs in the file.
        d.currentRun = *r;
        d.displayedCurve = curveOf(*d.currentRun);
        d.chartDemo = r->demo();
    } else {
        d.currentRun.reset();
        d.displayedCurve = SharedCurve();
        d.chartDemo = false;
    }
}

void setRef(CaptureDriver& d, const Database& db, std::int64_t id) {
    const Run* r = id > 0 ? find(db.runs, id) : nullptr;
    d.refId = id;
    if (r) {
        d.refRun = *r;
        d.refCurve = curveOf(*d.refRun);
    } else {
        d.refRun.reset();
        d.refCurve = SharedCurve();
    }
}

void forgetDeleted(CaptureDriver& d, gps& g, const IdSet& deleted) {
    if (deleted.contains(d.currentRunId)) {
        d.currentRun.reset();
        d.currentRunId = 0;
        d.displayedCurve = SharedCurve();
        d.chartDemo = false;
    }
    if (deleted.contains(d.refId)) {
        d.refRun.reset();
        d.refId = 0;
        d.refCurve = SharedCurve();
    }
    // With runId 0 the capture's data stays, even if the set holds 0.
    if (g.runId != 0 && deleted.contains(g.runId)) {
        g.raw.clear();
        g.curve.clear();
        g.result = SharedJson();
        g.runId = 0;
        g.capture = CaptureState::idle;
    }
    // Cleared, not kept: a later run with a new id is announced as usual.
    if (deleted.contains(d.lastSeenRunId)) d.lastSeenRunId = 0;
}

}  // namespace vt::view
