/*
 * Gives a state its time and its paths in the data folder, and builds the shared instance on first
 * use.
 */
#include "app/app_state.h"

#include "platform/files.h"

namespace vt {

AppState::AppState() = default;

WallTime AppState::now() const { return clock ? clock() : std::chrono::system_clock::now(); }

std::string AppState::file(std::string_view name) const { return utf8(fsPath(dataDir) / fsPath(name)); }

AppState& app() {
    static AppState state;
    return state;
}

}  // namespace vt
