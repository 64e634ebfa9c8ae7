#pragma once
// The small settings files of the data folder: the marker files (a setting
// whose value is whether a file exists) and workspace.json. Reading never
// fails: a missing or bad file is the default. Writing changes the file
// first and the in-memory value only once the file holds it.
#include <functional>
#include <string>
#include <string_view>

#include "model/error.h"
#include "model/json.h"

namespace vt {

struct AppState;

inline constexpr const char* kCountdown5Marker = "countdown5.enabled";
inline constexpr const char* kExportsNoOpenMarker = "exports.noopen";
inline constexpr const char* kLiveMarker = "live.enabled";
inline constexpr const char* kWorkspaceFile = "workspace.json";

// "live.enabled" is on when anything by that name exists; the other markers
// only when a regular file does (a folder of that name means off).
bool settingMarker(const std::string& folder, std::string_view name);
// On writes the marker's content; off removes it (already gone is fine).
Status setSettingMarker(const std::string& folder, std::string_view name, bool on);

void loadExtraSettings(AppState& st);
void loadLiveSetting(AppState& st);

// The switch behind a check box: "countdown5.enabled" (checked = 5 s),
// "exports.noopen" (checked = open reports after export, so the marker is
// written when the box is cleared) and "live.enabled". On failure the flag
// keeps its old value, which the caller puts back into the box.
Status changeOption(AppState& st, std::string_view marker, bool checked);

// workspace.json into st.workspace; anything but a JSON object gives {}.
void loadWorkspaceSettings(AppState& st);
// The whole record through workspace.json.tmp and a rename.
Status storeWorkspaceSettings(const AppState& st);

// After a successful manual connect. A failed store puts the previous values
// back and is handed to report (the status line); it does not fail the connect.
void rememberGPS(AppState& st, std::string_view port, int baud,
                 const std::function<void(const Error&)>& report = {});

// The footer contact as stored: trimmed, every run of white space one
// blank, and more than 60 characters cut to 57 followed by "...".
std::string reportContact(std::string_view text);

// Workspace keys read with their defaults (false, "", 0).
bool workspaceFlag(const AppState& st, std::string_view key);
std::string workspaceText(const AppState& st, std::string_view key);

}  // namespace vt
