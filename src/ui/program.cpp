/*
 * Builds the single Program on the first call to program(), its driver constructed from the
 * receiver initialised before it.
 */
#include "ui/program.h"

#include "capture/capture_hooks.h"

namespace vt::ui {

Program::Program()
    : app(vt::app()), db(dbStore()), receiver(captureHooks(dbStore())), driver(receiver, vt::app(), dbStore()) {}

bool Program::busy() const { return driver.countdownRunning() || receiver.busy(); }

Program& program() {
    static Program p;
    return p;
}

}  // namespace vt::ui
