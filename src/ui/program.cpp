/*
 * Creates the one shared Program on the first program() call; its capture hooks, driver and writer
 * are all built on dbStore().
 */
#include "ui/program.h"

#include "capture/capture_hooks.h"
#include "capture/global_lock.h"

namespace vt::ui {

Program::Program()
    : app(vt::app()), db(dbStore()), receiver(captureHooks(dbStore())), driver(receiver, vt::app(), dbStore()),
      writer(std::make_unique<StoreQueue>(dbStore(), globalLock())) {}

bool Program::busy() const { return driver.countdownRunning() || receiver.busy(); }

Program& program() {
    static Program p;
    return p;
}

}  // namespace vt::ui
