// The window's side of the database's writer: a command's word that a
// change is saved waits for the file, and the outcomes of the writes are
// taken in by timer 1 (and by the close, which waits for the last one).
#include <mutex>

#include "capture/global_lock.h"
#include "ui/archive_pages.h"
#include "ui/page_hooks.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/window_state.h"

namespace vt::ui {

StoreWatch watchStores() {
    Program& p = program();
    return StoreWatch{p.writer ? p.writer->nextRequest() : 0, win().statusText};
}

void deferSavedText(const StoreWatch& before) {
    Program& p = program();
    if (!p.writer || p.writer->nextRequest() == before.asked) return;
    if (win().statusText == before.shown) return;
    p.writer->tellWhenSaved(p.writer->nextRequest() - 1, win().statusText);
    setStatus(before.shown);
}

void collectStores() {
    Program& p = program();
    WindowState& w = win();
    std::string error;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        if (!p.writer) return;
        std::vector<StoreQueue::Outcome> done = p.writer->take();
        if (done.empty()) return;
        std::string saved;
        bool undone = false;
        for (StoreQueue::Outcome& o : done) {
            p.driver.storeDone(o.request, static_cast<bool>(o.status));
            if (!o.status) {
                undone = true;
                if (error.empty()) error = o.status.error().message;
            } else if (!o.saved.empty()) {
                saved = std::move(o.saved);
            }
        }
        if (undone) {
            // A run on show may be one the failed write took out again.
            CaptureDriver& d = p.driver;
            if (d.currentRunId > 0 && !find(p.db.db.runs, d.currentRunId)) {
                d.currentRun.reset();
                d.currentRunId = 0;
            }
            if (d.refId > 0 && !find(p.db.db.runs, d.refId)) {
                d.refRun.reset();
                d.refId = 0;
                d.refCurve = {};
            }
            retakeShownRuns();
            refreshLists();
        } else if (!saved.empty()) {
            setStatus(saved);
        }
    }
    if (!error.empty() && !w.modal) {
        w.modal = true;
        showError(error);
        w.modal = false;
    } else if (!error.empty()) {
        setStatus(error);
    }
}

void finishStores() {
    Program& p = program();
    if (p.writer) p.writer->finish();
    collectStores();
}

}  // namespace vt::ui
