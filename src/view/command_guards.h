#pragma once
// Which WM_COMMAND notifications reach the command dispatcher, and the
// guards it applies before any row runs (rows of every page, wherever they
// are registered): the performance-run refusal and the busy checks.
#include <string>
#include "view/control_ids.h"

namespace vt::view {

// Code 0 (click) and code 1 (selection change) ids routed to `command`.
bool routesClick(Ctl id);
bool routesSelect(Ctl id);
// Click ids whose actions open system dialogs and run outside the lock.
bool isDialogAction(Ctl id);

struct GuardInputs {
    bool busy = false;               // countdown or capture in progress
    bool performanceActive = false;  // acceleration-timing run running
    std::string port;                // text of control 91
    int archiveSelected = 0;         // runs selected in list 81
};

enum class GuardOutcome { Run, Ignore, Refuse };
struct GuardResult {
    GuardOutcome outcome = GuardOutcome::Run;
    std::string message;  // with Refuse
};

GuardResult clickGuard(Ctl id, const GuardInputs& in);

inline constexpr const char* kBusyText = "Pomiar trwa";
inline constexpr const char* kBusyPageText = "Najpierw zakończ pomiar";
inline constexpr const char* kPerformanceText = "Zakończ pomiar osiągów przed zmianą ustawień";
inline constexpr const char* kChoosePortText = "Wybierz port COM";
inline constexpr const char* kOneRunText = "Zaznacz dokładnie jeden pomiar w archiwum";

}  // namespace vt::view
